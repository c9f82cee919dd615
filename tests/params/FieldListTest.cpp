// The tables the field list gives, each against a copy typed in from the
// documented window binding, so a wrong place or control in a row shows here.
#include "params/FieldChecks.h"
#include "params/ParamRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// One row of the documented binding: the record field's name, the window control that edits it and
// the kind of value the control handles. Rows are compared by string, so a renamed field or
// control fails here.
struct BindingRow {
    const char* field;
    const char* control;
    TFieldKind kind;
};

// The 49 parameter-record fields the window shows, in the order ShownFields must give them, since
// ExpectBinding compares index by index. heart_data and heart_ack_data have no row; the controls
// m_heart and m_heart_ack sit on the count fields. FlagNotZero and FlagOne differ in what reads as
// on, as FieldTextTest shows with a stored 2.
const BindingRow kRecordBinding[] = {
    {"baud_rate", "cb_baudrate", TFieldKind::ListByText},
    {"data_bits", "cb_databit", TFieldKind::ListByText},
    {"stop_bits", "cb_stopbit", TFieldKind::ListByText},
    {"parity", "cb_paritybit", TFieldKind::Selector},
    {"command_mode", "cb_serial_ptcl", TFieldKind::FlagNotZero},
    {"max_packet_len", "ed_packet_length", TFieldKind::Number},
    {"packet_interval", "ed_delay", TFieldKind::Number},
    {"debug_level", "cb_report", TFieldKind::Selector},
    {"apn", "ed_apn", TFieldKind::Text},
    {"ppp_user", "ed_pppname", TFieldKind::Text},
    {"ppp_password", "ed_pw", TFieldKind::Text},
    {"dns1", "edprimaryDNS", TFieldKind::Address},
    {"dns2", "edSecondaryDNS", TFieldKind::Address},
    {"ping_ip", "edPingIP", TFieldKind::Address},
    {"ping_host", "edPinghost", TFieldKind::Text},
    {"ping_interval", "edPingIvl", TFieldKind::Number},
    {"center1_ip", "ed_ip1", TFieldKind::Address},
    {"center1_host", "ed_hostname1", TFieldKind::Text},
    {"center1_port", "ed_port1", TFieldKind::Number},
    {"center1_type", "cb_connecttype1", TFieldKind::Selector},
    {"center2_ip", "ed_ip2", TFieldKind::Address},
    {"center2_host", "ed_hostname2", TFieldKind::Text},
    {"center2_port", "ed_port2", TFieldKind::Number},
    {"center2_type", "cb_connecttype2", TFieldKind::Selector},
    {"center3_ip", "ed_ip3", TFieldKind::Address},
    {"center3_host", "ed_hostname3", TFieldKind::Text},
    {"center3_port", "ed_port3", TFieldKind::Number},
    {"center3_type", "cb_connecttype3", TFieldKind::Selector},
    {"heart_interval", "ed_heart", TFieldKind::Number},
    {"device_id", "ed_dtuid", TFieldKind::Text},
    {"protocol", "cbPtcl_select", TFieldKind::Selector},
    {"id_insert_enable", "cb_insert_enable", TFieldKind::FlagOne},
    {"id_insert_pos", "ed_insert_pos", TFieldKind::Number},
    {"heart_enable", "ck_enable_heart", TFieldKind::FlagOne},
    {"heart_len", "m_heart", TFieldKind::PatternCount},
    {"heart_ack_enable", "ck_enable_heart_ack", TFieldKind::FlagOne},
    {"heart_ack_len", "m_heart_ack", TFieldKind::PatternCount},
    {"work_mode", "cb_workmode", TFieldKind::Selector},
    {"idle_interval", "ed_idletime", TFieldKind::Number},
    {"reconnect_interval", "ed_reconnecttime", TFieldKind::Number},
    {"drop_wakeup_data", "ckbDropWakedata", TFieldKind::FlagOne},
    {"sms_number", "ed_phone", TFieldKind::Text},
    {"sms_retransmit", "ck_enable_recv_sms", TFieldKind::FlagNotZero},
    {"switch_command", "edConf", TFieldKind::Text},
    {"remote_start_interval", "edAuto_cnt_interval", TFieldKind::Number},
    {"remote_ip", "edMasterIP", TFieldKind::Address},
    {"remote_host", "edMasterHostName", TFieldKind::Text},
    {"remote_port", "edMasterPort", TFieldKind::Number},
    {"sim_pin", "edPincode", TFieldKind::Text},
};

// The device information block's four shown fields, all plain text, checked as a list of their
// own.
const BindingRow kDeviceInfoBinding[] = {
    {"product_type", "edProductType", TFieldKind::Text},
    {"product_model", "edProductModel", TFieldKind::Text},
    {"serial_type", "edSerialType", TFieldKind::Text},
    {"sn", "edsn", TFieldKind::Text},
};

// An order as names; a rule that runs right after a field is written behind
// it as "+work-mode rule" or "+protocol rule"; the build rules follow the
// whole build.
const std::vector<std::string> kShowOrder = {
    "work_mode", "+work-mode rule",
    "baud_rate", "data_bits", "stop_bits", "parity", "command_mode",
    "max_packet_len", "packet_interval", "debug_level", "apn", "ppp_user", "ppp_password",
    "dns1", "dns2", "ping_ip", "ping_host", "ping_interval",
    "center1_ip", "center1_port", "center1_host", "center1_type",
    "center2_ip", "center2_port", "center2_host", "center2_type",
    "center3_ip", "center3_port", "center3_host", "center3_type",
    "heart_interval", "device_id",
    "protocol", "+protocol rule",
    "id_insert_enable", "id_insert_pos",
    "heart_enable", "heart_len", "heart_ack_enable", "heart_ack_len",
    "idle_interval", "reconnect_interval", "drop_wakeup_data", "sms_number", "sms_retransmit",
    "switch_command", "remote_start_interval", "remote_ip", "remote_port", "remote_host", "sim_pin",
};

// The order fields are written in when a record is built: there is no list rule between fields,
// and one marker for the build rules comes after the last field. It differs from kShowOrder in
// places: work_mode comes after the pattern fields instead of first, and ping_interval precedes
// ping_host.
const std::vector<std::string> kBuildOrder = {
    "baud_rate", "data_bits", "stop_bits", "parity", "command_mode", "max_packet_len", "packet_interval",
    "debug_level", "apn", "ppp_user", "ppp_password", "dns1", "dns2", "ping_ip", "ping_interval", "ping_host",
    "center1_ip", "center1_port", "center1_host", "center1_type",
    "center2_ip", "center2_port", "center2_host", "center2_type",
    "center3_ip", "center3_port", "center3_host", "center3_type",
    "heart_interval", "device_id",
    "protocol",
    "id_insert_enable", "id_insert_pos",
    "heart_enable", "heart_len", "heart_ack_enable", "heart_ack_len",
    "work_mode", "idle_interval", "reconnect_interval", "drop_wakeup_data", "sms_number", "sms_retransmit",
    "switch_command", "remote_start_interval", "remote_ip", "remote_port", "remote_host", "sim_pin",
    "+build rules",
};

// Flattens FieldsInOrder into names, adding a marker after each field with a list rule when
// showing and one build marker at the end. A whole order, rules included, then compares in one
// EXPECT_EQ, and a rule moved to another field shows as a moved marker.
std::vector<std::string> Derived(TFieldOrder order)
{
    std::vector<std::string> names;
    for (const TFieldInfo* field : FieldsInOrder(order)) {
        names.push_back(field->name);
        // Building runs no list rule.
        if (order == TFieldOrder::Build)
            continue;
        if (field->rule == TListRule::WorkMode)
            names.push_back("+work-mode rule");
        else if (field->rule == TListRule::Protocol)
            names.push_back("+protocol rule");
    }
    if (order == TFieldOrder::Build)
        names.push_back("+build rules");
    return names;
}

// Checks one block's shown fields against a binding table; N is the table's length, taken from the
// array type.
template <std::size_t N>
void ExpectBinding(const BindingRow (&rows)[N], TFieldBlock block)
{
    const std::vector<const TFieldInfo*> shown = ShownFields(block);
    // ASSERT rather than EXPECT: with a size mismatch the loop below would index past the end of
    // shown.
    ASSERT_EQ(shown.size(), N);
    for (std::size_t i = 0; i < N; ++i) {
        SCOPED_TRACE(rows[i].field);
        EXPECT_STREQ(shown[i]->name, rows[i].field);
        EXPECT_STREQ(shown[i]->control, rows[i].control);
        EXPECT_EQ(shown[i]->kind, rows[i].kind);
        // The lookup by control must give back the very entry the list holds, compared by pointer.
        // Two entries sharing a control, or a control mapped to the wrong field, fail here.
        EXPECT_EQ(FieldOfControl(QLatin1String(rows[i].control)), shown[i]);
    }
}

} // namespace

TEST(FieldList, EveryShownFieldHasItsControlAndKind)
{
    ExpectBinding(kRecordBinding, TFieldBlock::ParamRecord);
    ExpectBinding(kDeviceInfoBinding, TFieldBlock::DeviceInfo);
    // A control bound to no record field yields nullptr, not some other entry.
    EXPECT_EQ(FieldOfControl(QStringLiteral("cb_com")), nullptr);
}

TEST(FieldList, ShowAndBuildOrdersWithTheirRules)
{
    EXPECT_EQ(Derived(TFieldOrder::Show), kShowOrder);
    EXPECT_EQ(Derived(TFieldOrder::Build), kBuildOrder);
}

namespace {

// The controls each window handler serves, as documented: the fields that
// share a key filter or an exit rule share its handler.
struct HandlerGroup {
    // Used only as the trace label that names the group in a failure.
    const char* handler;
    // Listed as documented and compared after sorting, so their order here does not matter.
    std::vector<std::string> controls;
};

// Collects the controls of every field the predicate takes, skipping fields with no control. The
// result is sorted so a group compares by content alone.
std::vector<std::string> ControlsWhere(const std::function<bool(const TFieldInfo&)>& takes)
{
    std::vector<std::string> controls;
    for (const TFieldInfo& field : AllFields()) {
        if (field.control && takes(field))
            controls.push_back(field.control);
    }
    std::sort(controls.begin(), controls.end());
    return controls;
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(FieldList, KeyFiltersSitOnTheControlsOfTheirHandlers)
{
    // Each key filter with the handler that serves it; a filter's controls must be exactly the
    // ones that handler serves.
    const std::pair<TKeyFilter, HandlerGroup> groups[] = {
        {TKeyFilter::Digits, {"ed_packet_lengthKeyPress", {"ed_packet_length", "ed_delay", "edPingIvl", "ed_heart",
                                                           "ed_port1", "ed_port2", "ed_port3", "ed_insert_pos",
                                                           "ed_idletime", "ed_reconnecttime", "edAuto_cnt_interval",
                                                           "edMasterPort"}}},
        {TKeyFilter::Address, {"ed_ip1KeyPress", {"edprimaryDNS", "edSecondaryDNS", "ed_ip1", "ed_ip2", "ed_ip3",
                                                  "edMasterIP"}}},
        {TKeyFilter::PhoneNumber, {"ed_phoneKeyPress", {"ed_phone", "edPincode"}}},
        {TKeyFilter::HexPattern, {"m_heartKeyPress", {"m_heart", "m_heart_ack"}}},
    };
    for (const auto& [filter, group] : groups) {
        SCOPED_TRACE(group.handler);
        // The filter is copied into the lambda by an init-capture because a structured binding
        // cannot be captured directly before C++20.
        EXPECT_EQ(ControlsWhere([filter = filter](const TFieldInfo& f) { return f.keys == filter; }),
                  Sorted(group.controls));
    }
    // 22 is 12 + 6 + 2 + 2, the sizes of the four groups, so a filter set on any control outside
    // these groups also fails.
    EXPECT_EQ(ControlsWhere([](const TFieldInfo& f) { return f.keys != TKeyFilter::None; }).size(), 22u);
}

TEST(FieldList, ExitRulesSitOnTheControlsOfTheirHandlers)
{
    // Exit rules are compared by pointer: a rule shared by a group is one TExitRule object, and
    // controls with equal but separate rules count as different groups.
    const std::vector<HandlerGroup> groups = {
        {"ed_port1Exit", {"ed_port1", "ed_port2", "ed_port3", "edMasterPort", "ed_heart"}},
        {"ed_packet_lengthExit", {"ed_packet_length"}},
        {"ed_delayExit", {"ed_delay"}},
        {"ed_idletimeExit", {"ed_idletime", "ed_reconnecttime"}},
        {"edAuto_cnt_intervalExit", {"edAuto_cnt_interval"}},
        {"ed_insert_posExit", {"ed_insert_pos"}},
        {"edConfExit", {"edConf"}},
        {"ed_ip1Exit", {"ed_ip1", "ed_ip2", "ed_ip3", "edMasterIP"}},
        {"edprimaryDNSExit", {"edprimaryDNS"}},
        {"edSecondaryDNSExit", {"edSecondaryDNS"}},
    };
    std::size_t checked = 0;
    for (const HandlerGroup& group : groups) {
        SCOPED_TRACE(group.handler);
        // The group's rule is read from its first control; every control carrying that same
        // pointer must then be exactly the group.
        const TExitRule* rule = FieldOfControl(QLatin1String(group.controls.front().c_str()))->check;
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(ControlsWhere([rule](const TFieldInfo& f) { return f.check == rule; }), Sorted(group.controls));
        checked += group.controls.size();
    }
    // The group sizes add up to 18. If more controls carry a rule than the groups name, some rule
    // sits on a control no handler lists.
    EXPECT_EQ(ControlsWhere([](const TFieldInfo& f) { return f.check != nullptr; }).size(), checked);
}

// The fields with an exit check, in AllFields order because derived is not sorted. They are the
// same 18 as the controls in the handler groups above, named by field instead of by control.
TEST(FieldList, ExitChecksSitOnTheirFields)
{
    const std::vector<std::string> checked = {
        "max_packet_len", "packet_interval", "dns1", "dns2", "center1_ip", "center1_port",
        "center2_ip", "center2_port", "center3_ip", "center3_port", "heart_interval", "id_insert_pos",
        "idle_interval", "reconnect_interval", "switch_command", "remote_start_interval", "remote_ip",
        "remote_port",
    };
    std::vector<std::string> derived;
    for (const TFieldInfo& field : AllFields())
        if (field.check)
            derived.push_back(field.name);
    EXPECT_EQ(derived, checked);
}

TEST(FieldList, PatternFieldsSitSideBySide)
{
    for (const char* count : {"heart_len", "heart_ack_len"}) {
        SCOPED_TRACE(count);
        const TFieldInfo& field = Field(count);
        // Going from a count field to its bytes field and back must return the same object,
        // compared by address.
        EXPECT_EQ(&PatternCountField(PatternBytesField(field)), &field);
        // The enable flag sits in the byte just before the count.
        EXPECT_EQ(PatternEnableField(field).offset, field.offset - 1);
    }
    EXPECT_STREQ(PatternBytesField(Field("heart_len")).name, "heart_data");
    EXPECT_STREQ(PatternEnableField(Field("heart_ack_len")).name, "heart_ack_enable");
    // A field that is not part of a pattern throws std::invalid_argument instead of returning some
    // other field.
    EXPECT_THROW(PatternBytesField(Field("apn")), std::invalid_argument);
}
