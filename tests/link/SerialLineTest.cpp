#include "link/Exchanges.h"
#include "link/Link.h"
#include "platform/System.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct TPortNameCase {
    const char* text;
    int numbered;   // the system's numbered port it names; -1: the text itself
};

void PrintTo(const TPortNameCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class PortDeviceNameTest : public testing::TestWithParam<TPortNameCase> {};

TEST_P(PortDeviceNameTest, MapsTheFirstFourPortsAndKeepsAnyOtherText)
{
    const QString text = QString::fromLatin1(GetParam().text);
    EXPECT_EQ(PortDeviceName(text), GetParam().numbered < 0 ? text : NumberedPortDevice(GetParam().numbered));
}

// The first four names give the system's numbered ports (their device names
// are checked with the platform layer); any other text stays as it is.
INSTANTIATE_TEST_SUITE_P(Cases, PortDeviceNameTest,
                         testing::Values(TPortNameCase{"com1", 0}, TPortNameCase{"COM4", 3},
                                         TPortNameCase{"Com2", 1}, TPortNameCase{"com5", -1},
                                         TPortNameCase{"com1 ", -1}, TPortNameCase{"COM12", -1},
                                         TPortNameCase{"/dev/ttyUSB0", -1}, TPortNameCase{"/dev/pts/7", -1}));

TEST(BaudRates, ListAndIndexAgree)
{
    const std::vector<std::uint32_t>& rates = BaudRates();
    ASSERT_EQ(rates.size(), 10u);
    EXPECT_EQ(rates.front(), 115200u);
    EXPECT_EQ(rates.back(), 300u);
    EXPECT_EQ(rates[4], 9600u);
    EXPECT_EQ(rates[9], 300u);
    EXPECT_EQ(std::count(rates.begin(), rates.end(), 14400u), 0);
}

// Without an open port every operation is harmless: nothing waiting, reads
// give nothing, writes go nowhere.
TEST(ClosedPort, TakesWritesAndGivesNothing)
{
    TLink link;
    link.Close();
    const std::uint8_t frame[] = {0xAA, 0x03, 0x06, 0x00, 0xB3, 0xBB};
    link.Write(frame, sizeof frame);
    SendSwitchCommand(link, QStringLiteral("++++++"));
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(link.BytesWaiting(), 0);
    EXPECT_EQ(link.Read(buffer, sizeof buffer), 0);
    link.DiscardWaiting();
}

TEST(OpenPortRefusals, NoBaudRateOrMissingPortLeavesNothingOpen)
{
    TLineSettings noBaud;
    noBaud.PortText = QStringLiteral("/dev/kestro-no-such-port");
    TLineSettings missing = noBaud;
    missing.Baud = BaudRates()[0];
    TLink link;
    for (const TLineSettings& line : {noBaud, missing}) {
        QString status;
        EXPECT_FALSE(OpenPort(link, line, [&status](const QString& text) { status = text; }));
        EXPECT_EQ(status, StatusOpenFailed);
    }
    EXPECT_EQ(ReasonOf(link.Open(noBaud)).Kind, TReasonKind::OpenFailed);
    EXPECT_EQ(ReasonOf(link.Open(missing)).Kind, TReasonKind::NoSuchPort);
}

} // namespace
