// kestro-cli: what the Kestro window does with a unit and a parameter file,
// from the command line, for provisioning many units and for keeping
// configurations in version control.

#include "CliCommandLine.h"
#include "CliError.h"
#include "Commands.h"
#include "InterruptGuard.h"
#include "Output.h"
#include "RecordText.h"
#include "dist/BuildRevision.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    // The serial port needs an event dispatcher; no display is used.
    QCoreApplication app(argc, argv);
    TInterruptGuard::InstallHandlers();
    try {
        const TCliArgs args = ParseCommandLine(QCoreApplication::arguments().mid(1));
        if (args.version) {
            PrintText(QString::fromStdString(VersionText("kestro-cli")));
            return ExitOk;
        }
        if (args.help) {
            const QString help = args.command.isEmpty() ? ProgramHelp() : CommandHelp(args.command);
            PrintText(help);
            return ExitOk;
        }
        return RunCommand(args);
    } catch (const TCliError& error) {
        std::fprintf(stderr, "kestro-cli: %s\n", TerminalSafe(error.message).toUtf8().constData());
        return error.status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestro-cli: %s\n", TerminalSafe(QString::fromLocal8Bit(error.what())).toUtf8().constData());
        return ExitBadInput;
    }
}
