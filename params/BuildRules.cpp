/*
 * Applies the build rules to a finished record in one pass over the field list. Each
 * parameter-record text is written back through SetText, and each pattern count has its pattern
 * bytes re-set from its enable flag. The QWIX limits come last.
 */
#include "params/BuildRules.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// The value that stands for the list item of that text.
std::uint32_t ItemValue(const TFieldInfo& field, const char* text)
{
    // A linear search by exact text; the index found is the stored Selector value, e.g. "UDP" in
    // kConnectItems gives 1.
    for (std::size_t i = 0; i < field.items.size(); ++i)
        if (std::strcmp(field.items[i], text) == 0)
            return static_cast<std::uint32_t>(i);
    throw std::invalid_argument(std::string(field.name) + " has no item " + text);
}

void ApplyQwixLimits(TParamRecord& record)
{
    const TFieldInfo& protocol = Field("protocol");
    // Any protocol other than the QWIX item leaves the record as it is.
    if (GetUnsigned(record, protocol) != ItemValue(protocol, kQwixProtocol))
        return;
    for (const char* type : {"center1_type", "center2_type", "center3_type"})
        SetUnsigned(record, Field(type), ItemValue(Field(type), kQwixConnectionType));
    const TFieldInfo& packetLen = Field("max_packet_len");
    // Only a larger value is lowered, e.g. 1024 becomes 992; 500 stays 500.
    if (GetUnsigned(record, packetLen) > kQwixMaxPacketLen)
        SetUnsigned(record, packetLen, kQwixMaxPacketLen);
}

void ApplyPatternRule(TParamRecord& record, const TFieldInfo& countField)
{
    const TFieldInfo& bytesField = PatternBytesField(countField);
    // Only exactly 1 enables the pattern; a flag of 2 counts as off.
    const bool enabled = GetUnsigned(record, PatternEnableField(countField)) == 1;
    // An enabled pattern is written back with its own bytes, a disabled one as empty.
    SetPattern(record, bytesField, enabled ? GetPattern(record, bytesField) : QByteArray());
}

} // namespace

void ApplyBuildRules(TParamRecord& record)
{
    for (const TFieldInfo& field : AllFields()) {
        if (field.block != TFieldBlock::ParamRecord)
            continue;
        if (field.kind == TFieldKind::Text)
            SetText(record, field, GetText(record, field));
        else if (field.kind == TFieldKind::PatternCount)
            ApplyPatternRule(record, field);
    }
    // This touches only Selector and Number fields, which the loop above leaves alone, so the
    // order of the two steps does not change the result.
    ApplyQwixLimits(record);
}
