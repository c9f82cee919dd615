#pragma once

// The unit's parameter record and device information block, byte for byte as
// they travel on the wire and sit in a parameter file. Every field is a byte
// array (or a single byte), so host endianness and alignment never matter; the
// field table below says how each field's bytes are read and written.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The unit's whole configuration: 690 bytes, packed, integers little-endian.
struct TParamRecord {
    std::uint8_t baud_rate[4];
    std::uint8_t data_bits;
    std::uint8_t stop_bits;
    std::uint8_t parity;
    std::uint8_t command_mode;
    std::uint8_t max_packet_len[2];
    std::uint8_t packet_interval[2];
    std::uint8_t debug_level;
    std::uint8_t apn[64];
    std::uint8_t ppp_user[64];
    std::uint8_t ppp_password[64];
    std::uint8_t dns1[4];
    std::uint8_t dns2[4];
    std::uint8_t ping_ip[4];
    std::uint8_t ping_host[64];
    std::uint8_t ping_interval;
    std::uint8_t center1_ip[4];
    std::uint8_t center1_host[64];
    std::uint8_t center1_port[2];
    std::uint8_t center1_type;
    std::uint8_t center2_ip[4];
    std::uint8_t center2_host[64];
    std::uint8_t center2_port[2];
    std::uint8_t center2_type;
    std::uint8_t center3_ip[4];
    std::uint8_t center3_host[64];
    std::uint8_t center3_port[2];
    std::uint8_t center3_type;
    std::uint8_t heart_interval[2];
    std::uint8_t device_id[16];
    std::uint8_t protocol;
    std::uint8_t id_insert_enable;
    std::uint8_t id_insert_pos;
    std::uint8_t heart_enable;
    std::uint8_t heart_len;
    std::uint8_t heart_data[24];
    std::uint8_t heart_ack_enable;
    std::uint8_t heart_ack_len;
    std::uint8_t heart_ack_data[24];
    std::uint8_t work_mode;
    std::uint8_t idle_interval[2];
    std::uint8_t reconnect_interval[2];
    std::uint8_t drop_wakeup_data;
    std::uint8_t sms_number[32];
    std::uint8_t sms_retransmit;
    std::uint8_t switch_command[6];
    std::uint8_t remote_start_interval[2];
    std::uint8_t remote_ip[4];
    std::uint8_t remote_host[64];
    std::uint8_t remote_port[2];
    std::uint8_t sim_pin[5];
};

// What the unit says about itself: 100 bytes, all text.
struct TDeviceInfo {
    std::uint8_t product_type[4];
    std::uint8_t product_model[12];
    std::uint8_t serial_type[4];
    std::uint8_t sale_channel[3];
    std::uint8_t customer_no[10];
    std::uint8_t sn[16];
    std::uint8_t reserved[51];
};

constexpr std::size_t kParamRecordSize = 690;
constexpr std::size_t kDeviceInfoSize = 100;
constexpr int kPatternMaxBytes = 24;

static_assert(sizeof(TParamRecord) == kParamRecordSize);
static_assert(sizeof(TDeviceInfo) == kDeviceInfoSize);
static_assert(alignof(TParamRecord) == 1);
static_assert(alignof(TDeviceInfo) == 1);
static_assert(offsetof(TParamRecord, baud_rate) == 0);
static_assert(offsetof(TParamRecord, data_bits) == 4);
static_assert(offsetof(TParamRecord, stop_bits) == 5);
static_assert(offsetof(TParamRecord, parity) == 6);
static_assert(offsetof(TParamRecord, command_mode) == 7);
static_assert(offsetof(TParamRecord, max_packet_len) == 8);
static_assert(offsetof(TParamRecord, packet_interval) == 10);
static_assert(offsetof(TParamRecord, debug_level) == 12);
static_assert(offsetof(TParamRecord, apn) == 13);
static_assert(offsetof(TParamRecord, ppp_user) == 77);
static_assert(offsetof(TParamRecord, ppp_password) == 141);
static_assert(offsetof(TParamRecord, dns1) == 205);
static_assert(offsetof(TParamRecord, dns2) == 209);
static_assert(offsetof(TParamRecord, ping_ip) == 213);
static_assert(offsetof(TParamRecord, ping_host) == 217);
static_assert(offsetof(TParamRecord, ping_interval) == 281);
static_assert(offsetof(TParamRecord, center1_ip) == 282);
static_assert(offsetof(TParamRecord, center1_host) == 286);
static_assert(offsetof(TParamRecord, center1_port) == 350);
static_assert(offsetof(TParamRecord, center1_type) == 352);
static_assert(offsetof(TParamRecord, center2_ip) == 353);
static_assert(offsetof(TParamRecord, center2_host) == 357);
static_assert(offsetof(TParamRecord, center2_port) == 421);
static_assert(offsetof(TParamRecord, center2_type) == 423);
static_assert(offsetof(TParamRecord, center3_ip) == 424);
static_assert(offsetof(TParamRecord, center3_host) == 428);
static_assert(offsetof(TParamRecord, center3_port) == 492);
static_assert(offsetof(TParamRecord, center3_type) == 494);
static_assert(offsetof(TParamRecord, heart_interval) == 495);
static_assert(offsetof(TParamRecord, device_id) == 497);
static_assert(offsetof(TParamRecord, protocol) == 513);
static_assert(offsetof(TParamRecord, id_insert_enable) == 514);
static_assert(offsetof(TParamRecord, id_insert_pos) == 515);
static_assert(offsetof(TParamRecord, heart_enable) == 516);
static_assert(offsetof(TParamRecord, heart_len) == 517);
static_assert(offsetof(TParamRecord, heart_data) == 518);
static_assert(offsetof(TParamRecord, heart_ack_enable) == 542);
static_assert(offsetof(TParamRecord, heart_ack_len) == 543);
static_assert(offsetof(TParamRecord, heart_ack_data) == 544);
static_assert(offsetof(TParamRecord, work_mode) == 568);
static_assert(offsetof(TParamRecord, idle_interval) == 569);
static_assert(offsetof(TParamRecord, reconnect_interval) == 571);
static_assert(offsetof(TParamRecord, drop_wakeup_data) == 573);
static_assert(offsetof(TParamRecord, sms_number) == 574);
static_assert(offsetof(TParamRecord, sms_retransmit) == 606);
static_assert(offsetof(TParamRecord, switch_command) == 607);
static_assert(offsetof(TParamRecord, remote_start_interval) == 613);
static_assert(offsetof(TParamRecord, remote_ip) == 615);
static_assert(offsetof(TParamRecord, remote_host) == 619);
static_assert(offsetof(TParamRecord, remote_port) == 683);
static_assert(offsetof(TParamRecord, sim_pin) == 685);
static_assert(offsetof(TDeviceInfo, product_type) == 0);
static_assert(offsetof(TDeviceInfo, product_model) == 4);
static_assert(offsetof(TDeviceInfo, serial_type) == 16);
static_assert(offsetof(TDeviceInfo, sale_channel) == 20);
static_assert(offsetof(TDeviceInfo, customer_no) == 23);
static_assert(offsetof(TDeviceInfo, sn) == 33);
static_assert(offsetof(TDeviceInfo, reserved) == 49);

enum class TFieldBlock { ParamRecord, DeviceInfo };

enum class TFieldKind {
    Number,        // unsigned little-endian integer of 1, 2 or 4 bytes
    ListByText,    // unsigned number chosen from a list of its decimal texts
    Selector,      // one byte: position of the chosen item of a list
    FlagOne,       // one byte: on exactly when it is 1
    FlagNotZero,   // one byte: on whenever it is not 0
    Address,       // IPv4 as a 4-byte unsigned number, first octet most significant
    Text,          // single-byte characters, zero-filled, no terminator when full
    PatternCount,  // one byte: how many of the following pattern bytes count
    PatternBytes,  // 24 bytes of a pattern; its count byte sits right before it
    Reserved,      // bytes the system neither reads nor writes
};

struct TFieldInfo {
    const char* name;
    TFieldBlock block;
    int offset;
    int width;
    TFieldKind kind;
    // Texts of the window list's items in order (ListByText, Selector).
    std::vector<const char*> items;
};

// Every field of both blocks, in block order (record first), each once.
const std::vector<TFieldInfo>& AllFields();
// The field of that name, or nullptr.
const TFieldInfo* FindField(const char* name);
const TFieldInfo* FindField(const QString& name);
// The field of that name; an unknown name is a programming error and throws
// std::invalid_argument.
const TFieldInfo& Field(const char* name);

// Whole-block byte views.
const std::uint8_t* BlockBytes(const TParamRecord& record);
std::uint8_t* BlockBytes(TParamRecord& record);
const std::uint8_t* BlockBytes(const TDeviceInfo& info);
std::uint8_t* BlockBytes(TDeviceInfo& info);
QByteArray RecordToBytes(const TParamRecord& record);
// Copies the first 690 bytes; false (record untouched) when there are fewer.
bool RecordFromBytes(const QByteArray& bytes, TParamRecord& record);
QByteArray DeviceInfoToBytes(const TDeviceInfo& info);
bool DeviceInfoFromBytes(const QByteArray& bytes, TDeviceInfo& info);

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
