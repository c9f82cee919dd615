// The serial port layer against kestro-sim on a pseudo-terminal: opening and
// its line settings, exclusive use, and the exact bytes of every request.

#include "SimProcess.h"

#include "link/Exchanges.h"
#include "link/Link.h"
#include "link/WireFrame.h"
#include "params/FactoryDefaults.h"

#include <QRegularExpression>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <functional>

#include <termios.h>

namespace {

// Each test gets its own simulated unit, started with --mute and an --rx-log file that collects
// what it receives, and TearDown closes the link so the next test finds the port free.
class SerialLineOnSim : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim_.Started()) << qPrintable(SimExecutablePath()); }
    void TearDown() override { link_.Close(); }

    TLineSettings Line(std::uint32_t baud = 115200, TStopBits stopBits = TStopBits::One,
                       TParity parity = TParity::None) const
    {
        TLineSettings line;
        line.PortText = sim_.PortPath();
        line.Baud = baud;
        line.StopBits = stopBits;
        line.Parity = parity;
        return line;
    }

    // Clears the status first so that an open that reports nothing leaves it empty and not holding
    // the text of an earlier step; the result is kept in opened_ for the tests that read its
    // reason.
    bool Open(const TLineSettings& line)
    {
        status_.clear();
        opened_ = OpenPort(link_, line, [this](const QString& text) { status_ = text; });
        return static_cast<bool>(opened_);
    }

    // Declared before sim_ because members are built in declaration order and sim_'s arguments
    // name this path.
    QString rxLog_ = TempFilePath("rx.bin");
    TSimProcess sim_ {{"--mute", "--rx-log", rxLog_}};
    TLink link_;
    QString status_;
    TOpenResult opened_;
};

// One row: the settings asked for, then the termios speed constant and stop-bit flag the port must
// hold afterwards.
struct TSettingsCase {
    std::uint32_t baud;
    TStopBits stopBits;
    TParity parity;
    speed_t expectedSpeed;
    bool expectTwoStopBits;
};

void PrintTo(const TSettingsCase& c, std::ostream* os)
{
    *os << c.baud << " baud, " << (c.stopBits == TStopBits::One ? 1 : 2) << " stop bits, parity "
        << static_cast<int>(c.parity);
}

class LineSettingsOnSim : public SerialLineOnSim, public ::testing::WithParamInterface<TSettingsCase> {};

// Reads the settings back through the port's own descriptor with tcgetattr, not from the link, and
// checks 8 data bits, no parity bit, and CSTOPB only for two stop bits.
TEST_P(LineSettingsOnSim, AppliesTheChosenSettings)
{
    const TSettingsCase& c = GetParam();
    ASSERT_TRUE(Open(Line(c.baud, c.stopBits, c.parity)));
    EXPECT_EQ(status_, StatusSerialOpened);
    termios tio {};
    ASSERT_EQ(tcgetattr(static_cast<int>(link_.NativeHandle()), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), c.expectedSpeed);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.expectTwoStopBits);
    EXPECT_EQ(tio.c_cflag & PARENB, 0u);
}

// The last row asks for parity as the port has it, and the pseudo-terminal holds none, so PARENB
// still reads clear.
INSTANTIATE_TEST_SUITE_P(Table, LineSettingsOnSim,
                         ::testing::Values(TSettingsCase {115200, TStopBits::One, TParity::None, B115200, false},
                                           TSettingsCase {9600, TStopBits::Two, TParity::None, B9600, true},
                                           TSettingsCase {300, TStopBits::Two, TParity::None, B300, true},
                                           TSettingsCase {2400, TStopBits::One, TParity::AsThePortHasIt, B2400, false}));

TEST_F(SerialLineOnSim, SettingsThePortRefusesShowTheErrorNumberAndLeaveItClosed)
{
    // A Linux pseudo-terminal refuses even parity.
    EXPECT_FALSE(Open(Line(9600, TStopBits::Two, TParity::Even)));
    EXPECT_FALSE(status_.isEmpty());
    // The status is the bare system error number and nothing else, and it matches the reason's
    // SystemError.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+$")).match(status_).hasMatch()) << qPrintable(status_);
    ASSERT_FALSE(opened_);
    EXPECT_EQ(opened_.Reason().Kind, TReasonKind::SettingRefused);
    EXPECT_EQ(QString::number(opened_.Reason().SystemError), status_);
    EXPECT_FALSE(link_.IsOpen());
    // The same link then opens with the default settings, so a refused setting leaves nothing
    // half-open behind.
    EXPECT_TRUE(Open(Line()));
}

TEST_F(SerialLineOnSim, OpenFailures)
{
    // A zero baud rate and a path that does not exist both end in the same StatusOpenFailed, and
    // the link stays closed.
    TLineSettings noBaud = Line();
    noBaud.Baud = 0;
    TLineSettings missing = Line();
    missing.PortText = sim_.PortPath() + QStringLiteral("-missing");
    for (const TLineSettings& line : {noBaud, missing}) {
        EXPECT_FALSE(Open(line)) << qPrintable(line.PortText);
        EXPECT_EQ(status_, StatusOpenFailed);
        EXPECT_FALSE(link_.IsOpen());
    }
}

TEST_F(SerialLineOnSim, OpenWhileOpenKeepsThePort)
{
    ASSERT_TRUE(Open(Line()));
    // Opening again while open fails as PortBusy and leaves the first open in place.
    EXPECT_FALSE(Open(Line()));
    EXPECT_EQ(status_, StatusOpenFailed);
    EXPECT_EQ(ReasonOf(opened_).Kind, TReasonKind::PortBusy);
    EXPECT_TRUE(link_.IsOpen());
}

TEST_F(SerialLineOnSim, ReopensAfterClose)
{
    // Three rounds show that Close lets go of the port every time, not only the first.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(Open(Line())) << round;
        link_.Close();
        EXPECT_FALSE(link_.IsOpen());
    }
}

TEST_F(SerialLineOnSim, SecondOpenerIsRefused)
{
    ASSERT_TRUE(Open(Line()));
    // While the link holds the port, a QSerialPort in this same process cannot open it.
    QSerialPort other(sim_.PortPath());
    EXPECT_FALSE(other.open(QIODevice::ReadWrite));
}

TEST_F(SerialLineOnSim, PortHeldByAnotherProgramIsNotOpened)
{
    // The reverse order: a QSerialPort that opened first keeps the link out, with no open result
    // and no open port.
    QSerialPort other(sim_.PortPath());
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    EXPECT_FALSE(Open(Line()));
    EXPECT_EQ(status_, StatusOpenFailed);
    EXPECT_FALSE(opened_);
    EXPECT_FALSE(link_.IsOpen());
}

// One request: how to send it on an open link, and the exact bytes the unit must receive for it.
struct TWireCase {
    const char* name;
    std::function<void(TLink&)> send;
    QByteArray expected;
};

TParamRecord RecordWithFrameBytesInside()
{
    TParamRecord record = FactoryDefaultRecord();
    // Head and tail bytes inside the body go out unchanged: there is no escaping.
    SetText(record, Field("apn"), QByteArray("\xAA\xBB\xAA", 3));
    SetText(record, Field("device_id"), QByteArray("13812345678"));
    return record;
}

// Builds the set frame by hand: the four leading bytes, the record, then the low byte of the sum
// of every byte before it, and the BB tail. The leading bytes alone sum to 0xAA+0x04+0xB8+0x02 =
// 0x168, which would give 0x68.
QByteArray ExpectedSetFrame(const TParamRecord& record)
{
    QByteArray frame = QByteArray::fromHex("AA04B802") + RecordToBytes(record);
    unsigned sum = 0;
    for (char byte : frame)
        sum += static_cast<std::uint8_t>(byte);
    frame.append(static_cast<char>(sum & 0xFF));
    frame.append(static_cast<char>(0xBB));
    return frame;
}

void PrintTo(const TWireCase& c, std::ostream* os) { *os << c.name; }

class RequestBytesOnSim : public SerialLineOnSim, public ::testing::WithParamInterface<TWireCase> {};

// Waits until the log holds as many bytes as expected and compares them as hex so a mismatch
// prints readably. It then waits briefly for one byte more, which must not come.
TEST_P(RequestBytesOnSim, GoOutExactly)
{
    ASSERT_TRUE(Open(Line()));
    GetParam().send(link_);
    const QByteArray expected = GetParam().expected;
    const QByteArray received = WaitForFileSize(rxLog_, expected.size());
    EXPECT_EQ(received.toHex(' '), expected.toHex(' '));
    // Nothing more follows.
    EXPECT_EQ(WaitForFileSize(rxLog_, expected.size() + 1, 100).size(), expected.size());
}

// The switch-command rows show the text going out as exactly six Latin-1 bytes. A short text is
// padded with zeros and a long one is cut, so é gives E9, and an empty text gives six zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, RequestBytesOnSim,
    ::testing::Values(
        TWireCase {"Close", [](TLink& link) { SendCloseRequest(link); }, QByteArray::fromHex("AA020600B2BB")},
        TWireCase {"GetParams", [](TLink& link) { SendGetParams(link); }, QByteArray::fromHex("AA030600B3BB")},
        TWireCase {"GetInfo", [](TLink& link) { SendGetInfo(link); }, QByteArray::fromHex("AA070600B7BB")},
        TWireCase {"SetParams", [](TLink& link) { SendSetParams(link, RecordWithFrameBytesInside()); },
                   ExpectedSetFrame(RecordWithFrameBytesInside())},
        TWireCase {"SwitchDefault", [](TLink& link) { SendSwitchCommand(link, QStringLiteral("++++++")); }, QByteArray("++++++")},
        TWireCase {"SwitchShortIsZeroPadded", [](TLink& link) { SendSwitchCommand(link, QStringLiteral("AB")); },
                   QByteArray::fromHex("414200000000")},
        TWireCase {"SwitchLongIsCut", [](TLink& link) { SendSwitchCommand(link, QStringLiteral("1234567")); }, QByteArray("123456")},
        TWireCase {"SwitchLatin1", [](TLink& link) { SendSwitchCommand(link, QStringLiteral("\u00e9+")); },
                   QByteArray::fromHex("E92B00000000")},
        TWireCase {"SwitchEmpty", [](TLink& link) { SendSwitchCommand(link, QString()); }, QByteArray(6, '\0')}),
    [](const ::testing::TestParamInfo<TWireCase>& info) { return std::string(info.param.name); });

} // namespace
