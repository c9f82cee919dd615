// The exchanges and the reply wait against kestro-sim on a pseudo-terminal,
// through the real port layer: connect, get, set and close with a unit that
// behaves, and with each of the faults the simulated unit can show.

#include "SimProcess.h"

#include "link/ByteSource.h"
#include "link/Exchanges.h"
#include "link/Link.h"
#include "link/WireFrame.h"
#include "params/FactoryDefaults.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <memory>

namespace {

TParamRecord FactoryUnitRecord()
{
    TParamRecord record = FactoryDefaultRecord();
    SetText(record, Field("device_id"), QByteArray("13812345678"));
    return record;
}

QByteArray Bytes(const TParamRecord& record)
{
    return RecordToBytes(record);
}

class ExchangesOnSim : public ::testing::Test {
protected:
    void TearDown() override
    {
        link_.SetUnitInConfigMode(false);
        link_.Close();
    }

    void StartSim(const QStringList& options = {})
    {
        sim_ = std::make_unique<TSimProcess>(options);
        ASSERT_TRUE(sim_->Started()) << qPrintable(SimExecutablePath());
    }

    TLineSettings Line(std::uint32_t baud = 115200, const QString& switchText = QStringLiteral("++++++")) const
    {
        TLineSettings line;
        line.PortText = sim_->PortPath();
        line.Baud = baud;
        line.StopBits = TStopBits::One;
        line.Parity = TParity::None;
        line.SwitchText = switchText;
        return line;
    }

    TConnectResult ConnectTo(const QString& switchText = QStringLiteral("++++++"))
    {
        return Connect(link_, Line(115200, switchText), [this](const QString& text) { statuses_ << text; });
    }

    // Opens the port to a unit started in configuration mode.
    void OpenToConfigMode(const QStringList& options, std::uint32_t baud = 115200)
    {
        StartSim(QStringList {"--config-mode", "--baud", QString::number(baud)} + options);
        ASSERT_TRUE(link_.Open(Line(baud)));
    }

    TSetVerdict Set(const TParamRecord& record)
    {
        return VerdictOf(SetParamsStep(link_, record, [](const QString&) {}));
    }

    TGetParamsResult Get()
    {
        return GetParamsStep(link_, [](const QString&) {});
    }

    std::unique_ptr<TSimProcess> sim_;
    TLink link_;
    QStringList statuses_;
};

TEST_F(ExchangesOnSim, ConnectShowsTheFirmwareVersion)
{
    StartSim();
    const TConnectResult result = ConnectTo();
    EXPECT_EQ(OutcomeOf(result), TConnectOutcome::Connected);
    EXPECT_EQ(result->Version, QStringLiteral("V2.6.3"));
    EXPECT_TRUE(link_.UnitInConfigMode());
    EXPECT_EQ(statuses_, (QStringList {StatusSerialOpened, StatusConnecting}));
}

TEST_F(ExchangesOnSim, ConnectKeepsEightCharactersOfALongVersion)
{
    StartSim({"--version-text", "ABCDEFGHIJ"});
    EXPECT_EQ(ConnectTo()->Version, QStringLiteral("ABCDEFGH"));
}

TEST_F(ExchangesOnSim, GetReadsTheRecordAndTheDeviceInformation)
{
    StartSim({"--sn", "SN-4711", "--product-model", "KS-X1"});
    ASSERT_EQ(OutcomeOf(ConnectTo()), TConnectOutcome::Connected);
    const TGetParamsResult params = Get();
    ASSERT_TRUE(params.Ok());
    EXPECT_EQ(Bytes(params.Value()), Bytes(FactoryUnitRecord()));
    const TGetInfoResult info = GetInfoStep(link_);
    ASSERT_TRUE(info.Ok());
    EXPECT_EQ(GetText(info.Value(), Field("sn")), QByteArray("SN-4711"));
    EXPECT_EQ(GetText(info.Value(), Field("product_model")), QByteArray("KS-X1"));
    EXPECT_EQ(GetText(info.Value(), Field("product_type")), QByteArray("DTU"));
}

TEST_F(ExchangesOnSim, SetIsStoredAndANewSwitchCommandTakesOverAfterClose)
{
    StartSim();
    ASSERT_EQ(OutcomeOf(ConnectTo()), TConnectOutcome::Connected);
    TParamRecord record = FactoryUnitRecord();
    SetText(record, Field("apn"), QByteArray("internet.example"));
    SetText(record, Field("switch_command"), QByteArray("AB"));
    ASSERT_EQ(Set(record), TSetVerdict::Accepted);
    EXPECT_EQ(Bytes(Get().Value()), Bytes(record));

    CloseSerial(link_);
    EXPECT_EQ(OutcomeOf(ConnectTo(QStringLiteral("++++++"))), TConnectOutcome::NoReply);
    EXPECT_EQ(OutcomeOf(ConnectTo(QStringLiteral("AB"))), TConnectOutcome::Connected);
}

TEST_F(ExchangesOnSim, AClosedUnitAnswersNoRequests)
{
    StartSim();
    ASSERT_EQ(OutcomeOf(ConnectTo()), TConnectOutcome::Connected);
    CloseSerial(link_);
    ASSERT_TRUE(link_.Open(Line()));
    EXPECT_FALSE(Get().Ok());
}

struct TVerdictCase {
    const char* verdict;
    TSetVerdict expected;
};

void PrintTo(const TVerdictCase& c, std::ostream* os) { *os << "verdict " << c.verdict; }

class SetVerdictOnSim : public ExchangesOnSim, public ::testing::WithParamInterface<TVerdictCase> {};

TEST_P(SetVerdictOnSim, RefusedSetsKeepTheOldRecord)
{
    OpenToConfigMode({"--set-verdict", GetParam().verdict});
    TParamRecord record = FactoryUnitRecord();
    SetText(record, Field("apn"), QByteArray("refused.example"));
    EXPECT_EQ(Set(record), GetParam().expected);
    EXPECT_EQ(Bytes(Get().Value()), Bytes(FactoryUnitRecord()));
}

INSTANTIATE_TEST_SUITE_P(Table, SetVerdictOnSim,
                         ::testing::Values(TVerdictCase {"0", TSetVerdict::Refused},
                                           TVerdictCase {"2", TSetVerdict::Refused}));

TEST_F(ExchangesOnSim, StateFileKeepsTheRecordAcrossRuns)
{
    const QString state = TempFilePath("state.bin");
    TParamRecord record = FactoryUnitRecord();
    SetText(record, Field("ppp_user"), QByteArray("kept"));
    OpenToConfigMode({"--state", state});
    ASSERT_EQ(Set(record), TSetVerdict::Accepted);
    link_.Close();
    ASSERT_TRUE(sim_->Stop());

    QFile file(state);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Bytes(record));

    OpenToConfigMode({"--state", state});
    EXPECT_EQ(Bytes(Get().Value()), Bytes(record));
    QFile::remove(state);
}

TEST_F(ExchangesOnSim, StoreOtherKeepsSomethingElseThanWasSet)
{
    OpenToConfigMode({"--store-other"});
    TParamRecord record = FactoryUnitRecord();
    ASSERT_EQ(Set(record), TSetVerdict::Accepted);
    EXPECT_NE(Bytes(Get().Value()), Bytes(record));
}

TEST_F(ExchangesOnSim, UnitResynchronisesOnGarbageFromTheTool)
{
    OpenToConfigMode({});
    // Stray bytes, a head with an impossible length, a request cut short, and
    // a request with a wrong checksum, then a good one.
    const QByteArray garbage = QByteArray::fromHex("00FF2B2BAA03FFFF" "AA0306" "AA030600B4BB");
    link_.Write(reinterpret_cast<const std::uint8_t*>(garbage.constData()), static_cast<std::uint16_t>(garbage.size()));
    EXPECT_TRUE(Get().Ok());
}

TEST_F(ExchangesOnSim, LinkPathOpensThePortAndGoesWithTheUnit)
{
    const QString link = TempFilePath("dtu-link");
    StartSim({"--link", link});
    EXPECT_EQ(QFile::symLinkTarget(link), sim_->PortPath());
    TLineSettings line = Line();
    line.PortText = link;
    EXPECT_EQ(OutcomeOf(Connect(link_, line, [](const QString&) {})), TConnectOutcome::Connected);
    CloseSerial(link_);
    ASSERT_TRUE(sim_->Stop());
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

// Two links in one process, each to its own unit: connected, read and
// written side by side, neither sees the other's bytes or state.
TEST(TwoLinksOnSim, RunTheirExchangesIndependently)
{
    TSimProcess firstUnit({"--sn", "FIRST"});
    TSimProcess secondUnit({"--sn", "SECOND"});
    ASSERT_TRUE(firstUnit.Started() && secondUnit.Started());
    TLink first;
    TLink second;
    const auto line = [](const TSimProcess& unit) {
        TLineSettings settings;
        settings.PortText = unit.PortPath();
        settings.Baud = 115200;
        settings.StopBits = TStopBits::One;
        settings.Parity = TParity::None;
        return settings;
    };
    const auto ignore = [](const QString&) {};
    ASSERT_EQ(OutcomeOf(Connect(first, line(firstUnit), ignore)), TConnectOutcome::Connected);
    ASSERT_EQ(OutcomeOf(Connect(second, line(secondUnit), ignore)), TConnectOutcome::Connected);

    TParamRecord record = FactoryUnitRecord();
    SetText(record, Field("apn"), QByteArray("first.example"));
    ASSERT_EQ(VerdictOf(SetParamsStep(first, record, ignore)), TSetVerdict::Accepted);
    // The second unit keeps its own record; the first has the new one.
    ASSERT_TRUE(GetParamsStep(second, ignore).Ok());
    const TGetInfoResult secondInfo = GetInfoStep(second);
    ASSERT_TRUE(GetParamsStep(first, ignore).Ok());
    const TGetInfoResult firstInfo = GetInfoStep(first);
    ASSERT_TRUE(firstInfo.Ok() && secondInfo.Ok());
    EXPECT_EQ(GetText(firstInfo.Value(), Field("sn")), QByteArray("FIRST"));
    EXPECT_EQ(GetText(secondInfo.Value(), Field("sn")), QByteArray("SECOND"));
    const TGetParamsResult secondParams = GetParamsStep(second, ignore);
    ASSERT_TRUE(secondParams.Ok());
    EXPECT_EQ(Bytes(secondParams.Value()), Bytes(FactoryUnitRecord()));

    CloseSerial(first);
    EXPECT_FALSE(first.UnitInConfigMode());
    EXPECT_TRUE(second.UnitInConfigMode());
    EXPECT_TRUE(GetParamsStep(second, ignore).Ok());
    CloseSerial(second);
}

// The reply wait on the get-parameters reply, with the unit's faults.
struct TWaitCase {
    const char* name;
    QStringList options;
    bool replyExpected;
};

void PrintTo(const TWaitCase& c, std::ostream* os) { *os << c.name; }

class ReplyWaitOnSim : public ExchangesOnSim, public ::testing::WithParamInterface<TWaitCase> {};

TEST_P(ReplyWaitOnSim, FindsTheReplyOnlyWhenItIsWhole)
{
    OpenToConfigMode(GetParam().options);
    link_.Buffer().Reset();
    SendGetParams(link_);
    QElapsedTimer timer;
    timer.start();
    const TReplyFrame reply = WaitReply(link_, CmdGetParams, 1);
    if (GetParam().replyExpected) {
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply.Length, 696);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reply.Body()), reply.BodyLength()),
                  Bytes(FactoryUnitRecord()));
    } else {
        EXPECT_FALSE(reply);
        EXPECT_GE(timer.elapsed(), 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplyWaitOnSim,
    ::testing::Values(TWaitCase {"Plain", {}, true},
                      TWaitCase {"NoiseAround", {"--noise"}, true},
                      TWaitCase {"SplitWithPausesLongerThanTheGapLimit", {"--split", "120"}, true},
                      TWaitCase {"SplitAndNoise", {"--split", "20", "--noise"}, true},
                      TWaitCase {"AfterTheWait", {"--late", "1500"}, false}),
    [](const ::testing::TestParamInfo<TWaitCase>& info) { return std::string(info.param.name); });

double ProcessCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// On a line at 1200 baud the set frame takes 5.8 s to leave; a unit reading
// at the line speed answers only once it has all of it. The reply wait must
// begin when the request has left, not when the system took it.
TEST_F(ExchangesOnSim, SlowSetAt1200BaudGetsItsVerdictFromAUnitReadingAtLineSpeed)
{
    OpenToConfigMode({"--read-at-line-speed"}, 1200);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Set(FactoryDefaultRecord()), TSetVerdict::Accepted);
    const qint64 lineMs = 696 * 10 * 1000 / 1200;
    EXPECT_GE(timer.elapsed(), lineMs);
}

TEST_F(ExchangesOnSim, PortVanishingUnderAWaitEndsItByTimeOut)
{
    OpenToConfigMode({"--unplug-on", "3"});
    link_.Buffer().Reset();
    SendGetParams(link_);
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = ProcessCpuSeconds();
    EXPECT_FALSE(WaitReply(link_, CmdGetParams, 2));
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    // Ended by its time-out (a wait that never ends hangs the test).
    EXPECT_GE(timer.elapsed(), 2000);
    // No busy loop on the dead port: a sleeping wait uses next to nothing,
    // a spinning one most of a core even on a loaded machine.
    EXPECT_LT(cpu, 0.1 * static_cast<double>(timer.elapsed()) / 1000.0);
    // The stale port takes writes and gives nothing.
    SendGetParams(link_);
    EXPECT_EQ(link_.BytesWaiting(), 0);
}

TEST_F(ExchangesOnSim, PortVanishingInTheMiddleOfAReply)
{
    OpenToConfigMode({}, 2400);
    link_.Buffer().Reset();
    SendGetParams(link_);
    QTimer::singleShot(300, [this] { sim_->Signal(SIGUSR1); });
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(WaitReply(link_, CmdGetParams, 1));
    // Before the wait would have ended by itself: the reply's line time and the second after it.
    EXPECT_LT(timer.elapsed(), 1000 + LineTimeMs(696, 2400));
}

} // namespace
