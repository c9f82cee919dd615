// Units behind a serial device server: the link by port name over TCP, with
// ser2net from the distribution in front of kestro-sim's pseudo-terminal
// (a telnet(rfc2217) accepter and a raw one), and against small scripted
// servers for the faults a real server seldom shows on demand.

#include "Ser2netProcess.h"
#include "SimProcess.h"

#include "link/Exchanges.h"
#include "link/Link.h"
#include "link/ports/PortName.h"
#include "link/ports/TelnetCodec.h"
#include "link/TraceLog.h"
#include "link/WireFrame.h"
#include "params/FactoryDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

void Ignore(const QString&) {}

TLineSettings Line(const QString& port, std::uint32_t baud = 115200, TStopBits stop = TStopBits::One)
{
    TLineSettings line;
    line.PortText = port;
    line.Baud = baud;
    line.StopBits = stop;
    line.Parity = TParity::None;
    return line;
}

TParamRecord FactoryUnitRecord()
{
    TParamRecord record = FactoryDefaultRecord();
    SetText(record, Field("device_id"), QByteArray("13812345678"));
    return record;
}

// Why an exchange step failed, in words; empty when it did not.
template <class TStepResult>
QString Why(const TStepResult& result)
{
    return result ? QString() : ReasonText(result.Reason());
}

// What opening gave, as the reason the window and kestro-cli show.
TReason OpenReason(TLink& link, const TLineSettings& line)
{
    return ReasonOf(link.Open(line));
}

// Waits, handling events, until the file holds the text (the simulated
// unit looks at its line settings a few times a second).
bool WaitForText(const QString& path, const QByteArray& text)
{
    for (int i = 0; i < 300; ++i) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return false;
}

class RemoteOnSer2net : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        lineReport_ = TempFilePath(QStringLiteral("line.txt"));
        sim_ = std::make_unique<TSimProcess>(QStringList{"--line-report", lineReport_});
        ASSERT_TRUE(sim_->Started());
        server_ = std::make_unique<TSer2netProcess>(QStringList{sim_->PortPath()});
        ASSERT_TRUE(server_->Started()) << qPrintable(server_->Error());
        link_ = std::make_unique<TLink>();
    }
    void TearDown() override
    {
        if (link_)
            link_->Close();
        QFile::remove(lineReport_);
    }

    QString Name() const
    {
        return std::string(GetParam()) == "rfc2217" ? server_->Rfc2217Name() : server_->SocketName();
    }
    TConnectResult ConnectAt(std::uint32_t baud = 115200, TStopBits stop = TStopBits::One)
    {
        return Connect(*link_, Line(Name(), baud, stop), Ignore);
    }

    QString lineReport_;
    std::unique_ptr<TSimProcess> sim_;
    std::unique_ptr<TSer2netProcess> server_;
    std::unique_ptr<TLink> link_;
};

std::string KindName(const ::testing::TestParamInfo<const char*>& info)
{
    return info.param;
}

TEST_P(RemoteOnSer2net, ConnectGetSetAndCloseAsOnALocalPort)
{
    const TConnectResult connected = ConnectAt();
    ASSERT_TRUE(connected) << qPrintable(Why(connected));
    EXPECT_EQ(connected->Version, QStringLiteral("V2.6.3"));
    const TGetParamsResult got = GetParamsStep(*link_, Ignore);
    ASSERT_TRUE(got) << qPrintable(Why(got));
    EXPECT_EQ(RecordToBytes(*got), RecordToBytes(FactoryUnitRecord()));
    EXPECT_TRUE(GetInfoStep(*link_).Ok());

    // 0xFF bytes in the record (and so in its length and checksum's
    // neighbourhood) cross both ways intact.
    TParamRecord record = FactoryUnitRecord();
    std::fill_n(BlockBytes(record) + 200, 40, std::uint8_t{0xFF});
    BlockBytes(record)[kParamRecordSize - 1] = 0xFF;
    ASSERT_EQ(VerdictOf(SetParamsStep(*link_, record, Ignore)), TSetVerdict::Accepted);
    const TGetParamsResult back = GetParamsStep(*link_, Ignore);
    ASSERT_TRUE(back);
    EXPECT_EQ(RecordToBytes(*back), RecordToBytes(record));

    CloseSerial(*link_);
    EXPECT_FALSE(link_->IsOpen());
    // The unit left configuration mode and the connection is free again.
    EXPECT_EQ(OutcomeOf(ConnectAt()), TConnectOutcome::Connected);
}

TEST_P(RemoteOnSer2net, TheServerGoingAwayIsALostPortNamingTheConnection)
{
    ASSERT_EQ(OutcomeOf(ConnectAt()), TConnectOutcome::Connected);
    bool told = false;
    link_->SetOnPortLost([&told] { told = true; });
    server_->Stop();
    const TGetParamsResult got = GetParamsStep(*link_, Ignore);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.Reason().Kind, TReasonKind::ConnectionClosed);
    EXPECT_EQ(ReasonText(got.Reason()), QStringLiteral("the connection to %1 closed").arg(Name().section("//", 1)));
    EXPECT_TRUE(told);
    EXPECT_FALSE(link_->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Kinds, RemoteOnSer2net, ::testing::Values("rfc2217", "socket"), KindName);

class Rfc2217OnSer2net : public RemoteOnSer2net {};

TEST_P(Rfc2217OnSer2net, TheLineSettingsReachTheUnitsPort)
{
    ASSERT_EQ(OutcomeOf(ConnectAt(9600, TStopBits::Two)), TConnectOutcome::Connected);
    EXPECT_EQ(link_->LineBaud(), 9600u);
    // A pseudo-terminal keeps no parity, so speed and stop bits tell.
    EXPECT_TRUE(WaitForText(lineReport_, "9600 8N2"));
    EXPECT_TRUE(GetParamsStep(*link_, Ignore).Ok());
}

TEST_P(Rfc2217OnSer2net, TheTraceShowsTheNegotiationOnItsOwnLines)
{
    QStringList lines;
    TTraceLog trace(link_->NowMs(), QTime(12, 0), [&lines](const QStringList& l) { lines << l; });
    link_->SetTap(&trace);
    ASSERT_EQ(OutcomeOf(ConnectAt(19200)), TConnectOutcome::Connected);
    trace.Flush();
    link_->SetTap(nullptr);
    EXPECT_EQ(lines.filter(QStringLiteral("=>  telnet SET-BAUDRATE 19200")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("<=  telnet SET-BAUDRATE 19200")).size(), 1);
    // No telnet byte among the frame bytes: what was written and taken are
    // the switch command and the connect reply alone.
    EXPECT_EQ(lines.filter(QStringLiteral("  ->  ")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("  <-  ")).size(), 1);
    EXPECT_TRUE(lines.filter(QStringLiteral("xx")).isEmpty());
}

TEST_P(Rfc2217OnSer2net, ARawPortNeverAnswersTheLineSettings)
{
    auto link = std::make_unique<TLink>();
    const QString raw = server_->SocketName().replace(QStringLiteral("socket://"), QStringLiteral("rfc2217://"));
    const TReason reason = OpenReason(*link, Line(raw));
    EXPECT_EQ(reason.Kind, TReasonKind::NoLineSettingAnswer);
    EXPECT_FALSE(link->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Kinds, Rfc2217OnSer2net, ::testing::Values("rfc2217"), KindName);

// A server on the loopback that plays a script: what it sends on the
// connection, and what it answers to the bytes it receives.
class TScriptedServer {
public:
    using TAnswer = std::function<void(QTcpSocket& client, const QByteArray& received)>;

    TScriptedServer(QByteArray greeting, TAnswer answer, const QHostAddress& address = QHostAddress(QHostAddress::LocalHost))
        : greeting_(std::move(greeting)), answer_(std::move(answer))
    {
        server_.listen(address, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            QTcpSocket* client = server_.nextPendingConnection();
            client->write(greeting_);
            QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] {
                received_ += client->readAll();
                if (answer_)
                    answer_(*client, received_);
            });
        });
    }
    bool Listening() const { return server_.isListening(); }
    // Every byte received from the link so far, as it came over the wire.
    const QByteArray& Received() const { return received_; }
    QString Name() const
    {
        const QHostAddress address = server_.serverAddress();
        const QString host = address.protocol() == QAbstractSocket::IPv6Protocol ? "[" + address.toString() + "]"
                                                                                  : address.toString();
        return QStringLiteral("rfc2217://%1:%2").arg(host).arg(server_.serverPort());
    }

private:
    QTcpServer server_;
    QByteArray greeting_;
    TAnswer answer_;
    QByteArray received_;
};

QByteArray Bytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (const int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

using namespace Telnet;

// A server that takes BINARY and the Com Port Control Option.
const QByteArray Agreeing = Bytes({Iac, Do, Binary, Iac, Will, Binary, Iac, Do, ComPortOption});

QByteArray ComPortAnswer(int command, const QByteArray& value)
{
    return Bytes({Iac, Sb, ComPortOption, command + ComPort::ServerOffset}) + value + Bytes({Iac, Se});
}

// Answers each line setting once it has come, with the baud rate and stop
// bits given (0: as asked).
TScriptedServer::TAnswer AnswerSettings(std::uint32_t baud, int stop)
{
    return [baud, stop, answered = false](QTcpSocket& client, const QByteArray& received) mutable {
        const QByteArray stopAsked = Bytes({Iac, Sb, ComPortOption, ComPort::SetStopSize});
        const int at = static_cast<int>(received.indexOf(stopAsked));
        if (answered || at < 0 || received.size() < at + stopAsked.size() + 1)
            return;
        answered = true;
        const int stopValue = stop != 0 ? stop : received.at(at + stopAsked.size());
        client.write(ComPortAnswer(ComPort::SetBaudRate, Bytes({int(baud >> 24), int(baud >> 16 & 0xFF), int(baud >> 8 & 0xFF), int(baud & 0xFF)}))
                     + ComPortAnswer(ComPort::SetDataSize, Bytes({8}))
                     + ComPortAnswer(ComPort::SetParity, Bytes({ComPort::ParityNone}))
                     + ComPortAnswer(ComPort::SetStopSize, Bytes({stopValue})));
    };
}

struct TServerFault {
    const char* name;
    QByteArray greeting;
    std::function<TScriptedServer::TAnswer()> answer;
    TReasonKind expected;
    const char* text;   // with %1 for the server's HOST:PORT
};
void PrintTo(const TServerFault& c, std::ostream* os) { *os << c.name; }

class ServerFaults : public ::testing::TestWithParam<TServerFault> {};

TEST_P(ServerFaults, FailTheOpenWithTheirReason)
{
    TScriptedServer server(GetParam().greeting, GetParam().answer ? GetParam().answer() : nullptr);
    auto link = std::make_unique<TLink>();
    const TReason reason = OpenReason(*link, Line(server.Name(), 9600));
    EXPECT_EQ(reason.Kind, GetParam().expected);
    QString text = QString::fromLatin1(GetParam().text);
    if (text.contains(QLatin1String("%1")))
        text = text.arg(server.Name().section("//", 1));
    EXPECT_EQ(ReasonText(reason), text);
    EXPECT_FALSE(link->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Table, ServerFaults, ::testing::Values(
    TServerFault{"Garbage", QByteArray("SSH-2.0-OpenSSH\r\n") + Bytes({Iac, 0x41}), nullptr, TReasonKind::NotTelnet,
                 "%1 sent what is not telnet: is it an RFC 2217 server? (socket:// is for a raw port)"},
    TServerFault{"NoComPortOption", Bytes({Iac, Do, Binary, Iac, Will, Binary, Iac, Dont, ComPortOption}), nullptr,
                 TReasonKind::NoComPortOption, "%1 sets no line settings (it refused RFC 2217): use socket:// for a raw port"},
    TServerFault{"BinaryRefused", Bytes({Iac, Wont, Binary, Iac, Do, ComPortOption}), nullptr, TReasonKind::BinaryRefused,
                 "%1 refused binary transfer"},
    TServerFault{"OtherSpeed", Agreeing, [] { return AnswerSettings(19200, 0); }, TReasonKind::SettingNotTaken,
                 "the server did not take 9600 bit/s"},
    TServerFault{"OtherStopBits", Agreeing, [] { return AnswerSettings(9600, ComPort::StopTwo); },
                 TReasonKind::SettingNotTaken, "the server did not take 1 stop bit"},
    TServerFault{"ClosedDuringTheNegotiation", Agreeing,
                 [] { return [](QTcpSocket& client, const QByteArray&) { client.abort(); }; },
                 TReasonKind::ConnectionClosed, "the connection to %1 closed"},
    TServerFault{"Silence", QByteArray(), nullptr, TReasonKind::NoLineSettingAnswer,
                 "%1 did not answer the line settings within 3 s: is it an RFC 2217 server?"},
    TServerFault{"UnendedSubnegotiation", Agreeing + Bytes({Iac, Sb, ComPortOption, 101, 0}), nullptr,
                 TReasonKind::UnendedSubnegotiation, "%1 began a telnet subnegotiation and never ended it"}));

// A unit behind a scripted server: it answers the switch command, then
// sends half of the parameters' reply and resets the connection.
TEST(ScriptedUnit, AResetInTheMiddleOfAFrameIsALostConnection)
{
    const QByteArray connectReply = BuildWireFrame(CmdConnect, QByteArray("V1\0", 3));
    const QByteArray parameters = BuildWireFrame(CmdGetParams, QByteArray(kParamRecordSize, '\xFF'));
    TScriptedServer server(Agreeing, [answerSettings = AnswerSettings(9600, 0), connectReply, parameters](
                                         QTcpSocket& client, const QByteArray& received) mutable {
        answerSettings(client, received);
        if (received.endsWith("++++++")) {
            client.write(connectReply);
        } else if (received.endsWith(BuildWireFrame(CmdGetParams))) {
            const std::vector<std::uint8_t> half
                = TTelnetCodec::Escape(reinterpret_cast<const std::uint8_t*>(parameters.constData()), 300);
            client.write(reinterpret_cast<const char*>(half.data()), static_cast<qint64>(half.size()));
            client.flush();
            client.abort();
        }
    });
    auto link = std::make_unique<TLink>();
    ASSERT_EQ(OutcomeOf(Connect(*link, Line(server.Name(), 9600), Ignore)), TConnectOutcome::Connected);
    const TGetParamsResult got = GetParamsStep(*link, Ignore);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.Reason().Kind, TReasonKind::ConnectionClosed);
}

QByteArray Escaped(const QByteArray& bytes)
{
    const std::vector<std::uint8_t> escaped
        = TTelnetCodec::Escape(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    return QByteArray(reinterpret_cast<const char*>(escaped.data()), static_cast<qsizetype>(escaped.size()));
}

// Every 0xFF of a frame goes doubled over an RFC 2217 link, and one that
// comes doubled is taken single: a record of nothing but 0xFF both ways.
TEST(ScriptedUnit, EveryFFByteGoesDoubledAndComesBackSingle)
{
    TParamRecord record{};
    std::memset(BlockBytes(record), 0xFF, kParamRecordSize);
    const QByteArray recordBytes = RecordToBytes(record);
    const QByteArray setFrame = BuildWireFrame(CmdSetParams, recordBytes);
    TScriptedServer server(Agreeing, [answerSettings = AnswerSettings(9600, 0), recordBytes, setFrame](
                                         QTcpSocket& client, const QByteArray& received) mutable {
        answerSettings(client, received);
        if (received.endsWith("++++++"))
            client.write(BuildWireFrame(CmdConnect, QByteArray("V1\0", 3)));
        else if (received.endsWith(BuildWireFrame(CmdGetParams)))
            client.write(Escaped(BuildWireFrame(CmdGetParams, recordBytes)));
        else if (received.endsWith(Escaped(setFrame)))
            client.write(Escaped(BuildWireFrame(CmdSetParams, QByteArray(1, '\x01'))));
    });
    auto link = std::make_unique<TLink>();
    ASSERT_EQ(OutcomeOf(Connect(*link, Line(server.Name(), 9600), Ignore)), TConnectOutcome::Connected);
    const TGetParamsResult got = GetParamsStep(*link, Ignore);
    ASSERT_TRUE(got) << qPrintable(Why(got));
    EXPECT_EQ(RecordToBytes(*got), recordBytes);
    const TSetResult set = SetParamsStep(*link, record, Ignore);
    EXPECT_TRUE(set) << qPrintable(Why(set));
    EXPECT_TRUE(server.Received().contains(Escaped(setFrame)));
    EXPECT_FALSE(server.Received().contains(setFrame)) << "an 0xFF went single";
}

TEST(ScriptedUnit, AnIpv6AddressInBracketsIsReached)
{
    TScriptedServer server(Agreeing, AnswerSettings(9600, 0), QHostAddress(QHostAddress::LocalHostIPv6));
    if (!server.Listening())
        GTEST_SKIP() << "no IPv6 loopback here";
    auto link = std::make_unique<TLink>();
    EXPECT_TRUE(link->Open(Line(server.Name(), 9600))) << qPrintable(server.Name());
    EXPECT_EQ(link->LineBaud(), 9600u);
}

struct TConnectFault {
    const char* name;
    std::function<QString()> port;   // the port name to open
    std::vector<TReasonKind> expected;
};
void PrintTo(const TConnectFault& c, std::ostream* os) { *os << c.name; }

// A port nothing listens on: bound here and never listening, for the whole
// run, so no one else takes it meanwhile.
QString ClosedPort()
{
    static QTcpSocket bound;
    if (bound.state() != QAbstractSocket::BoundState)
        bound.bind(QHostAddress::LocalHost, 0);
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(bound.localPort());
}

// A listener whose one-place queue of connections is full: the system
// drops further connection requests, so connecting hangs.
QString FullListener()
{
    static int fd = -1;
    static QString name;
    if (fd >= 0)
        return name;
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    listen(fd, 0);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    name = QStringLiteral("socket://127.0.0.1:%1").arg(ntohs(address.sin_port));
    // The one waiting connection fills the queue.
    const int filler = socket(AF_INET, SOCK_STREAM, 0);
    ::connect(filler, reinterpret_cast<sockaddr*>(&address), length);
    return name;
}

class ConnectFaults : public ::testing::TestWithParam<TConnectFault> {};

TEST_P(ConnectFaults, GiveTheirReasonWithinTheConnectLimit)
{
    const QString port = GetParam().port();
    auto link = std::make_unique<TLink>();
    const TReason reason = OpenReason(*link, Line(port));
    EXPECT_NE(std::find(GetParam().expected.begin(), GetParam().expected.end(), reason.Kind), GetParam().expected.end())
        << qPrintable(ReasonText(reason));
    EXPECT_FALSE(link->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Table, ConnectFaults, ::testing::Values(
    TConnectFault{"Refused", ClosedPort, {TReasonKind::ConnectionRefused}},
    TConnectFault{"NoConnection", FullListener, {TReasonKind::NoConnection}},
    // A name under .invalid never resolves; without a reachable name server
    // the look-up itself may outlast the limit.
    TConnectFault{"UnknownHost", [] { return QStringLiteral("socket://no-such-host.invalid:2217"); },
                  {TReasonKind::UnknownHost, TReasonKind::NoConnection}},
    TConnectFault{"BadName", [] { return QStringLiteral("rfc2217://127.0.0.1:0"); }, {TReasonKind::BadPortName}}));

} // namespace
