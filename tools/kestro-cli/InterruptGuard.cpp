#include "InterruptGuard.h"

#include "CliError.h"

#include "link/WireFrame.h"
#include "params/RecordDiff.h"

void TInterruptGuard::InstallHandlers()
{
    TSignalGuard::InstallHandlers(BuildWireFrame(CmdClose), ExitFailed);
}

void TInterruptGuard::AskFirst()
{
    // On a terminal the technician learns at once why the program goes on a
    // moment; a script reads the outcome from the lines that follow.
    const QByteArray notice = StandardErrorIsTerminal()
        ? QByteArray("\r\033[Kkestro-cli: interrupted: ending the exchanges under way and closing the units "
                     "(interrupt again to stop at once)\n")
        : QByteArray();
    TSignalGuard::AskFirst(notice);
}

bool TInterruptGuard::Asked()
{
    return TSignalGuard::Asked();
}

std::unique_ptr<TSignalGuard> TInterruptGuard::ForPort(qintptr portHandle, const QString& portText)
{
    // On a terminal a progress line may stand where the message goes.
    const QByteArray clearLine = StandardErrorIsTerminal() ? QByteArray("\r\033[K") : QByteArray();
    return TSignalGuard::ForPort(
        portHandle,
        clearLine + QStringLiteral("kestro-cli: %1: interrupted; the close request was sent\n")
                        .arg(TerminalSafe(portText))
                        .toUtf8());
}
