// The serial port layer against kestro-sim on a pseudo-terminal: opening and
// its line settings, exclusive use, and the exact bytes of every request.

#include "SimProcess.h"

#include "link/SerialLine.h"
#include "link/WireFrame.h"
#include "params/FactoryDefaults.h"

#include <QRegularExpression>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <functional>

#include <termios.h>

namespace {

// Each test gets its own sim that writes every byte it receives to rxLog_, which the wire tests
// read back.
class SerialLineOnSim : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim_.Started()) << qPrintable(SimExecutablePath()); }
    // OpenPort, ClosePort and hComm() act on one port outside the fixture, so it must be closed
    // after every test or the next test's open would meet a port still held.
    void TearDown() override { ClosePort(); }

    // Baud is turned into a list index with BaudIndexOf; the defaults, 115200 with stop-bit index
    // 1 and parity index 0, are what every test but the settings table opens with.
    TLineSettings Line(std::uint32_t baud = 115200, int stopBitIndex = 1, int parityIndex = 0) const
    {
        TLineSettings line;
        line.PortText = sim_.PortPath();
        line.BaudIndex = BaudIndexOf(baud);
        line.StopBitIndex = stopBitIndex;
        line.ParityIndex = parityIndex;
        return line;
    }

    bool Open(const TLineSettings& line)
    {
        // Cleared first so a status left by an earlier open cannot pass as this one's.
        status_.clear();
        return OpenPort(line, [this](const QString& text) { status_ = text; });
    }

    // Declared before sim_ on purpose: members are built in declaration order, so the log path
    // exists when sim_ is constructed with it.
    QString rxLog_ = TempFilePath("rx.bin");
    TSimProcess sim_ {{"--mute", "--rx-log", rxLog_}};
    QString status_;
};

struct TSettingsCase {
    std::uint32_t baud;
    int stopBitIndex;
    int parityIndex;
    // The termios speed constant that cfgetospeed should report, e.g. B9600 for 9600.
    speed_t expectedSpeed;
    bool expectTwoStopBits;
};

void PrintTo(const TSettingsCase& c, std::ostream* os)
{
    *os << c.baud << " baud, stop bit index " << c.stopBitIndex << ", parity index " << c.parityIndex;
}

class LineSettingsOnSim : public SerialLineOnSim, public ::testing::WithParamInterface<TSettingsCase> {};

TEST_P(LineSettingsOnSim, AppliesTheChosenSettings)
{
    const TSettingsCase& c = GetParam();
    ASSERT_TRUE(Open(Line(c.baud, c.stopBitIndex, c.parityIndex)));
    EXPECT_EQ(status_, StatusSerialOpened);
    termios tio {};
    // Reads the line settings back from the open port's handle, so the test checks what the
    // terminal actually got, not what was asked.
    ASSERT_EQ(tcgetattr(hComm().handle(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), c.expectedSpeed);
    // Every case must give 8 data bits and no parity, whatever the indices.
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.expectTwoStopBits);
    EXPECT_EQ(tio.c_cflag & PARENB, 0u);
}

// Stop-bit index 1 gives one stop bit, 0 gives two, and -1 also gives two; parity index -1, like
// 0, leaves parity off.
INSTANTIATE_TEST_SUITE_P(Table, LineSettingsOnSim,
                         ::testing::Values(TSettingsCase {115200, 1, 0, B115200, false},
                                           TSettingsCase {9600, 0, 0, B9600, true},
                                           TSettingsCase {300, -1, 0, B300, true},
                                           TSettingsCase {2400, 1, -1, B2400, false}));

// Parity index 2 asks for even parity, which the pseudo-terminal refuses.
TEST_F(SerialLineOnSim, SettingsThePortRefusesShowTheErrorNumberAndLeaveItClosed)
{
    // A Linux pseudo-terminal refuses even parity.
    EXPECT_FALSE(Open(Line(9600, 0, 2)));
    EXPECT_FALSE(status_.isEmpty());
    // The anchored pattern requires the status to be only the error number, with no other text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+$")).match(status_).hasMatch()) << qPrintable(status_);
    EXPECT_FALSE(hComm().isOpen());
    // A later open with the default settings succeeds, so the failed one left nothing held.
    EXPECT_TRUE(Open(Line()));
}

TEST_F(SerialLineOnSim, OpenFailures)
{
    TLineSettings noBaud = Line();
    noBaud.BaudIndex = -1;
    TLineSettings missing = Line();
    missing.PortText = sim_.PortPath() + QStringLiteral("-missing");
    // Neither an unknown baud index nor a path that does not exist may leave the port open, and
    // both give the same status.
    for (const TLineSettings& line : {noBaud, missing}) {
        EXPECT_FALSE(Open(line)) << qPrintable(line.PortText);
        EXPECT_EQ(status_, StatusOpenFailed);
        EXPECT_FALSE(hComm().isOpen());
    }
}

TEST_F(SerialLineOnSim, OpenWhileOpenKeepsThePort)
{
    ASSERT_TRUE(Open(Line()));
    // A second open while one is open fails without closing the first.
    EXPECT_FALSE(Open(Line()));
    EXPECT_EQ(status_, StatusOpenFailed);
    EXPECT_TRUE(hComm().isOpen());
}

TEST_F(SerialLineOnSim, ReopensAfterClose)
{
    // Three rounds show that each close fully releases the port for the next open.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(Open(Line())) << round;
        ClosePort();
        EXPECT_FALSE(hComm().isOpen());
    }
}

TEST_F(SerialLineOnSim, SecondOpenerIsRefused)
{
    ASSERT_TRUE(Open(Line()));
    QSerialPort other(sim_.PortPath());
    // Our open holds the port exclusively, so another opener on the same path is refused; the next
    // test checks the reverse.
    EXPECT_FALSE(other.open(QIODevice::ReadWrite));
}

TEST_F(SerialLineOnSim, PortHeldByAnotherProgramIsNotOpened)
{
    QSerialPort other(sim_.PortPath());
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    EXPECT_FALSE(Open(Line()));
    EXPECT_EQ(status_, StatusOpenFailed);
    EXPECT_FALSE(hComm().isOpen());
}

struct TWireCase {
    const char* name;
    // Runs with the port the test already opened; expected is the exact byte sequence the sim must
    // receive.
    std::function<void()> send;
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

// Builds the expected frame: the fixed prefix AA 04 B8 02, the record bytes, one checksum byte,
// then BB. The checksum is the low eight bits of the sum of every byte before it, prefix included;
// for the Close frame AA 02 06 00 that is 170+2+6+0 = 178 = 0xB2, the byte before its BB.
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

TEST_P(RequestBytesOnSim, GoOutExactly)
{
    ASSERT_TRUE(Open(Line()));
    GetParam().send();
    const QByteArray expected = GetParam().expected;
    const QByteArray received = WaitForFileSize(rxLog_, expected.size());
    // Hex with spaces makes a failure message show which byte differs.
    EXPECT_EQ(received.toHex(' '), expected.toHex(' '));
    // Nothing more follows.
    EXPECT_EQ(WaitForFileSize(rxLog_, expected.size() + 1, 100).size(), expected.size());
}

// A switch command always goes out as exactly six bytes: "AB" is padded with zero bytes to 41 42
// 00 00 00 00, "1234567" is cut to "123456", é goes out as the Latin-1 byte E9, and an empty text
// gives six zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, RequestBytesOnSim,
    ::testing::Values(
        TWireCase {"Close", [] { SendCloseRequest(); }, QByteArray::fromHex("AA020600B2BB")},
        TWireCase {"GetParams", [] { SendGetParams(); }, QByteArray::fromHex("AA030600B3BB")},
        TWireCase {"GetInfo", [] { SendGetInfo(); }, QByteArray::fromHex("AA070600B7BB")},
        TWireCase {"SetParams", [] { SendSetParams(RecordWithFrameBytesInside()); },
                   ExpectedSetFrame(RecordWithFrameBytesInside())},
        TWireCase {"SwitchDefault", [] { SendSwitchCommand(QStringLiteral("++++++")); }, QByteArray("++++++")},
        TWireCase {"SwitchShortIsZeroPadded", [] { SendSwitchCommand(QStringLiteral("AB")); },
                   QByteArray::fromHex("414200000000")},
        TWireCase {"SwitchLongIsCut", [] { SendSwitchCommand(QStringLiteral("1234567")); }, QByteArray("123456")},
        TWireCase {"SwitchLatin1", [] { SendSwitchCommand(QStringLiteral("\u00e9+")); },
                   QByteArray::fromHex("E92B00000000")},
        TWireCase {"SwitchEmpty", [] { SendSwitchCommand(QString()); }, QByteArray(6, '\0')}),
    [](const ::testing::TestParamInfo<TWireCase>& info) { return std::string(info.param.name); });

} // namespace
