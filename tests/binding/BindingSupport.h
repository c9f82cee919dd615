#pragma once

// Shared by the binding, file and change tests: the window driver, and
// records that show and build back unchanged.

#include "ui/controls/TEdit.h"
#include "ui/controls/TMemo.h"
#include "WindowDriver.h"

#include "params/ParamRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <memory>
#include <string>

inline QByteArray Bytes(const TParamRecord& record)
{
    return RecordToBytes(record);
}

inline TParamRecord FromBytes(const QByteArray& bytes)
{
    TParamRecord record{};
    RecordFromBytes(bytes, record);
    return record;
}

// A record that shows and builds back unchanged: every list value has an
// item, texts hold no zero byte and only zeros behind them, flags are 0 or 1,
// an enabled pattern holds at most 24 bytes and zeros behind them, a disabled
// one is all zero, and "QWIX" comes with UDP everywhere and packages of at
// most 992 bytes. Every other value of a field's width is allowed.
inline TParamRecord RandomSoundRecord(QRandomGenerator& rng)
{
    TParamRecord record{};
    for (const TFieldInfo& field : AllFields()) {
        if (field.block != TFieldBlock::ParamRecord)
            continue;
        switch (field.kind) {
        case TFieldKind::Number:
            SetUnsigned(record, field, rng.bounded(1u << (8 * field.width)));
            break;
        case TFieldKind::ListByText: {
            const int item = static_cast<int>(rng.bounded(static_cast<quint32>(field.items.size())));
            SetUnsigned(record, field, QByteArray(field.items[static_cast<std::size_t>(item)]).toUInt());
            break;
        }
        case TFieldKind::Selector:
            SetUnsigned(record, field, rng.bounded(static_cast<quint32>(field.items.size())));
            break;
        case TFieldKind::FlagOne:
        case TFieldKind::FlagNotZero:
            SetUnsigned(record, field, rng.bounded(2u));
            break;
        case TFieldKind::Address:
            SetAddress(record, field, rng.generate());
            break;
        case TFieldKind::Text: {
            QByteArray text(static_cast<int>(rng.bounded(static_cast<quint32>(field.width + 1))), '\0');
            for (char& c : text)
                c = static_cast<char>(1 + rng.bounded(255u));
            SetText(record, field, text);
            break;
        }
        case TFieldKind::PatternBytes:
            if (GetUnsigned(record, Field(field.name == std::string("heart_data") ? "heart_enable"
                                                                                   : "heart_ack_enable"))) {
                QByteArray pattern(static_cast<int>(rng.bounded(25u)), '\0');
                for (char& c : pattern)
                    c = static_cast<char>(rng.bounded(256u));
                SetPattern(record, field, pattern);
            }
            break;
        case TFieldKind::PatternCount:
        case TFieldKind::Reserved:
            break;
        }
    }
    if (GetUnsigned(record, Field("protocol")) == 1) {
        for (const char* type : {"center1_type", "center2_type", "center3_type"})
            SetUnsigned(record, Field(type), 1);
        SetUnsigned(record, Field("max_packet_len"), rng.bounded(993u));
    }
    return record;
}
