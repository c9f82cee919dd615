/*
 * Checks the parameter record and device-info layouts against offset tables typed in separately.
 * It then exercises each field accessor on zeroed records: little-endian numbers with width
 * limits, addresses, zero-padded text, flags, list items, counted patterns and whole-record
 * copies. Fields are reached through Field and FindField descriptors and raw bytes are poked with
 * the FieldBytes helpers. Results are read back through RecordToBytes slices, so the stored byte
 * position is checked as well as the round trip. The last two tests check that Latin-1 conversion
 * keeps every nonzero byte and cuts or replaces what it cannot hold.
 */
#include "params/Latin1Text.h"
#include "params/ParamRecord.h"

#include "FieldBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// One expected field: the name FindField is asked for, its byte offset from the start of its own
// block, and its width in bytes.
struct LayoutRow {
    const char* name;
    int offset;
    int width;
};

// The record's layout as the unit defines it, typed in independently of the code.
const LayoutRow kRecordLayout[] = {
    {"baud_rate", 0, 4},
    {"data_bits", 4, 1},
    {"stop_bits", 5, 1},
    {"parity", 6, 1},
    {"command_mode", 7, 1},
    {"max_packet_len", 8, 2},
    {"packet_interval", 10, 2},
    {"debug_level", 12, 1},
    {"apn", 13, 64},
    {"ppp_user", 77, 64},
    {"ppp_password", 141, 64},
    {"dns1", 205, 4},
    {"dns2", 209, 4},
    {"ping_ip", 213, 4},
    {"ping_host", 217, 64},
    {"ping_interval", 281, 1},
    {"center1_ip", 282, 4},
    {"center1_host", 286, 64},
    {"center1_port", 350, 2},
    {"center1_type", 352, 1},
    {"center2_ip", 353, 4},
    {"center2_host", 357, 64},
    {"center2_port", 421, 2},
    {"center2_type", 423, 1},
    {"center3_ip", 424, 4},
    {"center3_host", 428, 64},
    {"center3_port", 492, 2},
    {"center3_type", 494, 1},
    {"heart_interval", 495, 2},
    {"device_id", 497, 16},
    {"protocol", 513, 1},
    {"id_insert_enable", 514, 1},
    {"id_insert_pos", 515, 1},
    {"heart_enable", 516, 1},
    {"heart_len", 517, 1},
    {"heart_data", 518, 24},
    {"heart_ack_enable", 542, 1},
    {"heart_ack_len", 543, 1},
    {"heart_ack_data", 544, 24},
    {"work_mode", 568, 1},
    {"idle_interval", 569, 2},
    {"reconnect_interval", 571, 2},
    {"drop_wakeup_data", 573, 1},
    {"sms_number", 574, 32},
    {"sms_retransmit", 606, 1},
    {"switch_command", 607, 6},
    {"remote_start_interval", 613, 2},
    {"remote_ip", 615, 4},
    {"remote_host", 619, 64},
    {"remote_port", 683, 2},
    {"sim_pin", 685, 5},
};

// Offsets restart at zero because these fields live in the separate 100-byte TDeviceInfo, not in
// the parameter record.
const LayoutRow kDeviceInfoLayout[] = {
    {"product_type", 0, 4},
    {"product_model", 4, 12},
    {"serial_type", 16, 4},
    {"sale_channel", 20, 3},
    {"customer_no", 23, 10},
    {"sn", 33, 16},
    {"reserved", 49, 51},
};

// The cast keeps only the low byte of each int, so values above 0x7F such as 0xC2 can be written
// as plain numbers instead of char escapes.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Comparing a slice of the serialized record checks where a value lands, not only that it reads
// back.
QByteArray Slice(const TParamRecord& record, int offset, int width)
{
    return RecordToBytes(record).mid(offset, width);
}

} // namespace

// SCOPED_TRACE labels each failure with the row's name. ASSERT_NE returns from this helper, so
// rows after the first unknown name in a table go unchecked.
template <std::size_t N>
void ExpectLayout(const LayoutRow (&rows)[N], TFieldBlock block)
{
    for (const LayoutRow& row : rows) {
        SCOPED_TRACE(row.name);
        const TFieldInfo* field = FindField(row.name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->block, block);
        EXPECT_EQ(field->offset, row.offset);
        EXPECT_EQ(field->width, row.width);
    }
}

TEST(ParamRecordLayout, EveryFieldHasItsOffsetAndWidth)
{
    ExpectLayout(kRecordLayout, TFieldBlock::ParamRecord);
    ExpectLayout(kDeviceInfoLayout, TFieldBlock::DeviceInfo);
}

TEST(ParamRecordLayout, TableCoversEachBlockWithoutGapsOrRepeats)
{
    // Walks AllFields in order with a running end per block. Each field must start exactly where
    // the previous field of its block ended, which rules out gaps and overlaps at once, and
    // insert().second catches a repeated name. Example: baud_rate ends at 4, so data_bits must
    // start at 4.
    int recordEnd = 0;
    int infoEnd = 0;
    std::set<std::string> names;
    for (const TFieldInfo& field : AllFields()) {
        SCOPED_TRACE(field.name);
        EXPECT_TRUE(names.insert(field.name).second);
        int& end = field.block == TFieldBlock::ParamRecord ? recordEnd : infoEnd;
        EXPECT_EQ(field.offset, end);
        end = field.offset + field.width;
    }
    // The final ends must match the struct sizes, so the table reaches the last byte: sim_pin at
    // 685 with width 5 ends at 690.
    EXPECT_EQ(recordEnd, 690);
    EXPECT_EQ(infoEnd, 100);
    EXPECT_EQ(sizeof(TParamRecord), 690u);
    EXPECT_EQ(sizeof(TDeviceInfo), 100u);
}

TEST(ParamRecordLayout, UnknownNameIsFoundNowhere)
{
    EXPECT_EQ(FindField("no_such_field"), nullptr);
    // A QString lookup yields the same descriptor object as Field, an empty QString finds nothing,
    // and Field throws where FindField returns null.
    EXPECT_EQ(FindField(QStringLiteral("sim_pin")), &Field("sim_pin"));
    EXPECT_EQ(FindField(QString()), nullptr);
    EXPECT_THROW(Field("no_such_field"), std::invalid_argument);
}

TEST(ParamRecordEncoding, NumbersAreLittleEndianAtTheirOffsets)
{
    TParamRecord record{};
    ASSERT_TRUE(SetUnsigned(record, Field("baud_rate"), 115200));
    ASSERT_TRUE(SetUnsigned(record, Field("max_packet_len"), 1024));
    // 115200 is 0x0001C200, stored low byte first; 1024 is 0x0400, giving 00 04.
    EXPECT_EQ(Slice(record, 0, 4), Bytes({0x00, 0xC2, 0x01, 0x00}));
    EXPECT_EQ(Slice(record, 8, 2), Bytes({0x00, 0x04}));
    EXPECT_EQ(GetUnsigned(record, Field("baud_rate")), 115200u);
    EXPECT_EQ(GetUnsigned(record, Field("max_packet_len")), 1024u);
}

TEST(ParamRecordEncoding, ValueWiderThanItsFieldIsRefusedUntouched)
{
    TParamRecord record{};
    // 70000 is above the two-byte maximum of 65535 and 300 is above one byte's 255. Both writes
    // return false and leave the earlier values, while the exact maxima are accepted.
    ASSERT_TRUE(SetUnsigned(record, Field("center1_port"), 40009));
    EXPECT_FALSE(SetUnsigned(record, Field("center1_port"), 70000));
    EXPECT_FALSE(SetUnsigned(record, Field("ping_interval"), 300));
    EXPECT_EQ(GetUnsigned(record, Field("center1_port")), 40009u);
    EXPECT_EQ(GetUnsigned(record, Field("ping_interval")), 0u);
    EXPECT_TRUE(SetUnsigned(record, Field("ping_interval"), 255));
    EXPECT_TRUE(SetUnsigned(record, Field("center1_port"), 65535));
}

TEST(ParamRecordEncoding, AddressIsHostOrderStoredLittleEndian)
{
    TParamRecord record{};
    SetAddress(record, Field("center1_ip"), 0xC0A8010Au); // 192.168.1.10
    // The address is a host-order 32-bit number stored little-endian like any other number, so its
    // last octet comes first in the record.
    EXPECT_EQ(Slice(record, 282, 4), Bytes({0x0A, 0x01, 0xA8, 0xC0}));
    SetAddress(record, Field("ping_ip"), 0x0A0C8586u); // 10.12.133.134
    EXPECT_EQ(Slice(record, 213, 4), Bytes({0x86, 0x85, 0x0C, 0x0A}));
    EXPECT_EQ(GetAddress(record, Field("ping_ip")), 0x0A0C8586u);
}

TEST(ParamRecordEncoding, TextFieldsReadUpToFirstZeroOrWholeWidth)
{
    TParamRecord record{};
    // A zeroed field reads as empty text. A field with no zero reads as all 64 bytes and stops at
    // its width. A zero at index 3 ends the text there.
    EXPECT_EQ(GetText(record, Field("apn")), QByteArray());
    std::memset(FieldBytes(record, "apn"), 'x', FieldWidth("apn"));
    EXPECT_EQ(GetText(record, Field("apn")), QByteArray(64, 'x'));
    FieldBytes(record, "apn")[0] = 0;
    EXPECT_EQ(GetText(record, Field("apn")), QByteArray());
    FieldBytes(record, "apn")[0] = 'a';
    FieldBytes(record, "apn")[3] = 0;
    EXPECT_EQ(GetText(record, Field("apn")), QByteArray("axx"));
}

TEST(ParamRecordEncoding, WritingTextZeroFillsAndNeverRunsIntoTheNextField)
{
    TParamRecord record{};
    std::memset(FieldBytes(record, "apn"), 'x', FieldWidth("apn"));
    // A shorter text zero-fills the remaining 59 bytes, clearing the x bytes left from before.
    EXPECT_TRUE(SetText(record, Field("apn"), "cmnet"));
    EXPECT_EQ(Slice(record, 13, 64), QByteArray("cmnet") + QByteArray(59, '\0'));

    // ppp_user directly follows apn, so its first byte would show an overrun. The 70-byte text is
    // refused with false, yet the field holds its first 64 bytes afterwards.
    FieldBytes(record, "ppp_user")[0] = 'u';
    EXPECT_FALSE(SetText(record, Field("apn"), QByteArray(70, 'y')));
    EXPECT_EQ(Slice(record, 13, 64), QByteArray(64, 'y'));
    EXPECT_EQ(FieldBytes(record, "ppp_user")[0], 'u');
}

TEST(ParamRecordEncoding, SimPinIsTheLastFiveBytes)
{
    TParamRecord record{};
    // sim_pin fills the last five bytes of the 690-byte record with no terminating zero, and
    // nothing before offset 685 changes.
    EXPECT_TRUE(SetText(record, Field("sim_pin"), "12345"));
    EXPECT_EQ(RecordToBytes(record).right(5), QByteArray("12345"));
    EXPECT_EQ(Slice(record, 0, 685), QByteArray(685, '\0'));
}

TEST(ParamRecordEncoding, FlagsFollowTheirFieldsRule)
{
    TParamRecord record{};
    *FieldBytes(record, "command_mode") = 2;
    *FieldBytes(record, "id_insert_enable") = 2;
    // The same raw byte 2 reads as true for command_mode but false for id_insert_enable, so each
    // field has its own rule for what counts as set. Writes store exactly 1 or 0.
    EXPECT_TRUE(GetFlag(record, Field("command_mode")));
    EXPECT_FALSE(GetFlag(record, Field("id_insert_enable")));
    SetFlag(record, Field("id_insert_enable"), true);
    EXPECT_EQ(FieldByte(record, "id_insert_enable"), 1);
    SetFlag(record, Field("command_mode"), false);
    EXPECT_EQ(FieldByte(record, "command_mode"), 0);
}

TEST(ParamRecordEncoding, ListItemsAreFoundByPositionOrByText)
{
    // Plain lists match by position: parity has items 0 to 2, so 3 has no index. baud_rate and
    // stop_bits map a stored value to its item: 115200 is item 0, 300 is item 9, stop bits 2 is
    // item 1. The value 14400 and seven data bits match no item.
    EXPECT_EQ(ItemIndex(Field("parity"), 2), 2);
    EXPECT_EQ(ItemIndex(Field("parity"), 3), std::nullopt);
    EXPECT_EQ(ItemIndex(Field("debug_level"), 3), 3);
    EXPECT_STREQ(Field("work_mode").items.at(2), "ONLY SMS");
    EXPECT_STREQ(Field("protocol").items.at(2), "ZK-LYN");
    EXPECT_EQ(ItemIndex(Field("baud_rate"), 115200), 0);
    EXPECT_EQ(ItemIndex(Field("baud_rate"), 300), 9);
    EXPECT_EQ(ItemIndex(Field("baud_rate"), 14400), std::nullopt);
    EXPECT_EQ(ItemIndex(Field("stop_bits"), 2), 1);
    EXPECT_EQ(ItemIndex(Field("data_bits"), 7), std::nullopt);
}

TEST(ParamRecordEncoding, PatternReadsAtMostItsFieldWhateverTheCount)
{
    TParamRecord record{};
    // heart_ack_enable sits right after heart_data. Setting it to 0x22 shows that a read stops at
    // the field's 24 bytes even when heart_len claims 200.
    std::memset(FieldBytes(record, "heart_data"), 0x11, FieldWidth("heart_data"));
    *FieldBytes(record, "heart_ack_enable") = 0x22;
    *FieldBytes(record, "heart_len") = 3;
    EXPECT_EQ(GetPattern(record, Field("heart_data")), QByteArray(3, 0x11));
    *FieldBytes(record, "heart_len") = 200;
    EXPECT_EQ(GetPattern(record, Field("heart_data")), QByteArray(24, 0x11));
}

TEST(ParamRecordEncoding, PatternWriteSetsCountZeroFillsAndRefusesMoreThan24)
{
    TParamRecord record{};
    // The field starts filled with 0x55 so the zero-fill of the 22 unused bytes is visible; the
    // write also sets heart_ack_len to the pattern's length.
    std::memset(FieldBytes(record, "heart_ack_data"), 0x55, FieldWidth("heart_ack_data"));
    EXPECT_TRUE(SetPattern(record, Field("heart_ack_data"), Bytes({0x01, 0x02})));
    EXPECT_EQ(FieldByte(record, "heart_ack_len"), 2);
    EXPECT_EQ(Slice(record, 544, 24), Bytes({0x01, 0x02}) + QByteArray(22, '\0'));

    // 25 bytes exceed the 24-byte field: the call fails and the count stays 2. work_mode, the byte
    // after heart_ack_data, stays zero even after a full 24-byte write.
    EXPECT_FALSE(SetPattern(record, Field("heart_ack_data"), QByteArray(25, 0x7F)));
    EXPECT_EQ(FieldByte(record, "heart_ack_len"), 2);
    EXPECT_EQ(FieldByte(record, "work_mode"), 0);
    EXPECT_TRUE(SetPattern(record, Field("heart_ack_data"), QByteArray(24, 0x7F)));
    EXPECT_EQ(FieldByte(record, "heart_ack_len"), 24);
    EXPECT_EQ(FieldByte(record, "work_mode"), 0);
}

TEST(ParamRecordEncoding, FieldOfTheOtherBlockIsRefused)
{
    TParamRecord record{};
    TDeviceInfo info{};
    // A descriptor belongs to one block, and using it with the other struct throws
    // invalid_argument instead of reading at that offset.
    EXPECT_THROW(GetText(record, Field("sn")), std::invalid_argument);
    EXPECT_THROW(GetText(info, Field("apn")), std::invalid_argument);
}

TEST(ParamRecordEncoding, DeviceInfoTextsAreRead)
{
    TDeviceInfo info{};
    // sn fills all 16 bytes with no zero and reserved follows it, so reading sn must stop at its
    // width and leave out the R.
    std::memset(FieldBytes(info, "sn"), 'S', FieldWidth("sn"));
    FieldBytes(info, "reserved")[0] = 'R';
    EXPECT_EQ(GetText(info, Field("sn")), QByteArray(16, 'S'));
    EXPECT_TRUE(SetText(info, Field("product_type"), "DTU"));
    // "DTU" in the four-byte product_type is followed by one zero byte.
    EXPECT_EQ(DeviceInfoToBytes(info).left(4), QByteArray("DTU") + QByteArray(1, '\0'));
}

TEST(ParamRecordEncoding, WholeRecordCopiesNeedAllItsBytes)
{
    TParamRecord record{};
    *FieldBytes(record, "protocol") = 7;
    // 689 bytes is one short of 690, so the copy fails and protocol keeps 7. Longer input succeeds
    // using only the first 690 bytes.
    EXPECT_FALSE(RecordFromBytes(QByteArray(689, 'z'), record));
    EXPECT_EQ(FieldByte(record, "protocol"), 7);
    EXPECT_TRUE(RecordFromBytes(QByteArray(1000, 'z'), record));
    EXPECT_EQ(RecordToBytes(record), QByteArray(690, 'z'));
}

TEST(Latin1Text, EveryByteSurvivesTheRoundTrip)
{
    // Byte zero is left out because text ends at the first zero; the other 255 bytes must each map
    // to one character and back.
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = Latin1ToText(all);
    EXPECT_EQ(text.size(), 255);
    // Each byte maps to the character with the same code, so index 0xE8 holds U+00E9.
    EXPECT_EQ(text.at(0xE9 - 1), QChar(0xE9));
    EXPECT_EQ(TextToLatin1(text), all);

    TParamRecord record{};
    // 64 bytes is exactly the width of center1_host, so the high bytes fill it with no zero and
    // must read back unchanged.
    const QByteArray high = all.right(64); // 0xC0..0xFF
    EXPECT_TRUE(SetText(record, Field("center1_host"), TextToLatin1(Latin1ToText(high))));
    EXPECT_EQ(GetText(record, Field("center1_host")), high);
}

TEST(Latin1Text, CutsToWidthAndTellsWhatNoByteCanHold)
{
    // The width argument keeps at most five bytes. A character outside Latin-1 fails IsLatin1Text
    // and is written as a question mark.
    EXPECT_EQ(TextToLatin1("123456789", 5), QByteArray("12345"));
    EXPECT_EQ(TextToLatin1("123", 5), QByteArray("123"));
    EXPECT_TRUE(IsLatin1Text(QString::fromLatin1("caf\xE9")));
    EXPECT_FALSE(IsLatin1Text(QString::fromUtf8("\xE2\x82\xAC")));
    EXPECT_EQ(TextToLatin1(QString::fromUtf8("\xE2\x82\xAC")), QByteArray("?"));
}
