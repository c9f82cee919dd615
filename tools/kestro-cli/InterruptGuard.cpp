#include "InterruptGuard.h"

#include "CliError.h"

#include "link/WireFrame.h"
#include "params/RecordDiff.h"

void TInterruptGuard::InstallHandlers()
{
    TSignalGuard::InstallHandlers(BuildWireFrame(CmdClose), ExitFailed);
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
