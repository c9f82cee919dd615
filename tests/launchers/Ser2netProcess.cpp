#include "Ser2netProcess.h"

#include "SimProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// A hang limit, not a timing: the loop ends as soon as every accepter listens.
constexpr int ListenTimeoutMs = 60000;
constexpr int StartTries = 3;

// count loopback ports free now, all different. ser2net binds them a moment
// later; a port taken in between shows as an accepter that never listens,
// and the start is made again on other ports.
std::vector<std::uint16_t> FreeLoopbackPorts(int count)
{
    std::vector<std::unique_ptr<QTcpServer>> probes;
    std::vector<std::uint16_t> ports;
    for (int i = 0; i < count; ++i) {
        probes.push_back(std::make_unique<QTcpServer>());
        probes.back()->listen(QHostAddress::LocalHost, 0);
        ports.push_back(probes.back()->serverPort());
    }
    return ports;
}

// The loopback ports listening now, from the system's table of TCP sockets.
std::set<std::uint16_t> ListeningPorts()
{
    std::set<std::uint16_t> ports;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return ports;
    constexpr char Listen[] = "0A";
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        if (columns.size() < 4 || columns.at(3) != Listen)
            continue;
        const QList<QByteArray> local = columns.at(1).split(':');
        if (local.size() == 2)
            ports.insert(static_cast<std::uint16_t>(local.at(1).toUInt(nullptr, 16)));
    }
    return ports;
}

QString Connection(int index, const QString& accepter, std::uint16_t port, const QString& device)
{
    // '#' ends a line in ser2net's -Y strings. ser2net ends a connection's
    // session some time after the client has closed it; until then it turns
    // a new client away, unless told to let the new one take over.
    return QStringLiteral("connection: &c%1#  accepter: %2,127.0.0.1,%3#"
                          "  connector: serialdev,%4,115200n81,local#  options:#    mdns: false#"
                          "    kickolduser: true")
        .arg(index)
        .arg(accepter)
        .arg(port)
        .arg(device);
}

} // namespace

QString Ser2netExecutablePath()
{
    const QString chosen = qEnvironmentVariable("SER2NET");
    if (!chosen.isEmpty())
        return chosen;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    if (!onPath.isEmpty())
        return onPath;
    return QStandardPaths::findExecutable(QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
}

TSer2netProcess::TSer2netProcess(const QStringList& devices)
{
    pidFile_ = TempFilePath(QStringLiteral("ser2net.pid"));
    for (int attempt = 0; attempt < StartTries && !started_; ++attempt)
        started_ = Start(devices);
}

TSer2netProcess::~TSer2netProcess()
{
    Stop();
    QFile::remove(pidFile_);
}

bool TSer2netProcess::Start(const QStringList& devices)
{
    const QString program = Ser2netExecutablePath();
    if (program.isEmpty()) {
        error_ = QStringLiteral("ser2net is not installed (scripts/deps installs it)");
        return false;
    }
    accepters_.clear();
    // -n: stay in the foreground; -u: no UUCP lock files; -P: a pid file of
    // its own, so that several run side by side.
    QStringList arguments = {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-P"), pidFile_};
    const std::vector<std::uint16_t> free = FreeLoopbackPorts(2 * static_cast<int>(devices.size()));
    for (int i = 0; i < devices.size(); ++i) {
        const TAccepters ports{free.at(2 * i), free.at(2 * i + 1)};
        accepters_.push_back(ports);
        arguments << QStringLiteral("-Y")
                  << Connection(2 * i, QStringLiteral("telnet(rfc2217),tcp"), ports.Rfc2217, devices.at(i))
                  << QStringLiteral("-Y") << Connection(2 * i + 1, QStringLiteral("tcp"), ports.Raw, devices.at(i));
    }
    // What it says is kept for a start that fails (it also reports that it
    // cannot announce the ports by mDNS, which nothing here needs).
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(program, arguments);
    if (!process_.waitForStarted()) {
        error_ = QStringLiteral("%1 did not start: %2").arg(program, process_.errorString());
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ListenTimeoutMs && process_.state() == QProcess::Running) {
        const std::set<std::uint16_t> listening = ListeningPorts();
        const bool all = std::all_of(accepters_.begin(), accepters_.end(), [&](const TAccepters& a) {
            return listening.count(a.Rfc2217) > 0 && listening.count(a.Raw) > 0;
        });
        if (all)
            return true;
        QThread::msleep(10);
    }
    error_ = QStringLiteral("ser2net's accepters did not listen within %1 ms: %2")
                 .arg(ListenTimeoutMs)
                 .arg(QString::fromLocal8Bit(process_.readAll()).trimmed());
    Stop();
    return false;
}

void TSer2netProcess::Stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(1000);
    }
}

QString TSer2netProcess::Rfc2217Name(std::size_t i) const
{
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(accepters_.at(i).Rfc2217);
}

QString TSer2netProcess::SocketName(std::size_t i) const
{
    return QStringLiteral("socket://127.0.0.1:%1").arg(accepters_.at(i).Raw);
}
