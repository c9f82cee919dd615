// Why a port cannot be opened, told truthfully, against kestro-sim's
// pseudo-terminal: held by another program (for its exclusive use, or with
// a port layer's lock) is "another program holds the port" for the
// superuser too; no permission names the group to join only where joining
// it would help. The holder is another process; the cases that open as an
// ordinary user run in a child that became "nobody" (they need root).

#include "SimProcess.h"

#include "link/FailureReason.h"
#include "link/Link.h"

#include <QFile>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fcntl.h>

namespace {

enum class THolder { None, Exclusive, QtPort };

// Another process that holds the port until this object goes.
class THoldingProcess {
public:
    THoldingProcess(THolder kind, const QString& port)
    {
        if (kind == THolder::None)
            return;
        int ready[2];
        if (pipe(ready) != 0 || pipe(stop_) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(stop_[1]);
            bool held = false;
            QSerialPort qtPort(port);
            if (kind == THolder::QtPort) {
                held = qtPort.open(QIODevice::ReadWrite);
            } else {
                const int fd = open(QFile::encodeName(port).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
                held = fd >= 0 && ioctl(fd, TIOCEXCL) == 0;
            }
            const char answer = held ? 'y' : 'n';
            static_cast<void>(write(ready[1], &answer, 1));
            char ignored = 0;
            static_cast<void>(read(stop_[0], &ignored, 1));   // until the parent closes its end
            _exit(0);
        }
        close(ready[1]);
        close(stop_[0]);
        char answer = 'n';
        held_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
        close(ready[0]);
    }
    ~THoldingProcess()
    {
        if (pid_ <= 0)
            return;
        close(stop_[1]);
        waitpid(pid_, nullptr, 0);
    }
    bool Held() const { return held_; }

private:
    pid_t pid_ = -1;
    int stop_[2] = {-1, -1};
    bool held_ = false;
};

// Opens the port on a serial link, as this user or as "nobody" in a child;
// the reason text of what the open gave (empty when it opened).
QString OpenReason(const QString& port, bool asNobody)
{
    const auto open = [&port] {
        TLink link;
        TLineSettings line;
        line.PortText = port;
        line.Baud = 115200;
        line.StopBits = TStopBits::One;
        line.Parity = TParity::None;
        return ReasonText(ReasonOf(link.Open(line)));
    };
    if (!asNobody)
        return open();
    int result[2];
    if (pipe(result) != 0)
        return QStringLiteral("(no pipe)");
    const pid_t pid = fork();
    if (pid == 0) {
        close(result[0]);
        const gid_t nogroup = 65534;
        const bool dropped = setgroups(0, nullptr) == 0 && setgid(nogroup) == 0 && setuid(65534) == 0;
        const QByteArray text = dropped ? open().toUtf8() : QByteArray("(still root)");
        static_cast<void>(write(result[1], text.constData(), static_cast<std::size_t>(text.size())));
        _exit(0);
    }
    close(result[1]);
    QByteArray text;
    char chunk[256];
    ssize_t n = 0;
    while ((n = read(result[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<int>(n));
    close(result[0]);
    waitpid(pid, nullptr, 0);
    return QString::fromUtf8(text);
}

struct TAccessCase {
    const char* name;
    THolder holder;
    bool asNobody;
    mode_t mode;          // laid on the port first (0: left as it is)
    const char* group;    // the port's group laid on first (nullptr: left)
    const char* reason;
};
void PrintTo(const TAccessCase& c, std::ostream* os) { *os << c.name; }

const char* const Busy = "another program holds the port";

class PortAccessOnSim : public ::testing::TestWithParam<TAccessCase> {
protected:
    void SetUp() override { ASSERT_TRUE(sim_.Started()) << qPrintable(SimExecutablePath()); }

    TSimProcess sim_;
};

} // namespace

TEST_P(PortAccessOnSim, OpeningSaysTruthfullyWhy)
{
    const TAccessCase& c = GetParam();
    if ((c.asNobody || c.group) && geteuid() != 0)
        GTEST_SKIP() << "opening as another user and changing the port's group need root";
    const QByteArray device = QFile::encodeName(sim_.PortPath());
    if (c.group) {
        const group* entry = getgrnam(c.group);
        if (entry == nullptr)
            GTEST_SKIP() << "this system has no group " << c.group;
        ASSERT_EQ(chown(device.constData(), 0, entry->gr_gid), 0);
    }
    if (c.mode != 0) {
        ASSERT_EQ(chmod(device.constData(), c.mode), 0);
    }
    const THoldingProcess holder(c.holder, sim_.PortPath());
    ASSERT_EQ(holder.Held(), c.holder != THolder::None);
    EXPECT_EQ(OpenReason(sim_.PortPath(), c.asNobody).toStdString(), c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortAccessOnSim,
    ::testing::Values(
        // The superuser passes another program's exclusive use and Qt's
        // check of its lock reads as a permission error: both are Busy.
        TAccessCase {"HeldForExclusiveUse", THolder::Exclusive, false, 0, nullptr, Busy},
        TAccessCase {"HeldByAnotherQtProgram", THolder::QtPort, false, 0, nullptr, Busy},
        TAccessCase {"HeldWhileAnUserMayUseIt", THolder::Exclusive, true, 0666, nullptr, Busy},
        TAccessCase {"UserOutsideThePortsGroup", THolder::None, true, 0660, "dialout",
                     "no permission to use the port: join the group dialout (sudo usermod -aG dialout $USER), "
                     "then log out and in again"},
        // A group without read and write gives nothing to join.
        TAccessCase {"PortOfItsOwnerAlone", THolder::None, true, 0600, nullptr, "no permission to use the port"},
        TAccessCase {"FreePortOfItsOwnerAlone", THolder::None, false, 0600, nullptr, ""}));
