#pragma once

// The unit's parameter record and device information block, byte for byte as
// they travel on the wire and sit in a parameter file. Both are plain byte
// blocks, so host endianness and alignment never matter; the field list says
// how each field's bytes are read and written.

#include "params/FieldList.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The unit's whole configuration: 690 bytes, integers little-endian. Its
// layout is the field list's (params/FieldList.h); fields are reached through
// their rows, never by member.
struct TParamRecord {
    std::uint8_t bytes[kParamRecordSize];
};

// What the unit says about itself: 100 bytes, all text.
struct TDeviceInfo {
    std::uint8_t bytes[kDeviceInfoSize];
};

static_assert(sizeof(TParamRecord) == kParamRecordSize);
static_assert(sizeof(TDeviceInfo) == kDeviceInfoSize);
static_assert(alignof(TParamRecord) == 1);
static_assert(alignof(TDeviceInfo) == 1);

// Every field of both blocks, in block order (record first), each once.
const std::vector<TFieldInfo>& AllFields();
// The field of that name, or nullptr.
const TFieldInfo* FindField(const char* name);
const TFieldInfo* FindField(const QString& name);
// The fields of a block that a window control shows, in block order (a
// pattern by its count field).
std::vector<const TFieldInfo*> ShownFields(TFieldBlock block);
// The field a window control shows, or nullptr.
const TFieldInfo* FieldOfControl(const QString& controlName);

enum class TFieldOrder { Show, Build, Defaults };
// The record fields of one of the window's orders, first to last.
std::vector<const TFieldInfo*> FieldsInOrder(TFieldOrder order);
// The field of that name; an unknown name is a programming error and throws
// std::invalid_argument.
const TFieldInfo& Field(const char* name);

// The dial-up password and the SIM PIN: shown to no one by default.
bool IsSecretField(const TFieldInfo& field);

// Whole-block byte views.
const std::uint8_t* BlockBytes(const TParamRecord& record);
std::uint8_t* BlockBytes(TParamRecord& record);
const std::uint8_t* BlockBytes(const TDeviceInfo& info);
std::uint8_t* BlockBytes(TDeviceInfo& info);
QByteArray RecordToBytes(const TParamRecord& record);
// Copies the first 690 bytes; false (record untouched) when there are fewer.
bool RecordFromBytes(const QByteArray& bytes, TParamRecord& record);
QByteArray DeviceInfoToBytes(const TDeviceInfo& info);

// Field accessors. Each works from the field's table entry and touches only
// the field's own bytes; the field must belong to the block passed in (a
// mismatch throws std::invalid_argument).

// Unsigned little-endian value of a field of 1, 2 or 4 bytes (Number,
// ListByText, Selector, flags, PatternCount, Address).
std::uint32_t GetUnsigned(const TParamRecord& record, const TFieldInfo& field);
// Stores the value; false and nothing written when it does not fit the width.
bool SetUnsigned(TParamRecord& record, const TFieldInfo& field, std::uint32_t value);

// Address in host order: 10.12.133.134 is 0x0A0C8586, stored 86 85 0C 0A.
std::uint32_t GetAddress(const TParamRecord& record, const TFieldInfo& field);
void SetAddress(TParamRecord& record, const TFieldInfo& field, std::uint32_t address);

// Text: the bytes before the first zero, or all of them when none is zero.
QByteArray GetText(const TParamRecord& record, const TFieldInfo& field);
QByteArray GetText(const TDeviceInfo& info, const TFieldInfo& field);
// Writes at most the field's width and zero-fills the rest of the field.
// Returns false when the text was longer than the field and had to be cut.
bool SetText(TParamRecord& record, const TFieldInfo& field, const QByteArray& text);
bool SetText(TDeviceInfo& info, const TFieldInfo& field, const QByteArray& text);

// Flags: read by the field's rule (FlagOne or FlagNotZero), written as 1 or 0.
bool GetFlag(const TParamRecord& record, const TFieldInfo& field);
void SetFlag(TParamRecord& record, const TFieldInfo& field, bool on);

// Selector / list-by-text item: the list position the value stands for,
// or nothing when the list has no such item.
std::optional<int> ItemIndex(const TFieldInfo& field, std::uint32_t value);

// Patterns, addressed by their PatternBytes field (heart_data, heart_ack_data).
// Reading gives min(count, 24) bytes and never reads past the field.
QByteArray GetPattern(const TParamRecord& record, const TFieldInfo& bytesField);
// Writes the count and the bytes and zero-fills the rest; more than 24 bytes
// is refused (false, nothing written).
bool SetPattern(TParamRecord& record, const TFieldInfo& bytesField, const QByteArray& pattern);
// The count field that belongs to a pattern's bytes field.
const TFieldInfo& PatternCountField(const TFieldInfo& bytesField);
// The bytes and the enable flag that belong to a pattern's count field.
const TFieldInfo& PatternBytesField(const TFieldInfo& countField);
const TFieldInfo& PatternEnableField(const TFieldInfo& countField);
