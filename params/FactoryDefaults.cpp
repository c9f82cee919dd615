/*
 * Collects each parameter-record field's factory value from the field list once, then sets those
 * values on a zeroed record.
 */
#include "params/FactoryDefaults.h"

const std::vector<TDefaultValue>& FactoryDefaultValues()
{
    // Filled on the first call only; fields whose factory value is not given are skipped.
    static const std::vector<TDefaultValue> values = [] {
        std::vector<TDefaultValue> list;
        for (const TFieldInfo& field : AllFields()) {
            if (field.block == TFieldBlock::ParamRecord && field.factory.given)
                list.push_back({field.name, field.factory.number, field.factory.text});
        }
        return list;
    }();
    return values;
}

TParamRecord FactoryDefaultRecord()
{
    // Fields with no entry, such as device_id and the pattern bytes, keep this zero.
    TParamRecord record{};
    for (const TDefaultValue& value : FactoryDefaultValues()) {
        const TFieldInfo& field = Field(value.field);
        // A non-null text makes the value a text; otherwise its number is stored.
        if (value.text)
            SetText(record, field, QByteArray(value.text));
        else
            SetUnsigned(record, field, value.number);
    }
    return record;
}
