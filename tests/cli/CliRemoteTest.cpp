// kestro-cli on units behind a serial device server: ser2net in front of
// kestro-sim units, reached as rfc2217:// and socket:// ports from --port and
// from a units file, many at once; and remote names checked like any input.

#include "CliRun.h"
#include "CliSimUnit.h"

#include "Ser2netProcess.h"

#include "params/FactoryDefaults.h"

#include <QFile>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds the record a unit should hold once provisioned: the sample record with device_id replaced
// by that unit's value from the units file, for comparison with the simulator's state file.
TParamRecord WithDeviceId(const char* id)
{
    TParamRecord record = SampleRecord();
    SetText(record, Field("device_id"), QByteArray(id));
    return record;
}

} // namespace

TEST(CliRemote, ProvisionsUnitsBehindOneServerAtOnceOverBothKinds)
{
    // Each unit starts from factory defaults in a state file of its own, so a changed file shows
    // that the provisioning reached that unit and no other.
    const QString stateA = StateFile(FactoryDefaultRecord());
    const QString stateB = StateFile(FactoryDefaultRecord());
    const QString stateC = StateFile(FactoryDefaultRecord());
    const TUnit a({"--state", stateA});
    const TUnit b({"--state", stateB});
    // c runs at 9600 baud while a and b take TUnit's default speed, so one server fronts units at
    // differing speeds.
    const TUnit c({"--state", stateC, "--baud", "9600"});
    ASSERT_TRUE(a.sim->Started() && b.sim->Started() && c.sim->Started());
    // The server's port indexes follow this list: 0 is a, 1 is b, 2 is c.
    TSer2netProcess server({a.Port(), b.Port(), c.Port()});
    ASSERT_TRUE(server.Started()) << qPrintable(server.Error());
    // The three rows mix the kinds (rfc2217, socket, rfc2217), each with its own device_id, so a
    // single provision run covers both kinds and three units at once.
    const QString units = UnitsFileWith(QStringLiteral("port,device_id\n%1,86000000021\n%2,86000000022\n%3,86000000023\n")
                                        .arg(server.Rfc2217Name(0), server.SocketName(1), server.Rfc2217Name(2)));
    const TCliRun run = RunCli({"provision", RecordFile(SampleRecord()), "--units", units, "--verify", "--backup-dir",
                                TempFilePath("backups"), "--log", TempFilePath("log.csv")});
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    // One such line per unit, each ending in a verified read-back.
    EXPECT_EQ(run.OutLines().filter(QStringLiteral(": ok, Set parameter success, verified")).size(), 3);
    // Waits until the state file holds 690 bytes, one whole record, before comparing it.
    EXPECT_EQ(WaitForFileSize(stateA, 690), RecordToBytes(WithDeviceId("86000000021")));
    EXPECT_EQ(WaitForFileSize(stateB, 690), RecordToBytes(WithDeviceId("86000000022")));
    EXPECT_EQ(WaitForFileSize(stateC, 690), RecordToBytes(WithDeviceId("86000000023")));
}

TEST(CliRemote, InfoTracesTheTelnetNegotiationOnItsOwnLines)
{
    const TUnit unit;
    ASSERT_TRUE(unit.sim->Started());
    TSer2netProcess server({unit.Port()});
    ASSERT_TRUE(server.Started()) << qPrintable(server.Error());
    const QString trace = TempFilePath(QStringLiteral("trace.txt"));
    // With an rfc2217 port, --baud 57600 must reach the server as a telnet SET-BAUDRATE request,
    // which the trace then shows.
    const TCliRun run = RunCli({"--port", server.Rfc2217Name(), "--baud", "57600", "--trace", trace, "info"});
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    EXPECT_TRUE(run.OutLines().contains(QStringLiteral("firmware_version = V2.6.3")));
    const QStringList lines = QString::fromUtf8(FileBytes(trace)).split('\n');
    EXPECT_EQ(lines.filter(QStringLiteral("<=  telnet SET-BAUDRATE 57600")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("  ->  ")).size(), 3);   // switch command, info request, close
}

// One row of the table below; arguments is a function so that the record and units files are made
// while the test runs, not when the table is built.
struct TBadRemote {
    const char* name;
    std::function<QStringList()> arguments;
    // The expected exit status: 2 for a name refused as input, 1 for a connection that fails.
    int status;
    const char* errorEnd;   // how the one error line ends; CLOSED: a closed port's number
};
// Lets gtest name a failing row by its name.
void PrintTo(const TBadRemote& c, std::ostream* os) { *os << c.name; }

// A loopback port nothing listens on: bound here and never listening, for
// the whole run, so no one else takes it meanwhile.
quint16 ClosedPort()
{
    static QTcpSocket bound;
    // Only the first call binds; port 0 lets the system choose, and later calls return the same
    // port.
    if (bound.state() != QAbstractSocket::BoundState)
        bound.bind(QHostAddress::LocalHost, 0);
    return bound.localPort();
}

class CliBadRemote : public ::testing::TestWithParam<TBadRemote> {};

TEST_P(CliBadRemote, FailsWithItsReason)
{
    // Taken before the arguments are built, so one number replaces CLOSED in both the arguments
    // and the expected error end.
    const quint16 closed = ClosedPort();
    QStringList arguments = GetParam().arguments();
    arguments.replaceInStrings(QStringLiteral("CLOSED"), QString::number(closed));
    const TCliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, GetParam().status);
    ASSERT_EQ(run.ErrLines().size(), 1) << qPrintable(run.Err());
    EXPECT_TRUE(run.ErrLines().front().endsWith(
        QString::fromLatin1(GetParam().errorEnd).replace(QStringLiteral("CLOSED"), QString::number(closed))))
        << qPrintable(run.Err());
}

INSTANTIATE_TEST_SUITE_P(Table, CliBadRemote, ::testing::Values(
    TBadRemote{"PortOutOfRange", [] { return QStringList{"--port", "rfc2217://ts1:70000", "info"}; }, 2,
               "--port rfc2217://ts1:70000: the port after the host must be a number from 1 to 65535, not '70000' "
               "(see kestro-cli --help)"},
    TBadRemote{"UnitsFileHost", [] {
                   return QStringList{"provision", RecordFile(SampleRecord()), "--units",
                                      UnitsFileWith(QStringLiteral("port\nsocket://bad_host:4001\n"))};
               }, 2, "units.csv line 2: port socket://bad_host:4001: 'bad_host' is neither an IPv4 address nor a host name"},
    TBadRemote{"Refused", [] { return QStringList{"--port", "rfc2217://127.0.0.1:CLOSED", "info"}; }, 1,
               "rfc2217://127.0.0.1:CLOSED: Open serial failed (127.0.0.1:CLOSED refused the connection: "
               "no server on that port)"}));
