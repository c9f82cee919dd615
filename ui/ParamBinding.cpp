#include "ParamBinding.h"

#include "ConvertError.h"
#include "TEdit.h"
#include "TMemo.h"

#include "params/FieldChecks.h"
#include "params/FieldText.h"
#include "params/HexText.h"
#include "params/InetAddr.h"
#include "params/Latin1Text.h"
#include "params/ParamRecord.h"

#include <QCheckBox>
#include <QComboBox>

#include <stdexcept>
#include <string>

namespace {

// What happens right after a field has been shown or built.
enum class Then {
    Nothing,
    WorkModeRule,  // show: the work-mode rule
    ProtocolRule,  // show: the protocol rule
    QwixLimits,    // build: the protocol's limits on the centers and the package length
};

struct Step {
    const char* field;  // the control table's field name
    Then then = Then::Nothing;
};

// The work mode goes first so that its rule, which ticks the SMS box for
// "ONLY SMS", runs before the record's own sms_retransmit is shown.
const std::vector<Step> kShowOrder = {
    {"work_mode", Then::WorkModeRule},
    {"baud_rate"}, {"data_bits"}, {"stop_bits"}, {"parity"}, {"command_mode"},
    {"max_packet_len"}, {"packet_interval"}, {"debug_level"},
    {"apn"}, {"ppp_user"}, {"ppp_password"},
    {"dns1"}, {"dns2"}, {"ping_ip"}, {"ping_host"}, {"ping_interval"},
    {"center1_ip"}, {"center1_port"}, {"center1_host"}, {"center1_type"},
    {"center2_ip"}, {"center2_port"}, {"center2_host"}, {"center2_type"},
    {"center3_ip"}, {"center3_port"}, {"center3_host"}, {"center3_type"},
    {"heart_interval"}, {"device_id"},
    {"protocol", Then::ProtocolRule},
    {"id_insert_enable"}, {"id_insert_pos"},
    {"heart_enable"}, {"heart_len"}, {"heart_ack_enable"}, {"heart_ack_len"},
    {"idle_interval"}, {"reconnect_interval"}, {"drop_wakeup_data"}, {"sms_number"}, {"sms_retransmit"},
    {"switch_command"}, {"remote_start_interval"}, {"remote_ip"}, {"remote_port"}, {"remote_host"},
    {"sim_pin"},
};

// The first field that cannot be read ends the build, so this order decides
// which field a technician is sent to.
const std::vector<Step> kBuildOrder = {
    {"baud_rate"}, {"data_bits"}, {"stop_bits"}, {"parity"}, {"command_mode"},
    {"max_packet_len"}, {"packet_interval"}, {"debug_level"},
    {"apn"}, {"ppp_user"}, {"ppp_password"},
    {"dns1"}, {"dns2"}, {"ping_ip"}, {"ping_interval"}, {"ping_host"},
    {"center1_ip"}, {"center1_port"}, {"center1_host"}, {"center1_type"},
    {"center2_ip"}, {"center2_port"}, {"center2_host"}, {"center2_type"},
    {"center3_ip"}, {"center3_port"}, {"center3_host"}, {"center3_type"},
    {"heart_interval"}, {"device_id"},
    {"protocol", Then::QwixLimits},
    {"id_insert_enable"}, {"id_insert_pos"},
    {"heart_enable"}, {"heart_len"}, {"heart_ack_enable"}, {"heart_ack_len"},
    {"work_mode"}, {"idle_interval"}, {"reconnect_interval"}, {"drop_wakeup_data"}, {"sms_number"},
    {"sms_retransmit"},
    {"switch_command"}, {"remote_start_interval"}, {"remote_ip"}, {"remote_port"}, {"remote_host"},
    {"sim_pin"},
};

// A pattern is bound through its count field; its bytes follow the count and
// its enable box decides whether the memo is read at all.
struct PatternFields {
    const char* count;
    const char* bytes;
    const char* enable;
};

const PatternFields kPatterns[] = {
    {"heart_len", "heart_data", "heart_enable"},
    {"heart_ack_len", "heart_ack_data", "heart_ack_enable"},
};

const PatternFields& PatternOf(const ControlBinding& binding)
{
    for (const PatternFields& pattern : kPatterns)
        if (std::string(pattern.count) == binding.field)
            return pattern;
    throw std::invalid_argument(std::string("not a pattern binding: ") + binding.field);
}

const ControlBinding& Binding(const char* field)
{
    const ControlBinding* binding = BindingForField(QLatin1String(field));
    if (!binding)
        throw std::invalid_argument(std::string("no control bound to: ") + field);
    return *binding;
}

// "QWIX" speaks UDP only and takes packages of at most 992 bytes.
constexpr std::uint32_t kQwixProtocol = 1;
constexpr std::uint32_t kUdp = 1;
constexpr std::uint32_t kQwixMaxPacketLen = 992;
const char* const kCenterTypes[] = {"center1_type", "center2_type", "center3_type"};

// What a list with no selection builds as, when the record keeps a position.
constexpr std::uint32_t kNoSelection = 255;

void ApplyQwixLimits(TParamRecord& record)
{
    if (GetUnsigned(record, Field("protocol")) != kQwixProtocol)
        return;
    for (const char* type : kCenterTypes)
        SetUnsigned(record, Field(type), kUdp);
    const TFieldInfo& packetLen = Field("max_packet_len");
    if (GetUnsigned(record, packetLen) > kQwixMaxPacketLen)
        SetUnsigned(record, packetLen, kQwixMaxPacketLen);
}

bool StoreNumber(TParamRecord& record, const TFieldInfo& field, const QString& text)
{
    const int value = StrToInt(text);
    if (!FitsField(value, field.width))
        return false;
    SetUnsigned(record, field, static_cast<std::uint32_t>(value));
    return true;
}

} // namespace

ParamBinding::ParamBinding(QWidget& window) : window_(window) {}

template <class T>
T* ParamBinding::Control(const ControlBinding& binding) const
{
    T* control = window_.findChild<T*>(QLatin1String(binding.control));
    if (!control)
        throw std::invalid_argument(std::string("window has no such control: ") + binding.control);
    return control;
}

void ParamBinding::Show(const TParamRecord& record, const BindingRules& rules) const
{
    for (const Step& step : kShowOrder) {
        ShowField(Binding(step.field), record);
        if (step.then == Then::WorkModeRule)
            rules.workMode();
        else if (step.then == Then::ProtocolRule)
            rules.protocol();
    }
}

void ParamBinding::ShowField(const ControlBinding& binding, const TParamRecord& record) const
{
    const TFieldInfo& field = Field(binding.field);
    switch (binding.kind) {
    case BindKind::Number:
    case BindKind::Text:
    case BindKind::Address:
        Control<TEdit>(binding)->SetText(FieldValueText(record, field));
        break;
    case BindKind::ListByText: {
        auto* list = Control<QComboBox>(binding);
        list->setCurrentIndex(list->findText(QString::number(GetUnsigned(record, field))));
        break;
    }
    case BindKind::ListByPosition: {
        auto* list = Control<QComboBox>(binding);
        const std::uint32_t value = GetUnsigned(record, field);
        list->setCurrentIndex(value < static_cast<std::uint32_t>(list->count()) ? static_cast<int>(value) : -1);
        break;
    }
    case BindKind::CheckExactlyOne:
        Control<QCheckBox>(binding)->setChecked(GetUnsigned(record, field) == 1);
        break;
    case BindKind::CheckNotZero:
        Control<QCheckBox>(binding)->setChecked(GetUnsigned(record, field) != 0);
        break;
    case BindKind::Pattern:
        Control<TMemo>(binding)->SetText(FieldValueText(record, Field(PatternOf(binding).bytes)));
        break;
    }
}

std::optional<BindingRefusal> ParamBinding::Build(TParamRecord& record) const
{
    TParamRecord work{};
    for (const Step& step : kBuildOrder) {
        const ControlBinding& binding = Binding(step.field);
        if (!BuildField(binding, work))
            return BindingRefusal{Control<QWidget>(binding), &binding};
        if (step.then == Then::QwixLimits)
            ApplyQwixLimits(work);
    }
    record = work;
    return std::nullopt;
}

bool ParamBinding::BuildField(const ControlBinding& binding, TParamRecord& record) const
{
    const TFieldInfo& field = Field(binding.field);
    switch (binding.kind) {
    case BindKind::Number:
        return StoreNumber(record, field, Control<TEdit>(binding)->Text());
    case BindKind::ListByText: {
        // No selection reads as the empty text, which is no integer.
        const auto* list = Control<QComboBox>(binding);
        const int item = list->currentIndex();
        return StoreNumber(record, field, item < 0 ? QString() : list->itemText(item));
    }
    case BindKind::ListByPosition: {
        const int item = Control<QComboBox>(binding)->currentIndex();
        SetUnsigned(record, field, item < 0 ? kNoSelection : static_cast<std::uint32_t>(item));
        return true;
    }
    case BindKind::CheckExactlyOne:
    case BindKind::CheckNotZero:
        SetFlag(record, field, Control<QCheckBox>(binding)->isChecked());
        return true;
    case BindKind::Text: {
        // Fields hold single-byte characters; one beyond them (pasted) would go out as '?'.
        const QString text = Control<TEdit>(binding)->Text();
        if (!IsLatin1Text(text))
            return false;
        SetText(record, field, TextToLatin1(text, field.width));
        return true;
    }
    case BindKind::Address: {
        const QString text = Control<TEdit>(binding)->Text();
        if (text.isEmpty()) {
            SetAddress(record, field, 0);
            return true;
        }
        const std::optional<std::uint32_t> address = ParseInetAddr(text);
        if (!address)
            return false;
        SetAddress(record, field, *address);
        return true;
    }
    case BindKind::Pattern: {
        // An unticked pattern stays all zero: enable, count and bytes.
        const PatternFields& pattern = PatternOf(binding);
        if (!Control<QCheckBox>(Binding(pattern.enable))->isChecked())
            return true;
        return SetPattern(record, Field(pattern.bytes), HexTextToBytes(Control<TMemo>(binding)->Text()));
    }
    }
    return true;
}

void ParamBinding::ShowDeviceInfo(const TDeviceInfo& info) const
{
    for (const ControlBinding& binding : DeviceInfoBindings())
        Control<TEdit>(binding)->SetText(FieldValueText(info, Field(binding.field)));
}
