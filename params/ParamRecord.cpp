#include "params/ParamRecord.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Item texts of the window's lists, in list order.
const std::vector<const char*> kBaudItems = {"115200", "57600", "38400", "19200", "9600",
                                             "4800",   "2400",  "1200",  "600",   "300"};
const std::vector<const char*> kDataBitItems = {"8"};
const std::vector<const char*> kStopBitItems = {"1", "2"};
const std::vector<const char*> kParityItems = {"NONE", "ODD", "EVEN"};
const std::vector<const char*> kDebugItems = {"NONE", "STATUS", "DEBUG", "AT"};
const std::vector<const char*> kConnectItems = {"TCP", "UDP"};
const std::vector<const char*> kProtocolItems = {"NONE", "QWIX", "ZK-LYN"};
const std::vector<const char*> kWorkModeItems = {"ONLINE", "WAKEUP", "ONLY SMS"};

std::size_t BlockSize(TFieldBlock block)
{
    return block == TFieldBlock::ParamRecord ? kParamRecordSize : kDeviceInfoSize;
}

void RequireBlock(const TFieldInfo& field, TFieldBlock block)
{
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
    const void* zero = std::memchr(bytes, 0, static_cast<std::size_t>(width));
    const int length = zero ? static_cast<int>(static_cast<const std::uint8_t*>(zero) - bytes) : width;
    return QByteArray(reinterpret_cast<const char*>(bytes), length);
}

bool WriteText(std::uint8_t* bytes, int width, const QByteArray& text)
{
    const int length = text.size() < width ? static_cast<int>(text.size()) : width;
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
    static const std::vector<TFieldInfo> fields = {
        {"baud_rate", TFieldBlock::ParamRecord, 0, 4, TFieldKind::ListByText, kBaudItems},
        {"data_bits", TFieldBlock::ParamRecord, 4, 1, TFieldKind::ListByText, kDataBitItems},
        {"stop_bits", TFieldBlock::ParamRecord, 5, 1, TFieldKind::ListByText, kStopBitItems},
        {"parity", TFieldBlock::ParamRecord, 6, 1, TFieldKind::Selector, kParityItems},
        {"command_mode", TFieldBlock::ParamRecord, 7, 1, TFieldKind::FlagNotZero, {}},
        {"max_packet_len", TFieldBlock::ParamRecord, 8, 2, TFieldKind::Number, {}},
        {"packet_interval", TFieldBlock::ParamRecord, 10, 2, TFieldKind::Number, {}},
        {"debug_level", TFieldBlock::ParamRecord, 12, 1, TFieldKind::Selector, kDebugItems},
        {"apn", TFieldBlock::ParamRecord, 13, 64, TFieldKind::Text, {}},
        {"ppp_user", TFieldBlock::ParamRecord, 77, 64, TFieldKind::Text, {}},
        {"ppp_password", TFieldBlock::ParamRecord, 141, 64, TFieldKind::Text, {}},
        {"dns1", TFieldBlock::ParamRecord, 205, 4, TFieldKind::Address, {}},
        {"dns2", TFieldBlock::ParamRecord, 209, 4, TFieldKind::Address, {}},
        {"ping_ip", TFieldBlock::ParamRecord, 213, 4, TFieldKind::Address, {}},
        {"ping_host", TFieldBlock::ParamRecord, 217, 64, TFieldKind::Text, {}},
        {"ping_interval", TFieldBlock::ParamRecord, 281, 1, TFieldKind::Number, {}},
        {"center1_ip", TFieldBlock::ParamRecord, 282, 4, TFieldKind::Address, {}},
        {"center1_host", TFieldBlock::ParamRecord, 286, 64, TFieldKind::Text, {}},
        {"center1_port", TFieldBlock::ParamRecord, 350, 2, TFieldKind::Number, {}},
        {"center1_type", TFieldBlock::ParamRecord, 352, 1, TFieldKind::Selector, kConnectItems},
        {"center2_ip", TFieldBlock::ParamRecord, 353, 4, TFieldKind::Address, {}},
        {"center2_host", TFieldBlock::ParamRecord, 357, 64, TFieldKind::Text, {}},
        {"center2_port", TFieldBlock::ParamRecord, 421, 2, TFieldKind::Number, {}},
        {"center2_type", TFieldBlock::ParamRecord, 423, 1, TFieldKind::Selector, kConnectItems},
        {"center3_ip", TFieldBlock::ParamRecord, 424, 4, TFieldKind::Address, {}},
        {"center3_host", TFieldBlock::ParamRecord, 428, 64, TFieldKind::Text, {}},
        {"center3_port", TFieldBlock::ParamRecord, 492, 2, TFieldKind::Number, {}},
        {"center3_type", TFieldBlock::ParamRecord, 494, 1, TFieldKind::Selector, kConnectItems},
        {"heart_interval", TFieldBlock::ParamRecord, 495, 2, TFieldKind::Number, {}},
        {"device_id", TFieldBlock::ParamRecord, 497, 16, TFieldKind::Text, {}},
        {"protocol", TFieldBlock::ParamRecord, 513, 1, TFieldKind::Selector, kProtocolItems},
        {"id_insert_enable", TFieldBlock::ParamRecord, 514, 1, TFieldKind::FlagOne, {}},
        {"id_insert_pos", TFieldBlock::ParamRecord, 515, 1, TFieldKind::Number, {}},
        {"heart_enable", TFieldBlock::ParamRecord, 516, 1, TFieldKind::FlagOne, {}},
        {"heart_len", TFieldBlock::ParamRecord, 517, 1, TFieldKind::PatternCount, {}},
        {"heart_data", TFieldBlock::ParamRecord, 518, 24, TFieldKind::PatternBytes, {}},
        {"heart_ack_enable", TFieldBlock::ParamRecord, 542, 1, TFieldKind::FlagOne, {}},
        {"heart_ack_len", TFieldBlock::ParamRecord, 543, 1, TFieldKind::PatternCount, {}},
        {"heart_ack_data", TFieldBlock::ParamRecord, 544, 24, TFieldKind::PatternBytes, {}},
        {"work_mode", TFieldBlock::ParamRecord, 568, 1, TFieldKind::Selector, kWorkModeItems},
        {"idle_interval", TFieldBlock::ParamRecord, 569, 2, TFieldKind::Number, {}},
        {"reconnect_interval", TFieldBlock::ParamRecord, 571, 2, TFieldKind::Number, {}},
        {"drop_wakeup_data", TFieldBlock::ParamRecord, 573, 1, TFieldKind::FlagOne, {}},
        {"sms_number", TFieldBlock::ParamRecord, 574, 32, TFieldKind::Text, {}},
        {"sms_retransmit", TFieldBlock::ParamRecord, 606, 1, TFieldKind::FlagNotZero, {}},
        {"switch_command", TFieldBlock::ParamRecord, 607, 6, TFieldKind::Text, {}},
        {"remote_start_interval", TFieldBlock::ParamRecord, 613, 2, TFieldKind::Number, {}},
        {"remote_ip", TFieldBlock::ParamRecord, 615, 4, TFieldKind::Address, {}},
        {"remote_host", TFieldBlock::ParamRecord, 619, 64, TFieldKind::Text, {}},
        {"remote_port", TFieldBlock::ParamRecord, 683, 2, TFieldKind::Number, {}},
        {"sim_pin", TFieldBlock::ParamRecord, 685, 5, TFieldKind::Text, {}},
        {"product_type", TFieldBlock::DeviceInfo, 0, 4, TFieldKind::Text, {}},
        {"product_model", TFieldBlock::DeviceInfo, 4, 12, TFieldKind::Text, {}},
        {"serial_type", TFieldBlock::DeviceInfo, 16, 4, TFieldKind::Text, {}},
        {"sale_channel", TFieldBlock::DeviceInfo, 20, 3, TFieldKind::Text, {}},
        {"customer_no", TFieldBlock::DeviceInfo, 23, 10, TFieldKind::Text, {}},
        {"sn", TFieldBlock::DeviceInfo, 33, 16, TFieldKind::Text, {}},
        {"reserved", TFieldBlock::DeviceInfo, 49, 51, TFieldKind::Reserved, {}},
    };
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
    return FindField(name.toLatin1().constData());
}

const TFieldInfo& Field(const char* name)
{
    const TFieldInfo* field = FindField(name);
    if (!field)
        throw std::invalid_argument(std::string("no such field: ") + name);
    return *field;
}

const std::uint8_t* BlockBytes(const TParamRecord& record)
{
    return reinterpret_cast<const std::uint8_t*>(&record);
}

std::uint8_t* BlockBytes(TParamRecord& record)
{
    return reinterpret_cast<std::uint8_t*>(&record);
}

const std::uint8_t* BlockBytes(const TDeviceInfo& info)
{
    return reinterpret_cast<const std::uint8_t*>(&info);
}

std::uint8_t* BlockBytes(TDeviceInfo& info)
{
    return reinterpret_cast<std::uint8_t*>(&info);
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

bool DeviceInfoFromBytes(const QByteArray& bytes, TDeviceInfo& info)
{
    if (static_cast<std::size_t>(bytes.size()) < kDeviceInfoSize)
        return false;
    std::memcpy(BlockBytes(info), bytes.constData(), kDeviceInfoSize);
    return true;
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
    return field.kind == TFieldKind::FlagNotZero ? value != 0 : value == 1;
}

void SetFlag(TParamRecord& record, const TFieldInfo& field, bool on)
{
    SetUnsigned(record, field, on ? 1u : 0u);
}

std::optional<int> ItemIndex(const TFieldInfo& field, std::uint32_t value)
{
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
        if (field.kind == TFieldKind::PatternCount && field.block == bytesField.block
            && field.offset + field.width == bytesField.offset)
            return field;
    }
    throw std::invalid_argument(std::string("pattern without count: ") + bytesField.name);
}

QByteArray GetPattern(const TParamRecord& record, const TFieldInfo& bytesField)
{
    const std::uint32_t count = GetUnsigned(record, PatternCountField(bytesField));
    const int length = count < static_cast<std::uint32_t>(bytesField.width) ? static_cast<int>(count)
                                                                             : bytesField.width;
    return QByteArray(reinterpret_cast<const char*>(FieldPtr(record, bytesField)), length);
}

bool SetPattern(TParamRecord& record, const TFieldInfo& bytesField, const QByteArray& pattern)
{
    const TFieldInfo& countField = PatternCountField(bytesField);
    if (pattern.size() > bytesField.width)
        return false;
    SetUnsigned(record, countField, static_cast<std::uint32_t>(pattern.size()));
    WriteText(FieldPtr(record, bytesField), bytesField.width, pattern);
    return true;
}
