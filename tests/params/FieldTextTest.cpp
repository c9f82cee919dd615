/*
 * Checks how a field of a parameter record or device information block turns into the text the
 * window shows, and how typed text is checked and written back. FieldValueText reads one field.
 * SetFieldFromText parses text for one field and returns a result that is either Ok or carries a
 * reason naming the field and how it was refused. Each edit case starts from a fresh factory
 * default record, and a refused edit must leave the record's bytes as they were. The last test
 * feeds every shown default back through editing into a zeroed record and requires the defaults'
 * bytes again.
 */
#include "params/FactoryDefaults.h"
#include "params/FieldText.h"

#include "FieldBytes.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FieldText, ValuesShowAsTheWindowShowsThem)
{
    // The record is changed at the byte level so it holds values the window could not enter: a
    // parity past the named choices, a count over the 24-byte pattern, flags of 2 and a non-ASCII
    // APN byte.
    TParamRecord record = FactoryDefaultRecord();
    *FieldBytes(record, "parity") = 5;
    *FieldBytes(record, "heart_len") = 40;
    std::memset(FieldBytes(record, "heart_data"), 0xAB, FieldWidth("heart_data"));
    *FieldBytes(record, "command_mode") = 2;
    *FieldBytes(record, "id_insert_enable") = 2;
    // 0x0A0C8586 shows with its highest byte first: 0x0A, 0x0C, 0x85 and 0x86 read as
    // 10.12.133.134.
    SetAddress(record, Field("ping_ip"), 0x0A0C8586u);
    FieldBytes(record, "apn")[0] = 0xE9;

    struct ShowCase {
        const char* field;
        QString text;
    };
    // Fields not set above show factory defaults. A stored 2 shows as 1 for command_mode, where
    // any nonzero value is on, and as 0 for id_insert_enable, where only 1 is. heart_len shows 40
    // as stored, while heart_data shows only 24 bytes, the most a pattern holds.
    const ShowCase cases[] = {
        {"baud_rate", QStringLiteral("115200")},
        {"center1_port", QStringLiteral("51001")},
        {"debug_level", QStringLiteral("DEBUG")},
        {"center1_type", QStringLiteral("UDP")},
        {"work_mode", QStringLiteral("ONLINE")},
        {"parity", QStringLiteral("5")},
        {"command_mode", QStringLiteral("1")},
        {"id_insert_enable", QStringLiteral("0")},
        {"ping_ip", QStringLiteral("10.12.133.134")},
        {"apn", QString::fromLatin1("\xE9mnet")},
        {"switch_command", QStringLiteral("++++++")},
        {"heart_len", QStringLiteral("40")},
        {"heart_data", QStringLiteral("AB ").repeated(24)},
        {"heart_ack_data", QString()},
        {"device_id", QString()},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(FieldValueText(record, Field(c.field)), c.text);
    }

    // The serial number fills all 16 bytes with no terminator and still shows in full.
    TDeviceInfo info{};
    std::memcpy(FieldBytes(info, "sn"), "SN0123456789ABCD", 16);
    EXPECT_EQ(FieldValueText(info, Field("sn")), QStringLiteral("SN0123456789ABCD"));
}

TEST(FieldText, EditsAreCheckedAndNeverStoredChanged)
{
    struct EditCase {
        const char* field;
        const char* text;
        bool accepted;
        const char* shownAfter; // nullptr: as typed
    };
    const EditCase cases[] = {
        {"center1_port", "40009", true, nullptr},
        {"center1_port", "65536", false, nullptr},
        {"center1_port", "70000", false, nullptr},
        {"center1_port", "-1", false, nullptr},     // passes the check, but does not fit
        {"center1_port", "", false, nullptr},
        {"ping_interval", "255", true, nullptr},
        {"ping_interval", "300", false, nullptr},   // would otherwise be stored as 44
        {"max_packet_len", "0", false, nullptr},
        {"remote_start_interval", "5", false, nullptr},
        {"baud_rate", "9600", true, nullptr},
        {"baud_rate", "14400", false, nullptr},
        {"parity", "even", true, "EVEN"},
        {"parity", "1", true, "ODD"},
        {"parity", "3", false, nullptr},
        {"work_mode", "ONLY SMS", true, nullptr},
        {"heart_enable", "on", true, "1"},
        {"heart_enable", "2", false, nullptr},
        {"center2_ip", "010.0.0.1", true, "8.0.0.1"},
        {"center2_ip", "255.255.255.255", false, nullptr},
        {"center2_ip", "", false, nullptr},
        {"ping_ip", "", true, "0.0.0.0"},
        {"ping_ip", "255.255.255.255", true, nullptr},
        {"ping_ip", "1.2.3.4.5", false, nullptr},
        {"dns2", "8.8.4.4", false, nullptr},        // the record's primary is 0.0.0.0
        {"dns2", "0.0.0.0", true, nullptr},
        {"switch_command", "+++", false, nullptr},
        {"switch_command", "AT+CFG", true, nullptr},
        {"sim_pin", "12345", true, nullptr},
        {"sim_pin", "123456", false, nullptr},
        {"apn", "caf\xE9", true, nullptr},
        {"heart_data", "01,02", true, "01 02 "},
        {"heart_data", "", true, nullptr},
        {"heart_len", "24", true, nullptr},
        {"heart_len", "25", false, nullptr},
        {"sn", "X", false, nullptr},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.text);
        // A fresh default record per case keeps one accepted edit from changing what the next case
        // starts from.
        TParamRecord record = FactoryDefaultRecord();
        const QByteArray before = RecordToBytes(record);
        const auto set = SetFieldFromText(record, Field(c.field), QString::fromLatin1(c.text));
        EXPECT_EQ(set.Ok(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(FieldValueText(record, Field(c.field)),
                      QString::fromLatin1(c.shownAfter ? c.shownAfter : c.text));
        } else {
            // A refusal names the field by pointer to its entry and leaves every byte of the
            // record as it was.
            EXPECT_EQ(set.Reason().Field, &Field(c.field));
            EXPECT_EQ(RecordToBytes(record), before);
        }
    }
}

TEST(FieldText, TextsThatCannotBeStoredUnchangedAreRefused)
{
    TParamRecord record = FactoryDefaultRecord();
    const auto tooLong = SetFieldFromText(record, Field("heart_data"), QStringLiteral("00").repeated(25));
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(ReasonText(tooLong.Reason()), QStringLiteral("heart_data: a pattern holds at most 24 bytes"));
    // Text a field cannot hold as given: a character with no Latin-1 byte, in a text field and a
    // pattern field, and a NUL inside the text.
    const std::pair<const char*, QString> refused[] = {
        {"apn", QString::fromUtf8("\xE2\x82\xAC")},
        {"heart_ack_data", QString::fromUtf8("\xE2\x82\xAC")},
        {"apn", QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")},
    };
    for (const auto& [field, text] : refused) {
        const auto set = SetFieldFromText(record, Field(field), text);
        ASSERT_FALSE(set) << field;
        EXPECT_EQ(set.Reason().Kind, TRefusalKind::CannotBeStored) << field;
    }
    EXPECT_EQ(RecordToBytes(record), RecordToBytes(FactoryDefaultRecord()));
}

TEST(FieldText, EveryShownValueOfTheDefaultsEditsBackToTheSameRecord)
{
    const TParamRecord defaults = FactoryDefaultRecord();
    TParamRecord record{};
    for (const TFieldInfo& field : AllFields()) {
        // Pattern counts are skipped, yet the final comparison covers their bytes too.
        if (field.block != TFieldBlock::ParamRecord || field.kind == TFieldKind::PatternCount)
            continue;
        SCOPED_TRACE(field.name);
        const auto set = SetFieldFromText(record, field, FieldValueText(defaults, field));
        EXPECT_TRUE(set) << (set ? std::string() : ReasonText(set.Reason()).toStdString());
    }
    EXPECT_EQ(RecordToBytes(record), RecordToBytes(defaults));
}
