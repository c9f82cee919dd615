#pragma once

// The one list of the fields of the parameter record and the device
// information block. Each row says everything about one field: where its
// bytes sit, how they are read, which window control shows it and under which
// caption, its factory value, its place in the window's show, build and
// Default orders, the list rule that follows it, and the check made when the
// technician leaves its control. The record layout, the window binding, the
// factory record, the Default steps and the orders are all read from here.
//
// Adding a field of an existing kind takes its row below (its offset right
// after the field before it, its places last in each order it joins) and its
// control, under the row's object name, in the window's form (ui/TForm1.ui),
// with a label holding the row's caption left of it in the same row (a list
// gets its items from the row); nothing else in the program. The window finds each
// field's control once, by that name, and binds, tracks, marks, compares,
// checks, filters and defaults it as its row says.

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>

constexpr std::size_t kParamRecordSize = 690;
constexpr std::size_t kDeviceInfoSize = 100;
constexpr int kPatternMaxBytes = 24;

// Domain name of the default center, used for the first center and for the
// remote-management server alike.
inline constexpr char kDefaultCenterHostName[] = "dtucenter.example.com";

enum class TFieldBlock { ParamRecord, DeviceInfo };

enum class TFieldKind {
    Number,        // unsigned little-endian integer of 1, 2 or 4 bytes; decimal text in the window
    ListByText,    // unsigned number chosen from a list of its decimal texts
    Selector,      // one byte: position of the chosen item of a list; no selection builds as 255
    FlagOne,       // one byte: a check box ticked exactly when it is 1
    FlagNotZero,   // one byte: a check box ticked whenever it is not 0
    Address,       // IPv4 as a 4-byte unsigned number, first octet most significant
    Text,          // single-byte characters, zero-filled, no terminator when full
    PatternCount,  // one byte: how many of the following pattern bytes count; the flag right
                   // before it enables the pattern; the window's hex memo is bound here
    PatternBytes,  // 24 bytes of a pattern; its count byte sits right before it
    Reserved,      // bytes the system neither reads nor writes
};

// The item texts of a window list, in list order.
class TItemList {
public:
    constexpr TItemList() = default;
    template <std::size_t N>
    constexpr TItemList(const char* const (&texts)[N], const char* meaning = nullptr)
        : texts_(texts), count_(N), meaning_(meaning)
    {
    }

    constexpr std::size_t size() const { return count_; }
    constexpr bool empty() const { return count_ == 0; }
    constexpr const char* operator[](std::size_t i) const { return texts_[i]; }
    const char* at(std::size_t i) const
    {
        if (i >= count_)
            throw std::out_of_range("no such list item");
        return texts_[i];
    }
    constexpr const char* const* begin() const { return texts_; }
    constexpr const char* const* end() const { return texts_ + count_; }
    // What the items' words mean where the same words mean otherwise in
    // another list; the window looks their translation up with it.
    constexpr const char* Meaning() const { return meaning_; }

private:
    const char* const* texts_ = nullptr;
    std::size_t count_ = 0;
    const char* meaning_ = nullptr;
};

// The value the Default button and a fresh unit give a field.
struct TFactoryValue {
    bool given;           // false: the field has no factory value of its own (device_id, ...)
    std::uint32_t number; // numbers, list values, flags, pattern counts, addresses (host order)
    const char* text;     // text fields; nullptr otherwise
    bool isText;          // text is set: told apart without comparing a pointer in the checks below
};

constexpr TFactoryValue FactoryNumber(std::uint32_t number) { return {true, number, nullptr, false}; }
// Takes a character array, never a null pointer.
template <std::size_t N>
constexpr TFactoryValue FactoryText(const char (&text)[N]) { return {true, 0, text, true}; }
constexpr TFactoryValue kNoFactoryValue{false, 0, nullptr, false};

// A field's place (1, 2, ...) in each of the window's orders; 0 where it is
// not in that order.
struct TFieldPlaces {
    int show;      // ShowParamRecord: the order controls are filled
    int build;     // BuildParamRecord: the first unreadable field ends the build
    int defaults;  // the Default button's steps
};

// The list rule the window runs itself right after a list field has been
// shown or set to its default (setting a list from the program runs no change
// handler). The protocol's limits on a built record are the build rules'
// (params/BuildRules.h).
enum class TListRule { None, WorkMode, Protocol };

// The characters typing may put into a field's control (params/KeyFilters.h).
enum class TKeyFilter {
    None,        // every key passes
    Digits,      // ports, intervals, lengths, positions
    Address,     // IPv4 address fields
    PhoneNumber, // SMS number and SIM PIN
    HexPattern,  // heartbeat patterns
};

// The check made when the focus leaves a field's control.
enum class TCheckKind {
    Number,        // strict integer, refused inside any of the refused ranges
    ExactLength,   // text of exactly `length` characters
    Address,       // the address test
    SecondaryDns,  // the address test plus the primary-"0.0.0.0" rule
};

struct TRefusedRange {
    std::int64_t low;   // inclusive
    std::int64_t high;  // inclusive
};

struct TExitRule {
    TCheckKind kind;
    TRefusedRange refused[2];  // Number: the first refusedCount ranges
    int refusedCount;
    int length;                // ExactLength
};

namespace field_facts {

constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

// The exit rules, each named beside it after the first control it checks:
// the fields that share a rule are checked alike.
inline constexpr TExitRule kPort{TCheckKind::Number, {{65536, kIntMax}}, 1, 0};                          // ed_port1
inline constexpr TExitRule kPacketLength{TCheckKind::Number, {{0, 0}, {1025, kIntMax}}, 2, 0};            // ed_packet_length
inline constexpr TExitRule kPacketInterval{TCheckKind::Number, {{kIntMin, 99}, {1001, kIntMax}}, 2, 0};   // ed_delay
inline constexpr TExitRule kIdleInterval{TCheckKind::Number, {{kIntMin, 4}, {65536, kIntMax}}, 2, 0};     // ed_idletime
inline constexpr TExitRule kStartInterval{TCheckKind::Number, {{1, 9}}, 1, 0};                            // edAuto_cnt_interval
inline constexpr TExitRule kInsertPosition{TCheckKind::Number, {{33, kIntMax}}, 1, 0};                    // ed_insert_pos
inline constexpr TExitRule kSwitchCommand{TCheckKind::ExactLength, {}, 0, 6};                             // edConf
inline constexpr TExitRule kAddress{TCheckKind::Address, {}, 0, 0};                                       // ed_ip1
inline constexpr TExitRule kPrimaryDns{TCheckKind::Address, {}, 0, 0};                                    // edprimaryDNS
inline constexpr TExitRule kSecondaryDns{TCheckKind::SecondaryDns, {}, 0, 0};                             // edSecondaryDNS

// The line speeds, fastest first: the unit's serial data port (baud_rate)
// and the PC's serial line (the serial panel, the command line's --baud)
// take the same ones. The one table of them.
// kestro.ini keeps the serial panel's speed as a position in this list.
inline constexpr const char* kBaudItems[] = {"115200", "57600", "38400", "19200", "9600",
                                             "4800",   "2400",  "1200",  "600",   "300"};
// The items of the window's lists, which are filled from here. Words the
// window translates are marked for its form's catalogue; numbers, names and
// "AT" stay as they are.
inline constexpr const char* kDataBitItems[] = {"8"};
inline constexpr const char* kStopBitItems[] = {"1", "2"};
inline constexpr const char* kParityItems[] = {QT_TRANSLATE_NOOP("TForm1Design", "NONE"),
                                               QT_TRANSLATE_NOOP("TForm1Design", "ODD"),
                                               QT_TRANSLATE_NOOP("TForm1Design", "EVEN")};
// The debug level's NONE is no debug output, not the parity's "no parity".
inline constexpr struct {
    const char* source;
    const char* comment;
} kNoDebug = QT_TRANSLATE_NOOP3("TForm1Design", "NONE", "debug level");
inline constexpr const char* kDebugItems[] = {kNoDebug.source,
                                              QT_TRANSLATE_NOOP("TForm1Design", "STATUS"),
                                              QT_TRANSLATE_NOOP("TForm1Design", "DEBUG"), "AT"};
inline constexpr const char* kConnectItems[] = {"TCP", "UDP"};
// The protocol's NONE is no protocol, not the parity's "no parity".
inline constexpr struct {
    const char* source;
    const char* comment;
} kNoProtocol = QT_TRANSLATE_NOOP3("TForm1Design", "NONE", "protocol");
inline constexpr const char* kProtocolItems[] = {kNoProtocol.source, "QWIX", "ZK-LYN"};
inline constexpr const char kOnlineMode[] = QT_TRANSLATE_NOOP("TForm1Design", "ONLINE");
inline constexpr const char kWakeupMode[] = QT_TRANSLATE_NOOP("TForm1Design", "WAKEUP");
inline constexpr const char kOnlySmsMode[] = QT_TRANSLATE_NOOP("TForm1Design", "ONLY SMS");
inline constexpr const char* kWorkModeItems[] = {kOnlineMode, kWakeupMode, kOnlySmsMode};

// The position of an item in its list, for rules that act on the item chosen.
template <std::size_t N>
constexpr int ItemPosition(const char* const (&items)[N], std::string_view item)
{
    for (std::size_t i = 0; i < N; ++i)
        if (std::string_view(items[i]) == item)
            return static_cast<int>(i);
    throw std::invalid_argument("no such item");
}

// The items the window's list rules act on.
inline constexpr int kNoProtocolItem = ItemPosition(kProtocolItems, kNoProtocol.source);
inline constexpr int kOnlineItem = ItemPosition(kWorkModeItems, kOnlineMode);
inline constexpr int kWakeupItem = ItemPosition(kWorkModeItems, kWakeupMode);
inline constexpr int kOnlySmsItem = ItemPosition(kWorkModeItems, kOnlySmsMode);

}  // namespace field_facts

struct TFieldInfo {
    const char* name;
    TFieldBlock block;
    int offset;
    int width;
    TFieldKind kind;
    TItemList items;          // ListByText, Selector
    const char* control;      // object name of the window control; nullptr when not shown
    const char* label;        // the caption a technician reads beside the control
    TFactoryValue factory;
    TFieldPlaces places;
    TListRule rule;
    const TExitRule* check;   // nullptr: leaving the field checks nothing
    TKeyFilter keys;          // what typing may put into the control
    int typing;               // how many characters typing (or pasting) may put into the
                              // control; 0 for a list, a check box or no control
};

namespace field_list {

using namespace field_facts;
using K = TFieldKind;
constexpr TFieldBlock kRecord = TFieldBlock::ParamRecord;
constexpr TFieldBlock kInfo = TFieldBlock::DeviceInfo;
constexpr TFieldPlaces kNoPlaces{0, 0, 0};
constexpr TListRule kNoRule = TListRule::None;
constexpr TKeyFilter kNoKeyFilter = TKeyFilter::None;

// clang-format off
inline constexpr TFieldInfo kFields[] = {
    // name, block, offset, width, kind, items, control, label, factory value, {show, build, defaults}, rule, exit check, key filter, typing limit
    {"baud_rate", kRecord, 0, 4, K::ListByText, kBaudItems, "cb_baudrate", "Baud rate", FactoryNumber(115200), {2, 1, 1}, kNoRule, nullptr, kNoKeyFilter, 0},
    {"data_bits", kRecord, 4, 1, K::ListByText, kDataBitItems, "cb_databit", "Data bit", FactoryNumber(8), {3, 2, 2}, kNoRule, nullptr, kNoKeyFilter, 0},
    {"stop_bits", kRecord, 5, 1, K::ListByText, kStopBitItems, "cb_stopbit", "Stop bit", FactoryNumber(1), {4, 3, 3}, kNoRule, nullptr, kNoKeyFilter, 0},
    {"parity", kRecord, 6, 1, K::Selector, kParityItems, "cb_paritybit", "Parity bit", FactoryNumber(0), {5, 4, 4}, kNoRule, nullptr, kNoKeyFilter, 0},
    {"command_mode", kRecord, 7, 1, K::FlagNotZero, {}, "cb_serial_ptcl", "Command mode", FactoryNumber(0), {6, 5, 5}, kNoRule, nullptr, kNoKeyFilter, 0},
    {"max_packet_len", kRecord, 8, 2, K::Number, {}, "ed_packet_length", "Max package length", FactoryNumber(1024), {7, 6, 6}, kNoRule, &kPacketLength, TKeyFilter::Digits, 4},
    {"packet_interval", kRecord, 10, 2, K::Number, {}, "ed_delay", "Min interval between two package's", FactoryNumber(300), {8, 7, 7}, kNoRule, &kPacketInterval, TKeyFilter::Digits, 4},
    {"debug_level", kRecord, 12, 1, K::Selector, TItemList(kDebugItems, kNoDebug.comment), "cb_report", "Debug level", FactoryNumber(2), {9, 8, 8}, kNoRule, nullptr, kNoKeyFilter, 0},
    {"apn", kRecord, 13, 64, K::Text, {}, "ed_apn", "APN", FactoryText("cmnet"), {10, 9, 9}, kNoRule, nullptr, kNoKeyFilter, 63},
    {"ppp_user", kRecord, 77, 64, K::Text, {}, "ed_pppname", "User name", FactoryText(""), {11, 10, 10}, kNoRule, nullptr, kNoKeyFilter, 63},
    {"ppp_password", kRecord, 141, 64, K::Text, {}, "ed_pw", "User pwd", FactoryText(""), {12, 11, 11}, kNoRule, nullptr, kNoKeyFilter, 63},
    {"dns1", kRecord, 205, 4, K::Address, {}, "edprimaryDNS", "Main DNS", FactoryNumber(0), {13, 12, 12}, kNoRule, &kPrimaryDns, TKeyFilter::Address, 15},
    {"dns2", kRecord, 209, 4, K::Address, {}, "edSecondaryDNS", "Second  DNS", FactoryNumber(0), {14, 13, 13}, kNoRule, &kSecondaryDns, TKeyFilter::Address, 15},
    {"ping_ip", kRecord, 213, 4, K::Address, {}, "edPingIP", "IP address", FactoryNumber(0), {15, 14, 14}, kNoRule, nullptr, kNoKeyFilter, 15},
    {"ping_host", kRecord, 217, 64, K::Text, {}, "edPinghost", "Domain name", FactoryText(""), {16, 16, 15}, kNoRule, nullptr, kNoKeyFilter, 63},
    {"ping_interval", kRecord, 281, 1, K::Number, {}, "edPingIvl", "Interval", FactoryNumber(0), {17, 15, 16}, kNoRule, nullptr, TKeyFilter::Digits, 3},
    {"center1_ip", kRecord, 282, 4, K::Address, {}, "ed_ip1", "First center IP", FactoryNumber(0), {18, 17, 17}, kNoRule, &kAddress, TKeyFilter::Address, 15},
    {"center1_host", kRecord, 286, 64, K::Text, {}, "ed_hostname1", "Domain name", FactoryText(kDefaultCenterHostName), {20, 19, 19}, kNoRule, nullptr, kNoKeyFilter, 63},
    {"center1_port", kRecord, 350, 2, K::Number, {}, "ed_port1", "Port", FactoryNumber(51001), {19, 18, 18}, kNoRule, &kPort, TKeyFilter::Digits, 5},
    {"center1_type", kRecord, 352, 1, K::Selector, kConnectItems, "cb_connecttype1", "Connection type", FactoryNumber(1), {21, 20, 20}, kNoRule, nullptr, kNoKeyFilter, 0},
    {"center2_ip", kRecord, 353, 4, K::Address, {}, "ed_ip2", "Second center IP", FactoryNumber(0), {22, 21, 21}, kNoRule, &kAddress, TKeyFilter::Address, 15},
    {"center2_host", kRecord, 357, 64, K::Text, {}, "ed_hostname2", "Domain name", FactoryText(""), {24, 23, 23}, kNoRule, nullptr, kNoKeyFilter, 63},
    {"center2_port", kRecord, 421, 2, K::Number, {}, "ed_port2", "Port", FactoryNumber(40002), {23, 22, 22}, kNoRule, &kPort, TKeyFilter::Digits, 5},
    {"center2_type", kRecord, 423, 1, K::Selector, kConnectItems, "cb_connecttype2", "Connection type", FactoryNumber(0), {25, 24, 24}, kNoRule, nullptr, kNoKeyFilter, 0},
    {"center3_ip", kRecord, 424, 4, K::Address, {}, "ed_ip3", "Third center IP", FactoryNumber(0), {26, 25, 25}, kNoRule, &kAddress, TKeyFilter::Address, 15},
    {"center3_host", kRecord, 428, 64, K::Text, {}, "ed_hostname3", "Domain name", FactoryText(""), {28, 27, 27}, kNoRule, nullptr, kNoKeyFilter, 63},
    {"center3_port", kRecord, 492, 2, K::Number, {}, "ed_port3", "Port", FactoryNumber(40003), {27, 26, 26}, kNoRule, &kPort, TKeyFilter::Digits, 5},
    {"center3_type", kRecord, 494, 1, K::Selector, kConnectItems, "cb_connecttype3", "Connection type", FactoryNumber(0), {29, 28, 28}, kNoRule, nullptr, kNoKeyFilter, 0},
    {"heart_interval", kRecord, 495, 2, K::Number, {}, "ed_heart", "Interval", FactoryNumber(30), {30, 29, 29}, kNoRule, &kPort, TKeyFilter::Digits, 5},
    {"device_id", kRecord, 497, 16, K::Text, {}, "ed_dtuid", "Device ID", kNoFactoryValue, {31, 30, 0}, kNoRule, nullptr, kNoKeyFilter, 15},
    {"protocol", kRecord, 513, 1, K::Selector, TItemList(kProtocolItems, kNoProtocol.comment), "cbPtcl_select", "Protocal select", FactoryNumber(0), {32, 31, 30}, TListRule::Protocol, nullptr, kNoKeyFilter, 0},
    {"id_insert_enable", kRecord, 514, 1, K::FlagOne, {}, "cb_insert_enable", "Enable", FactoryNumber(0), {33, 32, 31}, kNoRule, nullptr, kNoKeyFilter, 0},
    {"id_insert_pos", kRecord, 515, 1, K::Number, {}, "ed_insert_pos", "position", FactoryNumber(0), {34, 33, 32}, kNoRule, &kInsertPosition, TKeyFilter::Digits, 2},
    {"heart_enable", kRecord, 516, 1, K::FlagOne, {}, "ck_enable_heart", "Enable", FactoryNumber(0), {35, 34, 33}, kNoRule, nullptr, kNoKeyFilter, 0},
    {"heart_len", kRecord, 517, 1, K::PatternCount, {}, "m_heart", "Custom heartbeat package", FactoryNumber(0), {36, 35, 34}, kNoRule, nullptr, TKeyFilter::HexPattern, 48},
    {"heart_data", kRecord, 518, 24, K::PatternBytes, {}, nullptr, nullptr, kNoFactoryValue, kNoPlaces, kNoRule, nullptr, kNoKeyFilter, 0},
    {"heart_ack_enable", kRecord, 542, 1, K::FlagOne, {}, "ck_enable_heart_ack", "Enable", FactoryNumber(0), {37, 36, 35}, kNoRule, nullptr, kNoKeyFilter, 0},
    {"heart_ack_len", kRecord, 543, 1, K::PatternCount, {}, "m_heart_ack", "Custom ack of hearbeat package", FactoryNumber(0), {38, 37, 36}, kNoRule, nullptr, TKeyFilter::HexPattern, 48},
    {"heart_ack_data", kRecord, 544, 24, K::PatternBytes, {}, nullptr, nullptr, kNoFactoryValue, kNoPlaces, kNoRule, nullptr, kNoKeyFilter, 0},
    // Shown first, so that its rule, which ticks the SMS box for "ONLY SMS",
    // runs before the record's own sms_retransmit is shown.
    {"work_mode", kRecord, 568, 1, K::Selector, kWorkModeItems, "cb_workmode", "Mode select", FactoryNumber(0), {1, 38, 37}, TListRule::WorkMode, nullptr, kNoKeyFilter, 0},
    {"idle_interval", kRecord, 569, 2, K::Number, {}, "ed_idletime", "Idle interval", FactoryNumber(300), {39, 39, 38}, kNoRule, &kIdleInterval, TKeyFilter::Digits, 5},
    {"reconnect_interval", kRecord, 571, 2, K::Number, {}, "ed_reconnecttime", "Reconnect interval", FactoryNumber(300), {40, 40, 39}, kNoRule, &kIdleInterval, TKeyFilter::Digits, 5},
    {"drop_wakeup_data", kRecord, 573, 1, K::FlagOne, {}, "ckbDropWakedata", "Abandon wakeup data pack", FactoryNumber(0), {41, 41, 40}, kNoRule, nullptr, kNoKeyFilter, 0},
    {"sms_number", kRecord, 574, 32, K::Text, {}, "ed_phone", "SMS number", FactoryText(""), {42, 42, 41}, kNoRule, nullptr, TKeyFilter::PhoneNumber, 31},
    {"sms_retransmit", kRecord, 606, 1, K::FlagNotZero, {}, "ck_enable_recv_sms", "Allow to retransmit the SMS", FactoryNumber(0), {43, 43, 42}, kNoRule, nullptr, kNoKeyFilter, 0},
    {"switch_command", kRecord, 607, 6, K::Text, {}, "edConf", "Switch command", FactoryText("++++++"), {44, 44, 43}, kNoRule, &kSwitchCommand, kNoKeyFilter, 6},
    {"remote_start_interval", kRecord, 613, 2, K::Number, {}, "edAuto_cnt_interval", "Start interval", FactoryNumber(1440), {45, 45, 44}, kNoRule, &kStartInterval, TKeyFilter::Digits, 5},
    {"remote_ip", kRecord, 615, 4, K::Address, {}, "edMasterIP", "Remote IP", FactoryNumber(0), {46, 46, 45}, kNoRule, &kAddress, TKeyFilter::Address, 15},
    {"remote_host", kRecord, 619, 64, K::Text, {}, "edMasterHostName", "Remote domain name", FactoryText(kDefaultCenterHostName), {48, 48, 47}, kNoRule, nullptr, kNoKeyFilter, 63},
    {"remote_port", kRecord, 683, 2, K::Number, {}, "edMasterPort", "Remote port", FactoryNumber(51010), {47, 47, 46}, kNoRule, &kPort, TKeyFilter::Digits, 5},
    {"sim_pin", kRecord, 685, 5, K::Text, {}, "edPincode", "SIM PIN", FactoryText(""), {49, 49, 48}, kNoRule, nullptr, TKeyFilter::PhoneNumber, 4},

    // The Version page shows four of these, disabled; nothing is built from it.
    {"product_type", kInfo, 0, 4, K::Text, {}, "edProductType", "Product type", kNoFactoryValue, kNoPlaces, kNoRule, nullptr, kNoKeyFilter, 63},
    {"product_model", kInfo, 4, 12, K::Text, {}, "edProductModel", "Product model", kNoFactoryValue, kNoPlaces, kNoRule, nullptr, kNoKeyFilter, 63},
    {"serial_type", kInfo, 16, 4, K::Text, {}, "edSerialType", "Serial type", kNoFactoryValue, kNoPlaces, kNoRule, nullptr, kNoKeyFilter, 63},
    {"sale_channel", kInfo, 20, 3, K::Text, {}, nullptr, nullptr, kNoFactoryValue, kNoPlaces, kNoRule, nullptr, kNoKeyFilter, 0},
    {"customer_no", kInfo, 23, 10, K::Text, {}, nullptr, nullptr, kNoFactoryValue, kNoPlaces, kNoRule, nullptr, kNoKeyFilter, 0},
    {"sn", kInfo, 33, 16, K::Text, {}, "edsn", "SN", kNoFactoryValue, kNoPlaces, kNoRule, nullptr, kNoKeyFilter, 63},
    {"reserved", kInfo, 49, 51, K::Reserved, {}, nullptr, nullptr, kNoFactoryValue, kNoPlaces, kNoRule, nullptr, kNoKeyFilter, 0},
};
// clang-format on

// Each block's fields follow one another without gaps and fill it exactly.
constexpr bool IsPacked(TFieldBlock block, std::size_t size)
{
    std::size_t next = 0;
    for (const TFieldInfo& field : kFields) {
        if (field.block != block)
            continue;
        if (field.offset < 0 || field.width <= 0 || static_cast<std::size_t>(field.offset) != next)
            return false;
        next += static_cast<std::size_t>(field.width);
    }
    return next == size;
}

// An order's places run 1, 2, ... n, each taken once, by fields with a control.
constexpr bool IsOrder(int TFieldPlaces::*place)
{
    int count = 0;
    for (const TFieldInfo& field : kFields) {
        if (field.places.*place != 0) {
            if (!field.control)
                return false;
            ++count;
        }
    }
    for (int wanted = 1; wanted <= count; ++wanted) {
        int found = 0;
        for (const TFieldInfo& field : kFields)
            found += field.places.*place == wanted ? 1 : 0;
        if (found != 1)
            return false;
    }
    return true;
}

// The Default button only unticks boxes and empties patterns, and gives
// every field in its order a value.
constexpr bool DefaultsFitTheirSteps()
{
    for (const TFieldInfo& field : kFields) {
        if ((field.places.defaults != 0) != field.factory.given)
            return false;
        const bool mustBeZero = field.kind == K::FlagOne || field.kind == K::FlagNotZero
                                || field.kind == K::PatternCount;
        if (field.factory.given && mustBeZero && field.factory.number != 0)
            return false;
        if (field.factory.given && (field.kind == K::Text) != field.factory.isText)
            return false;
    }
    return true;
}

// Every edit and memo takes typing up to a limit, and a typed text fits its
// record field (a typed pattern, two characters a byte, fits 24 bytes).
constexpr bool TypingLimitsFit()
{
    for (const TFieldInfo& field : kFields) {
        const bool typed = field.control != nullptr
                           && (field.kind == K::Number || field.kind == K::Text || field.kind == K::Address
                               || field.kind == K::PatternCount);
        if (typed != (field.typing > 0))
            return false;
        if (field.block == kRecord && field.kind == K::Text && field.typing > field.width)
            return false;
        if (field.kind == K::PatternCount && field.typing > 2 * kPatternMaxBytes)
            return false;
    }
    return true;
}

static_assert(IsPacked(kRecord, kParamRecordSize));
static_assert(IsPacked(kInfo, kDeviceInfoSize));
static_assert(IsOrder(&TFieldPlaces::show));
static_assert(IsOrder(&TFieldPlaces::build));
static_assert(IsOrder(&TFieldPlaces::defaults));
static_assert(DefaultsFitTheirSteps());
static_assert(TypingLimitsFit());

}  // namespace field_list
