#include "link/SerialLine.h"

#include <gtest/gtest.h>

namespace {

struct TPortNameCase {
    const char* text;
    const char* device;
};

void PrintTo(const TPortNameCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class PortDeviceNameTest : public testing::TestWithParam<TPortNameCase> {};

TEST_P(PortDeviceNameTest, MapsTheFirstFourPortsAndKeepsAnyOtherText)
{
    EXPECT_EQ(PortDeviceName(QString::fromLatin1(GetParam().text)),
              QString::fromLatin1(GetParam().device));
}

#ifdef Q_OS_WIN
INSTANTIATE_TEST_SUITE_P(Cases, PortDeviceNameTest,
                         testing::Values(TPortNameCase{"com1", "COM1"}, TPortNameCase{"COM4", "COM4"},
                                         TPortNameCase{"Com2", "COM2"}, TPortNameCase{"com5", "com5"},
                                         TPortNameCase{"COM12", "COM12"}));
#else
INSTANTIATE_TEST_SUITE_P(Cases, PortDeviceNameTest,
                         testing::Values(TPortNameCase{"com1", "/dev/ttyS0"},
                                         TPortNameCase{"COM4", "/dev/ttyS3"},
                                         TPortNameCase{"Com2", "/dev/ttyS1"},
                                         TPortNameCase{"com5", "com5"},
                                         TPortNameCase{"com1 ", "com1 "},
                                         TPortNameCase{"/dev/ttyUSB0", "/dev/ttyUSB0"},
                                         TPortNameCase{"/dev/pts/7", "/dev/pts/7"}));
#endif

TEST(BaudRates, ListAndIndexAgree)
{
    ASSERT_EQ(BaudRateTexts().size(), 10);
    EXPECT_EQ(BaudRateTexts().front(), "115200");
    EXPECT_EQ(BaudRateTexts().back(), "300");
    EXPECT_EQ(BaudIndexOf(9600), 4);
    EXPECT_EQ(BaudIndexOf(300), 9);
    EXPECT_EQ(BaudIndexOf(14400), -1);
}

// Without an open port every operation is harmless: nothing waiting, reads
// give nothing, writes go nowhere.
TEST(ClosedPort, TakesWritesAndGivesNothing)
{
    ClosePort();
    const std::uint8_t frame[] = {0xAA, 0x03, 0x06, 0x00, 0xB3, 0xBB};
    WritePort(frame, sizeof frame);
    SendSwitchCommand(QStringLiteral("++++++"));
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(RxBytesWaiting(), 0);
    EXPECT_EQ(ReadPort(buffer, sizeof buffer), 0);
    DiscardWaitingBytes();
}

TEST(OpenPortRefusals, NoBaudRateOrMissingPortLeavesNothingOpen)
{
    TLineSettings noBaud;
    noBaud.PortText = QStringLiteral("/dev/kestro-no-such-port");
    TLineSettings missing = noBaud;
    missing.BaudIndex = 0;
    for (const TLineSettings& line : {noBaud, missing}) {
        QString status;
        EXPECT_FALSE(OpenPort(line, [&status](const QString& text) { status = text; }));
        EXPECT_EQ(status, StatusOpenFailed);
    }
}

} // namespace
