// The build rules every record follows that the window builds: the QWIX
// limits, disabled patterns all zero, nothing behind a text or a pattern.

#include "params/BuildRules.h"
#include "params/FactoryDefaults.h"
#include "params/RecordDiff.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// "name: a -> b; ..." for the fields that differ, bytes included.
std::string Differences(const TParamRecord& a, const TParamRecord& b)
{
    // Whole byte images are compared first. If they differ but DiffLines names no field, "bytes
    // differ" is returned, so unequal records never give the empty string that a passing test
    // expects.
    if (RecordToBytes(a) == RecordToBytes(b))
        return std::string();
    const QString lines = DiffLines(a, b, true).join(QStringLiteral("; "));
    return lines.isEmpty() ? std::string("bytes differ") : lines.toStdString();
}

// A failed ASSERT here returns only from this helper, but the fatal failure still marks the
// running test as failed.
void Set(TParamRecord& record, const char* field, std::uint32_t value)
{
    ASSERT_TRUE(SetUnsigned(record, Field(field), value));
}

// given edits the factory record into the input. expected edits a copy of that input into what
// ApplyBuildRules must produce, so an expected that does nothing means the rules must leave the
// input alone.
struct TRuleCase {
    const char* name;
    std::function<void(TParamRecord&)> given;
    std::function<void(TParamRecord&)> expected;   // applied to the given record
};

void PrintTo(const TRuleCase& c, std::ostream* os) { *os << c.name; }

// Sets protocol and max_packet_len with all three centers at type 0, the TCP setting these cases
// start from; Udp moves all three centers to type 1.
void TcpAnd(TParamRecord& r, std::uint32_t protocol, std::uint32_t packetLen)
{
    Set(r, "protocol", protocol);
    Set(r, "max_packet_len", packetLen);
    for (const char* type : {"center1_type", "center2_type", "center3_type"})
        Set(r, type, 0);
}

void Udp(TParamRecord& r)
{
    for (const char* type : {"center1_type", "center2_type", "center3_type"})
        Set(r, type, 1);
}

// Only protocol 1 changes the centers: all three become UDP and max_packet_len is capped at 992,
// so 1024 becomes 992 while 992 and 100 stay; protocols 0, 2 and 7 keep TCP and 1024. A pattern
// whose enable flag is not exactly 1 is zeroed, and an enabled one keeps only as many bytes as its
// length field says (24 given, heart_len 2, so 2 kept). A text keeps nothing after its first zero
// byte, while a 16-byte text with no zero stays whole.
const TRuleCase kRuleCases[] = {
    {"QwixStoresUdpAnd992", [](TParamRecord& r) { TcpAnd(r, 1, 1024); },
     [](TParamRecord& r) { Udp(r); Set(r, "max_packet_len", 992); }},
    {"QwixKeepsAShorterPackage", [](TParamRecord& r) { TcpAnd(r, 1, 992); }, [](TParamRecord& r) { Udp(r); }},
    {"QwixKeepsAPackageBelow992", [](TParamRecord& r) { TcpAnd(r, 1, 100); }, [](TParamRecord& r) { Udp(r); }},
    {"NoneKeepsTcpAnd1024", [](TParamRecord& r) { TcpAnd(r, 0, 1024); }, [](TParamRecord&) {}},
    {"ZkLynKeepsTcpAnd1024", [](TParamRecord& r) { TcpAnd(r, 2, 1024); }, [](TParamRecord&) {}},
    {"AProtocolBeyondTheListKeepsTcp", [](TParamRecord& r) { TcpAnd(r, 7, 1024); }, [](TParamRecord&) {}},
    {"ADisabledPatternIsStoredAllZero",
     [](TParamRecord& r) {
         Set(r, "heart_enable", 0);
         ASSERT_TRUE(SetPattern(r, Field("heart_data"), QByteArray("\x01\x02\x03", 3)));
     },
     [](TParamRecord& r) { ASSERT_TRUE(SetPattern(r, Field("heart_data"), QByteArray())); }},
    {"AFlagOtherThanOneDisablesThePattern",
     [](TParamRecord& r) {
         Set(r, "heart_ack_enable", 2);
         ASSERT_TRUE(SetPattern(r, Field("heart_ack_data"), QByteArray("\x01", 1)));
     },
     [](TParamRecord& r) { ASSERT_TRUE(SetPattern(r, Field("heart_ack_data"), QByteArray())); }},
    {"AnEnabledPatternKeepsItsBytesAndDropsWhatIsBehindItsCount",
     [](TParamRecord& r) {
         Set(r, "heart_enable", 1);
         ASSERT_TRUE(SetPattern(r, Field("heart_data"), QByteArray(24, '\x5A')));
         Set(r, "heart_len", 2);
     },
     [](TParamRecord& r) { ASSERT_TRUE(SetPattern(r, Field("heart_data"), QByteArray(2, '\x5A'))); }},
    {"ATextLosesWhatIsBehindItsEnd",
     [](TParamRecord& r) {
         ASSERT_TRUE(SetText(r, Field("apn"), QByteArray("cmnet\0junk", 10)));
     },
     [](TParamRecord& r) { ASSERT_TRUE(SetText(r, Field("apn"), QByteArray("cmnet"))); }},
    {"AFullTextStaysWhole",
     [](TParamRecord& r) { ASSERT_TRUE(SetText(r, Field("device_id"), QByteArray(16, 'D'))); },
     [](TParamRecord&) {}},
};

class BuildRules : public ::testing::TestWithParam<TRuleCase> {};

} // namespace

// expected and built both start from the same given record, so any byte the rules touch beyond
// what expected sets shows up in the difference text.
TEST_P(BuildRules, GiveTheRecordTheWindowBuilds)
{
    TParamRecord given = FactoryDefaultRecord();
    GetParam().given(given);
    TParamRecord expected = given;
    GetParam().expected(expected);
    TParamRecord built = given;
    ApplyBuildRules(built);
    EXPECT_EQ(Differences(expected, built), "");
    // Applying them again changes nothing.
    TParamRecord again = built;
    ApplyBuildRules(again);
    EXPECT_EQ(Differences(built, again), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildRules, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<TRuleCase>& info) { return std::string(info.param.name); });

// The factory record must already satisfy every rule, so building it alters no byte.
TEST(BuildRulesOnTheFactoryRecord, ChangeNothing)
{
    TParamRecord record = FactoryDefaultRecord();
    ApplyBuildRules(record);
    EXPECT_EQ(Differences(FactoryDefaultRecord(), record), "");
}
