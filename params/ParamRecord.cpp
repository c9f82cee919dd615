/*
 * Gives field-level access to the raw parameter record and device-info blocks, driven by the field
 * table. Every lookup walks one static copy of field_list::kFields, so the pointers it returns
 * stay valid for the life of the program. Before touching any bytes, each accessor checks that the
 * field belongs to the block and lies inside it. Integers are read and written little-endian, text
 * is zero-terminated or field-wide, and a pattern is a count field directly followed by its bytes
 * field.
 */
#include "params/ParamRecord.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

std::size_t BlockSize(TFieldBlock block)
{
    return block == TFieldBlock::ParamRecord ? kParamRecordSize : kDeviceInfoSize;
}

void RequireBlock(const TFieldInfo& field, TFieldBlock block)
{
    // The field must lie wholly inside the block. For a 690-byte record, offset 686 with width 4
    // ends exactly at 690 and passes, while offset 687 fails.
    if (field.block != block || field.offset < 0 || field.width <= 0
        || static_cast<std::size_t>(field.offset + field.width) > BlockSize(block)) {
        throw std::invalid_argument(std::string("field does not belong to this block: ") + field.name);
    }
}

void RequireNumericWidth(const TFieldInfo& field)
{
    if (field.width != 1 && field.width != 2 && field.width != 4)
        throw std::invalid_argument(std::string("not a 1, 2 or 4 byte field: ") + field.name);
}

std::uint32_t ReadLittleEndian(const std::uint8_t* bytes, int width)
{
    std::uint32_t value = 0;
    // The loop starts from the last byte, so 86 85 0C 0A with width 4 gives 0x0A0C8586.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

void WriteLittleEndian(std::uint8_t* bytes, int width, std::uint32_t value)
{
    for (int i = 0; i < width; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value & 0xFFu);
        value >>= 8;
    }
}

QByteArray ReadText(const std::uint8_t* bytes, int width)
{
    // With no zero byte in the field, the whole width is text.
    const void* zero = std::memchr(bytes, 0, static_cast<std::size_t>(width));
    const int length = zero ? static_cast<int>(static_cast<const std::uint8_t*>(zero) - bytes) : width;
    return QByteArray(reinterpret_cast<const char*>(bytes), length);
}

bool WriteText(std::uint8_t* bytes, int width, const QByteArray& text)
{
    const int length = text.size() < width ? static_cast<int>(text.size()) : width;
    // The whole field is zeroed first, so the tail of a longer old text cannot survive behind a
    // shorter new one.
    std::memset(bytes, 0, static_cast<std::size_t>(width));
    std::memcpy(bytes, text.constData(), static_cast<std::size_t>(length));
    return text.size() <= width;
}

const std::uint8_t* FieldPtr(const TParamRecord& record, const TFieldInfo& field)
{
    RequireBlock(field, TFieldBlock::ParamRecord);
    return BlockBytes(record) + field.offset;
}

std::uint8_t* FieldPtr(TParamRecord& record, const TFieldInfo& field)
{
    RequireBlock(field, TFieldBlock::ParamRecord);
    return BlockBytes(record) + field.offset;
}

void RequirePatternBytes(const TFieldInfo& field)
{
    if (field.kind != TFieldKind::PatternBytes)
        throw std::invalid_argument(std::string("not a pattern field: ") + field.name);
}

} // namespace

const std::vector<TFieldInfo>& AllFields()
{
    // A function-local static is built once, on first use. Every pointer handed out by the lookups
    // points into it.
    static const std::vector<TFieldInfo> fields(std::begin(field_list::kFields), std::end(field_list::kFields));
    return fields;
}

const TFieldInfo* FindField(const char* name)
{
    for (const TFieldInfo& field : AllFields()) {
        if (std::strcmp(field.name, name) == 0)
            return &field;
    }
    return nullptr;
}

const TFieldInfo* FindField(const QString& name)
{
    // Characters above 0xFF become '?' before the name is compared.
    return FindField(name.toLatin1().constData());
}

std::vector<const TFieldInfo*> ShownFields(TFieldBlock block)
{
    std::vector<const TFieldInfo*> fields;
    for (const TFieldInfo& field : AllFields()) {
        if (field.block == block && field.control)
            fields.push_back(&field);
    }
    return fields;
}

const TFieldInfo* FieldOfControl(const QString& controlName)
{
    for (const TFieldInfo& field : AllFields()) {
        if (field.control && controlName == QLatin1String(field.control))
            return &field;
    }
    return nullptr;
}

std::vector<const TFieldInfo*> FieldsInOrder(TFieldOrder order)
{
    // The pointer to member picks which place column to use. A place of 0 leaves the field out of
    // that order, and the others are sorted by their place.
    int TFieldPlaces::*place = order == TFieldOrder::Show    ? &TFieldPlaces::show
                               : order == TFieldOrder::Build ? &TFieldPlaces::build
                                                             : &TFieldPlaces::defaults;
    std::vector<const TFieldInfo*> fields;
    for (const TFieldInfo& field : AllFields()) {
        if (field.places.*place != 0)
            fields.push_back(&field);
    }
    std::sort(fields.begin(), fields.end(),
              [place](const TFieldInfo* a, const TFieldInfo* b) { return a->places.*place < b->places.*place; });
    return fields;
}

const TFieldInfo& Field(const char* name)
{
    const TFieldInfo* field = FindField(name);
    if (!field)
        throw std::invalid_argument(std::string("no such field: ") + name);
    return *field;
}

bool IsSecretField(const TFieldInfo& field)
{
    return std::strcmp(field.name, "ppp_password") == 0 || std::strcmp(field.name, "sim_pin") == 0;
}

const std::uint8_t* BlockBytes(const TParamRecord& record)
{
    return record.bytes;
}

std::uint8_t* BlockBytes(TParamRecord& record)
{
    return record.bytes;
}

const std::uint8_t* BlockBytes(const TDeviceInfo& info)
{
    return info.bytes;
}

std::uint8_t* BlockBytes(TDeviceInfo& info)
{
    return info.bytes;
}

QByteArray RecordToBytes(const TParamRecord& record)
{
    return QByteArray(reinterpret_cast<const char*>(BlockBytes(record)), kParamRecordSize);
}

bool RecordFromBytes(const QByteArray& bytes, TParamRecord& record)
{
    if (static_cast<std::size_t>(bytes.size()) < kParamRecordSize)
        return false;
    std::memcpy(BlockBytes(record), bytes.constData(), kParamRecordSize);
    return true;
}

QByteArray DeviceInfoToBytes(const TDeviceInfo& info)
{
    return QByteArray(reinterpret_cast<const char*>(BlockBytes(info)), kDeviceInfoSize);
}

std::uint32_t GetUnsigned(const TParamRecord& record, const TFieldInfo& field)
{
    RequireNumericWidth(field);
    return ReadLittleEndian(FieldPtr(record, field), field.width);
}

bool SetUnsigned(TParamRecord& record, const TFieldInfo& field, std::uint32_t value)
{
    RequireNumericWidth(field);
    std::uint8_t* bytes = FieldPtr(record, field);
    // A width of 4 is excluded because shifting a 32-bit value by 32 is undefined. For width 1,
    // 256 >> 8 is 1, so 256 is refused.
    if (field.width < 4 && (value >> (8 * field.width)) != 0)
        return false;
    WriteLittleEndian(bytes, field.width, value);
    return true;
}

std::uint32_t GetAddress(const TParamRecord& record, const TFieldInfo& field)
{
    return GetUnsigned(record, field);
}

void SetAddress(TParamRecord& record, const TFieldInfo& field, std::uint32_t address)
{
    SetUnsigned(record, field, address);
}

QByteArray GetText(const TParamRecord& record, const TFieldInfo& field)
{
    return ReadText(FieldPtr(record, field), field.width);
}

QByteArray GetText(const TDeviceInfo& info, const TFieldInfo& field)
{
    RequireBlock(field, TFieldBlock::DeviceInfo);
    return ReadText(BlockBytes(info) + field.offset, field.width);
}

bool SetText(TParamRecord& record, const TFieldInfo& field, const QByteArray& text)
{
    return WriteText(FieldPtr(record, field), field.width, text);
}

bool SetText(TDeviceInfo& info, const TFieldInfo& field, const QByteArray& text)
{
    RequireBlock(field, TFieldBlock::DeviceInfo);
    return WriteText(BlockBytes(info) + field.offset, field.width, text);
}

bool GetFlag(const TParamRecord& record, const TFieldInfo& field)
{
    const std::uint32_t value = GetUnsigned(record, field);
    // FlagNotZero reads any non-zero value as on. FlagOne reads only exactly 1 as on, so a stored
    // 2 reads as off.
    return field.kind == TFieldKind::FlagNotZero ? value != 0 : value == 1;
}

void SetFlag(TParamRecord& record, const TFieldInfo& field, bool on)
{
    SetUnsigned(record, field, on ? 1u : 0u);
}

std::optional<int> ItemIndex(const TFieldInfo& field, std::uint32_t value)
{
    // A Selector stores the list position itself. Other kinds are matched as decimal text against
    // the items: with items "5" and "10", the value 10 gives position 1.
    if (field.kind == TFieldKind::Selector) {
        if (value < field.items.size())
            return static_cast<int>(value);
        return std::nullopt;
    }
    const std::string text = std::to_string(value);
    for (std::size_t i = 0; i < field.items.size(); ++i) {
        if (text == field.items[i])
            return static_cast<int>(i);
    }
    return std::nullopt;
}

const TFieldInfo& PatternCountField(const TFieldInfo& bytesField)
{
    RequirePatternBytes(bytesField);
    for (const TFieldInfo& field : AllFields()) {
        // The count field is the one that ends exactly where the bytes field begins.
        if (field.kind == TFieldKind::PatternCount && field.block == bytesField.block
            && field.offset + field.width == bytesField.offset)
            return field;
    }
    throw std::invalid_argument(std::string("pattern without count: ") + bytesField.name);
}

namespace {

// A pattern's fields sit side by side: enable flag, count, bytes.
const TFieldInfo& PatternNeighbour(const TFieldInfo& countField, int offset, TFieldKind kind)
{
    if (countField.kind != TFieldKind::PatternCount)
        throw std::invalid_argument(std::string("not a pattern count: ") + countField.name);
    for (const TFieldInfo& field : AllFields()) {
        if (field.block == countField.block && field.offset == offset && field.kind == kind)
            return field;
    }
    throw std::invalid_argument(std::string("pattern fields not side by side: ") + countField.name);
}

} // namespace

const TFieldInfo& PatternBytesField(const TFieldInfo& countField)
{
    return PatternNeighbour(countField, countField.offset + countField.width, TFieldKind::PatternBytes);
}

const TFieldInfo& PatternEnableField(const TFieldInfo& countField)
{
    // The enable flag is the single byte just before the count, and it must be of kind FlagOne.
    return PatternNeighbour(countField, countField.offset - 1, TFieldKind::FlagOne);
}

QByteArray GetPattern(const TParamRecord& record, const TFieldInfo& bytesField)
{
    const std::uint32_t count = GetUnsigned(record, PatternCountField(bytesField));
    // The stored count is capped at the field's width, so an oversized count never reads past the
    // bytes field.
    const int length = count < static_cast<std::uint32_t>(bytesField.width) ? static_cast<int>(count)
                                                                             : bytesField.width;
    return QByteArray(reinterpret_cast<const char*>(FieldPtr(record, bytesField)), length);
}

bool SetPattern(TParamRecord& record, const TFieldInfo& bytesField, const QByteArray& pattern)
{
    const TFieldInfo& countField = PatternCountField(bytesField);
    // A pattern that is too long is refused before anything is written. WriteText then copies the
    // bytes and zero-fills the rest of the field.
    if (pattern.size() > bytesField.width)
        return false;
    SetUnsigned(record, countField, static_cast<std::uint32_t>(pattern.size()));
    WriteText(FieldPtr(record, bytesField), bytesField.width, pattern);
    return true;
}
