// The interrupt guard in a child process of its own, ended by a real signal:
// what it leaves behind (a close request on the port, no temporary file) is
// looked at by the parent. No timing: the child raises the signal itself
// while its guards are armed. Once units are worked on, the first signal
// only asks the program to end (it then ends its exchanges itself); the
// second acts at once.

#include "InterruptGuard.h"

#include "link/WireFrame.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace {

// Runs the body in a child and returns its exit status (-1: it did not exit).
template <typename TBody>
int InChild(const TBody& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(99);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QByteArray ReadAll(int fd)
{
    QByteArray bytes;
    char chunk[256];
    ssize_t n = 0;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<int>(n));
    return bytes;
}

} // namespace

TEST(CliInterruptGuard, SignalRemovesTheTemporaryFilesAndClosesThePorts)
{
    for (const int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signo);
        const QByteArray folder = QFile::encodeName(QStringLiteral("/tmp/kestro-guard-%1-%2").arg(getpid()).arg(signo));
        ASSERT_EQ(mkdir(folder.constData(), 0700), 0);
        int port[2];
        int err[2];
        ASSERT_EQ(pipe(port), 0);
        ASSERT_EQ(pipe(err), 0);
        QByteArray made = folder + "/.unit.par.XXXXXX";
        const int status = InChild([&] {
            dup2(err[1], STDERR_FILENO);
            TInterruptGuard::InstallHandlers();
            TInterruptGuard::AskFirst();
            const auto portGuard = TInterruptGuard::ForPort(port[1], QStringLiteral("/dev/ttyUSB7"));
            int fd = -1;
            const auto fileGuard = TSignalGuard::ForNewTempFile(made, &fd);
            if (!fileGuard)
                _exit(98);
            raise(signo);
            // Asked, not ended: nothing has gone to the port yet.
            if (!TInterruptGuard::Asked())
                _exit(97);
            const char mark[] = "asked;";
            if (write(port[1], mark, sizeof mark - 1) != sizeof mark - 1)
                _exit(96);
            raise(signo);
        });
        close(port[1]);
        close(err[1]);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(ReadAll(port[0]), "asked;" + BuildWireFrame(CmdClose));
        EXPECT_EQ(ReadAll(err[0]), "kestro-cli: /dev/ttyUSB7: interrupted; the close request was sent\n");
        close(port[0]);
        close(err[0]);
        // The child's temporary file is gone: the folder is empty again.
        EXPECT_EQ(rmdir(folder.constData()), 0) << "a temporary file was left in " << folder.constData();
    }
}

TEST(CliInterruptGuard, GuardsThatWentAreNotActedOn)
{
    int port[2];
    ASSERT_EQ(pipe(port), 0);
    const int status = InChild([&] {
        TInterruptGuard::InstallHandlers();
        TInterruptGuard::ForPort(port[1], QStringLiteral("/dev/ttyUSB7")).reset();
        raise(SIGTERM);
    });
    close(port[1]);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(ReadAll(port[0]).isEmpty());
    close(port[0]);
}
