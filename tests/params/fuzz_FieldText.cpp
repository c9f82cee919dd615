// libFuzzer target: the texts a technician can paste into an address or a
// number field, read by the shared checks.
#include "params/FactoryDefaults.h"
#include "params/FieldChecks.h"
#include "params/FieldText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    if (const std::optional<std::uint32_t> address = ParseInetAddr(text)) {
        // The dotted form of what was read reads back as the same address.
        if (ParseInetAddr(AddressToText(*address)) != address)
            std::abort();
        if (IsAddress(text) != (*address != 0xFFFFFFFFu))
            std::abort();
    } else if (IsAddress(text)) {
        std::abort();
    }

    if (const std::optional<std::int32_t> number = StrToIntStrict(text)) {
        if (StrToIntStrict(QString::number(*number)) != number)
            std::abort();
    }
    for (const TFieldInfo& field : AllFields())
        if (field.check)
            static_cast<void>(CheckFieldText(field, text, text));

    // An accepted edit shows as a text that edits back to the same bytes. The
    // first byte picks the field, so one run tries one field.
    static const TParamRecord defaults = FactoryDefaultRecord();
    const std::vector<TFieldInfo>& fields = AllFields();
    if (size > 0) {
        const TFieldInfo& field = fields[data[0] % fields.size()];
        const QString value = text.mid(1);
        TParamRecord record = defaults;
        if (field.block == TFieldBlock::ParamRecord && SetFieldFromText(record, field, value)) {
            TParamRecord again = defaults;
            if (!SetFieldFromText(again, field, FieldValueText(record, field))
                || RecordToBytes(again) != RecordToBytes(record))
                std::abort();
        }
    }
    return 0;
}
