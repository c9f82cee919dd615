/*
 * Runs UnfitValues over several kinds of record. UnfitValues lists the record fields whose values
 * the editing window cannot hold. The records are the factory defaults, hand-edited records,
 * random bytes and the leading bytes of files that are not records. Each item pairs a field
 * descriptor with a display text of the value, and UnfitValuesText joins items into a short
 * summary. Edited records start from FactoryDefaultRecord, so the one changed field is the only
 * field that can be reported.
 */
#include "params/FactoryDefaults.h"
#include "params/RecordCheck.h"

#include "FieldBytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <random>
#include <string>

namespace {

// Keeps the names in the order UnfitValues returns them, so a failing comparison shows which
// fields were flagged.
std::vector<std::string> UnfitNames(const TParamRecord& record)
{
    std::vector<std::string> names;
    for (const TUnfitValue& item : UnfitValues(record))
        names.push_back(item.field->name);
    return names;
}

// Reads at most kParamRecordSize bytes. A shorter file makes RecordFromBytes fail, and the record
// then stays zeroed.
TParamRecord FirstBytesOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    TParamRecord record{};
    EXPECT_TRUE(RecordFromBytes(file.read(kParamRecordSize), record)) << path.toStdString();
    return record;
}

// Unlike PutNumber, no assertion is made on whether SetText accepted the text.
void PutText(TParamRecord& record, const char* name, const QByteArray& text)
{
    SetText(record, Field(name), text);
}

void PutNumber(TParamRecord& record, const char* name, std::uint32_t value)
{
    // ASSERT_TRUE returns only from this helper, so a number too wide for its field is reported
    // and the calling test carries on.
    ASSERT_TRUE(SetUnsigned(record, Field(name), value)) << name;
}

} // namespace

TEST(RecordCheck, TheFactoryRecordAndARecordWithEveryKindOfFitValuePass)
{
    EXPECT_TRUE(UnfitValues(FactoryDefaultRecord()).empty());

    TParamRecord record = FactoryDefaultRecord();
    // Several values sit next to ones the following test rejects: max_packet_len 1024 against
    // 1025, packet_interval 100 against 99, id_insert_pos 32 against 33, heart_len 24 against 25,
    // and remote_start_interval 0 against 9.
    PutText(record, "device_id", "13812345678abcde");
    PutText(record, "apn", QByteArray("caf\xE9.example"));  // Latin-1 letters can be typed
    PutText(record, "sms_number", "+8613800000000");
    PutText(record, "sim_pin", "1234");
    PutNumber(record, "baud_rate", 300);
    PutNumber(record, "parity", 2);
    PutNumber(record, "debug_level", 3);  // "AT", the item the window adds when shown
    PutNumber(record, "max_packet_len", 1024);
    PutNumber(record, "packet_interval", 100);
    PutNumber(record, "remote_start_interval", 0);
    PutNumber(record, "id_insert_pos", 32);
    PutNumber(record, "heart_len", 24);
    PutNumber(record, "command_mode", 1);
    SetAddress(record, Field("dns1"), 0xFFFFFFFFu);  // any address can be shown
    EXPECT_EQ(UnfitNames(record), std::vector<std::string>{});
}

TEST(RecordCheck, EachKindOfValueTheWindowCannotHoldNamesItsField)
{
    // Each case changes one field; shown is the exact display text expected in the report, with
    // texts quoted and control bytes written as \xNN.
    struct Case {
        const char* field;
        std::uint32_t number;  // used when text is null
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"baud_rate", 14400, nullptr, "14400"},
        {"data_bits", 7, nullptr, "7"},
        {"parity", 5, nullptr, "5"},
        {"work_mode", 3, nullptr, "3"},
        {"debug_level", 4, nullptr, "4"},
        {"max_packet_len", 0, nullptr, "0"},
        {"max_packet_len", 1025, nullptr, "1025"},
        {"packet_interval", 99, nullptr, "99"},
        {"idle_interval", 4, nullptr, "4"},
        {"remote_start_interval", 9, nullptr, "9"},
        {"id_insert_pos", 33, nullptr, "33"},
        {"heart_len", 25, nullptr, "25"},
        {"heart_ack_len", 255, nullptr, "255"},
        {"command_mode", 2, nullptr, "2"},
        {"id_insert_enable", 2, nullptr, "2"},
        {"sms_retransmit", 255, nullptr, "255"},
        {"apn", 0, "cm\nnet", "\"cm\\x0Anet\""},
        {"ppp_user", 0, "\x7F", "\"\\x7F\""},
        {"sms_number", 0, "138a", "\"138a\""},
        {"sim_pin", 0, "12 4", "\"12 4\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.shown);
        TParamRecord record = FactoryDefaultRecord();
        if (c.text)
            PutText(record, c.field, QByteArray(c.text));
        else
            PutNumber(record, c.field, c.number);
        const std::vector<TUnfitValue> unfit = UnfitValues(record);
        // Exactly one report is required, so the changed field is the only one flagged and the
        // defaults around it stay fit.
        ASSERT_EQ(unfit.size(), 1u);
        EXPECT_STREQ(unfit[0].field->name, c.field);
        EXPECT_EQ(unfit[0].value.toStdString(), c.shown);
    }
}

TEST(RecordCheck, RandomRecordsAreNeverTakenForParameterRecords)
{
    // The fixed seed gives the same 500 records on every run.
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 500; ++n) {
        TParamRecord record;
        for (std::uint8_t& b : record.bytes)
            b = static_cast<std::uint8_t>(byte(random));
        // At least three reports are required, not one, so a random record that nearly passes
        // still stands well apart from a real one.
        EXPECT_GE(UnfitValues(record).size(), 3u) << "record " << n;
    }
}

TEST(RecordCheck, APictureAndAProgramAreNoParameterRecords)
{
    const TParamRecord picture = FirstBytesOf(QStringLiteral(KESTRO_SOURCE_DIR "/docs/screenshot.png"));
    const std::vector<TUnfitValue> pictureUnfit = UnfitValues(picture);
    // With a limit of 1, UnfitValuesText names the first report and marks the rest with an
    // ellipsis.
    ASSERT_FALSE(pictureUnfit.empty());
    // "\x89PNG" read as a little-endian number.
    EXPECT_EQ(UnfitValuesText(pictureUnfit, 1).toStdString(), "baud_rate = 1196314761, ...");
}

TEST(RecordCheck, AProgramIsNoParameterRecord)
{
    const QString self = QStringLiteral("/proc/self/exe");
    // /proc/self/exe is the running program on Linux; where it does not exist the test is skipped.
    if (!QFileInfo::exists(self))
        GTEST_SKIP() << "this system shows no program file at " << self.toStdString();
    // This test program, an ELF file: "\x7F" "ELF" read as a little-endian number.
    const TParamRecord program = FirstBytesOf(self);
    const std::vector<TUnfitValue> programUnfit = UnfitValues(program);
    // At least two reports are needed so that the summary with limit 1 must end in the ellipsis.
    ASSERT_GE(programUnfit.size(), 2u);
    EXPECT_EQ(UnfitValuesText(programUnfit, 1).toStdString(), "baud_rate = 1179403647, ...");
}

TEST(RecordCheck, TheSummaryNamesTheFirstFieldsAndMarksTheRest)
{
    TParamRecord record = FactoryDefaultRecord();
    // Two reports are shown in full. With four, only the first three are named before the
    // ellipsis. An empty list gives empty text.
    PutNumber(record, "baud_rate", 1);
    PutNumber(record, "data_bits", 2);
    EXPECT_EQ(UnfitValuesText(UnfitValues(record)).toStdString(), "baud_rate = 1, data_bits = 2");
    PutNumber(record, "parity", 3);
    PutNumber(record, "command_mode", 4);
    EXPECT_EQ(UnfitValuesText(UnfitValues(record)).toStdString(), "baud_rate = 1, data_bits = 2, parity = 3, ...");
    EXPECT_EQ(UnfitValuesText({}).toStdString(), "");
}
