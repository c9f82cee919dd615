/*
 * Tests how field text is checked before it goes into a record. CheckFieldText gives a result that
 * converts to true on a pass or carries a TCheckRefusal reason, and the table cases run through a
 * small wrapper that folds both into one optional. The lower-level readers are also tested on
 * their own: StrToIntStrict for signed decimals, ParseInetAddr for socket-library address text
 * with AddressToText as its inverse, and FitsField for whether a value fits a byte width.
 */
#include "params/FieldChecks.h"
#include "params/ParamRecord.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// What a check gives, as a case states it: nothing for a pass.
using TOutcome = std::optional<TCheckRefusal>;
constexpr TOutcome Pass = std::nullopt;
constexpr TOutcome Refused = TCheckRefusal::Refused;
constexpr TOutcome NotANumber = TCheckRefusal::NotANumber;

// primaryDns defaults to empty, which the DNS cases show places no constraint on dns2 through the
// primary.
TOutcome Check(const char* field, const char* text, const char* primaryDns = "")
{
    const TCheckResult result =
        CheckFieldText(Field(field), QString::fromLatin1(text), QString::fromLatin1(primaryDns));
    return result ? Pass : TOutcome(result.Reason());
}

struct CheckCase {
    const char* field;
    const char* text;
    TOutcome expected;
};

// Text that is not a whole 32-bit decimal, such as an empty string, a trailing space, hex or
// 2147483648, gives NotANumber; a number that reads but lies out of range gives Refused. The
// ranges shown: ports and heart_interval stop at 65535, idle and reconnect run from 5 to 65535,
// max_packet_len from 1 to 1024, packet_interval from 100 to 1000, remote_start_interval is 0 or
// at least 10, id_insert_pos goes up to 32, and switch_command has exactly six characters.
const CheckCase kNumberCases[] = {
    {"center1_port", "0", Pass},         {"center1_port", "65535", Pass},
    {"center1_port", "65536", Refused},  {"center2_port", "65536", Refused},
    {"center3_port", "65536", Refused},  {"remote_port", "65535", Pass},
    {"remote_port", "65536", Refused},   {"heart_interval", "65536", Refused},
    {"center1_port", "-1", Pass},        {"center1_port", "", NotANumber},
    {"center1_port", "4a", NotANumber},  {"center1_port", " 80", Pass},
    {"center1_port", "80 ", NotANumber}, {"center1_port", "0x50", NotANumber},
    {"max_packet_len", "0", Refused},    {"max_packet_len", "1", Pass},
    {"max_packet_len", "1024", Pass},    {"max_packet_len", "1025", Refused},
    {"max_packet_len", "-5", Pass},      {"packet_interval", "99", Refused},
    {"packet_interval", "100", Pass},    {"packet_interval", "1000", Pass},
    {"packet_interval", "1001", Refused}, {"packet_interval", "-100", Refused},
    {"idle_interval", "4", Refused},     {"idle_interval", "5", Pass},
    {"idle_interval", "65535", Pass},    {"idle_interval", "65536", Refused},
    {"reconnect_interval", "4", Refused}, {"reconnect_interval", "65536", Refused},
    {"remote_start_interval", "0", Pass}, {"remote_start_interval", "1", Refused},
    {"remote_start_interval", "9", Refused}, {"remote_start_interval", "10", Pass},
    {"remote_start_interval", "99999", Pass}, {"remote_start_interval", "-3", Pass},
    {"id_insert_pos", "24", Pass},       {"id_insert_pos", "25", Pass},
    {"id_insert_pos", "32", Pass},       {"id_insert_pos", "33", Refused},
    {"id_insert_pos", "-1", Pass},       {"heart_interval", "2147483648", NotANumber},
    {"switch_command", "+++++", Refused}, {"switch_command", "++++++", Pass},
    {"switch_command", "AbCd12", Pass},  {"switch_command", "+++++++", Refused},
    {"switch_command", "", Refused},     {"ping_interval", "999", Pass},
    {"ping_ip", "anything", Pass},       {"apn", "", Pass},
};

const CheckCase kAddressCases[] = {
    {"center1_ip", "0.0.0.0", Pass},          {"center1_ip", "192.168.1.1", Pass},
    {"center1_ip", "", Refused},              {"center1_ip", "255.255.255.255", Refused},
    {"center1_ip", "256.1.1.1", Refused},     {"center1_ip", "1.2.3.4.5", Refused},
    {"center2_ip", "010.0.0.1", Pass},        {"center3_ip", "1.2", Pass},
    {"remote_ip", "1", Pass},                 {"remote_ip", "0x7f.1", Pass},
    {"dns1", "", Refused},                    {"dns1", "8.8.8.8", Pass},
    {"dns1", "255.255.255.255", Refused},     {"remote_ip", "1.2.3.", Refused},
};

} // namespace

TEST(FieldChecks, ExitCheckTable)
{
    for (const CheckCase& c : kNumberCases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
        EXPECT_EQ(Check(c.field, c.text), c.expected);
    }
    for (const CheckCase& c : kAddressCases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
        EXPECT_EQ(Check(c.field, c.text), c.expected);
    }
}

TEST(FieldChecks, EveryCheckNamesARecordField)
{
    for (const TFieldInfo& field : AllFields()) {
        SCOPED_TRACE(field.name);
        if (field.check) {
            EXPECT_EQ(field.block, TFieldBlock::ParamRecord);
        }
    }
}

TEST(FieldChecks, SecondaryDnsComparesTextsWithThePrimary)
{
    struct DnsCase {
        const char* primary;
        const char* secondary;
        TOutcome expected;
    };
    const DnsCase cases[] = {
        {"0.0.0.0", "0.0.0.0", Pass},        {"0.0.0.0", "8.8.4.4", Refused},
        {"0.0.0.0", "0.0.0.00", Refused},    {"0.0.0.00", "8.8.4.4", Pass},
        {"8.8.8.8", "8.8.4.4", Pass},        {"8.8.8.8", "0.0.0.0", Pass},
        {"", "8.8.4.4", Pass},               {"8.8.8.8", "", Refused},
        {"8.8.8.8", "255.255.255.255", Refused}, {"8.8.8.8", "1.2.3.4.5", Refused},
    };
    for (const DnsCase& c : cases) {
        SCOPED_TRACE(std::string(c.primary) + " / " + c.secondary);
        EXPECT_EQ(Check("dns2", c.secondary, c.primary), c.expected);
    }
}

TEST(StrToIntStrict, ReadsWholeSigned32BitDecimals)
{
    struct IntCase {
        const char* text;
        std::optional<std::int32_t> expected;
    };
    // Leading spaces and one sign are allowed, followed by decimal digits up to the end. Trailing
    // spaces, a second sign, a space after the sign, hex and fractions all fail, and values past
    // the int32 range give nullopt instead of wrapping.
    const IntCase cases[] = {
        {"0", 0},
        {"65535", 65535},
        {"  42", 42},
        {"+7", 7},
        {"-7", -7},
        {" -0012", -12},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"1 ", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {"$10", std::nullopt},
        {"1.0", std::nullopt},
        {"- 1", std::nullopt},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(StrToIntStrict(QString::fromLatin1(c.text)), c.expected);
    }
    EXPECT_EQ(StrToIntStrict(QString::fromUtf8("\xD9\xA3")), std::nullopt); // Arabic-Indic three
}

TEST(ParseInetAddr, ReadsTheFormsOfTheSocketsLibrary)
{
    struct AddrCase {
        const char* text;
        std::optional<std::uint32_t> expected;
    };
    // One to four parts are read, each in decimal, in octal with a leading 0, or in hex with 0x,
    // and the last part fills all remaining bytes: "1.2.3" is 1<<24 | 2<<16 | 3 = 0x01020003, and
    // in "1.16777215" the last part takes 24 bits. Text after the address is ignored only when
    // whitespace starts it, leading space fails, "08" is not valid octal, and "0x" with no digits
    // fails.
    const AddrCase cases[] = {
        {"0.0.0.0", 0u},
        {"192.168.1.10", 0xC0A8010Au},
        {"10.12.133.134", 0x0A0C8586u},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"010.0.0.1", 0x08000001u},
        {"0x7f.0.0.1", 0x7F000001u},
        {"0X7F.0.0.0Xa", 0x7F00000Au},
        {"1.2", 0x01000002u},
        {"1.2.3", 0x01020003u},
        {"1", 1u},
        {"0xffffffff", 0xFFFFFFFFu},
        {"4294967295", 0xFFFFFFFFu},
        {"127.1", 0x7F000001u},
        {"1.65535", 0x0100FFFFu},
        {"1.2.65535", 0x0102FFFFu},
        {"1.16777215", 0x01FFFFFFu},
        {"1.2.3.4 trailing", 0x01020304u},
        {"1.2.3.4\t", 0x01020304u},
        {"0", 0u},
        {"00", 0u},
        {"0x", std::nullopt},
        {"", std::nullopt},
        {" 1.2.3.4", std::nullopt},
        {"1.2.3.4x", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"256.1.1.1", std::nullopt},
        {"1.256.1.1", std::nullopt},
        {"1.2.3.256", std::nullopt},
        {"1.2.65536", std::nullopt},
        {"1.16777216", std::nullopt},
        {"4294967296", std::nullopt},
        {"08.0.0.1", std::nullopt},
        {"1..2", std::nullopt},
        {".1.2.3", std::nullopt},
        {"1.2.3.", std::nullopt},
        {"-1.2.3.4", std::nullopt},
        {"a.b.c.d", std::nullopt},
    };
    for (const AddrCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(ParseInetAddr(QString::fromLatin1(c.text)), c.expected);
    }
    EXPECT_EQ(ParseInetAddr(QString::fromUtf8("1.2.3.\xC3\xA9")), std::nullopt);
}

TEST(ParseInetAddr, DottedTextReadsBackToTheSameAddress)
{
    const std::uint32_t addresses[] = {0u, 0x0A0C8586u, 0xC0A8010Au, 0xFFFFFFFEu, 0x7F000001u};
    for (std::uint32_t address : addresses)
        EXPECT_EQ(ParseInetAddr(AddressToText(address)), address);
    EXPECT_EQ(AddressToText(0x0A0C8586u), QStringLiteral("10.12.133.134"));
}

TEST(FitsField, ValueMustLieInsideTheFieldsWidth)
{
    struct FitCase {
        std::int64_t value;
        int width;
        bool fits;
    };
    // For widths 1, 2 and 4, a value fits when it is at least 0 and below 256 to the power of the
    // width; widths 0 and 5 fit nothing, not even 0.
    const FitCase cases[] = {
        {0, 1, true},      {255, 1, true},          {256, 1, false},        {300, 1, false},
        {-1, 1, false},    {65535, 2, true},        {65536, 2, false},      {70000, 2, false},
        {-1, 2, false},    {0xFFFFFFFFll, 4, true}, {0x100000000ll, 4, false}, {-1, 4, false},
        {0, 0, false},     {0, 5, false},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.width));
        EXPECT_EQ(FitsField(c.value, c.width), c.fits);
    }
}
