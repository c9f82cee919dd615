/*
 * Pins the factory default record, checking fields by accessor and unnamed stretches as raw bytes.
 * It then checks that each listed default, once turned into field text, passes that field's own
 * check and never targets a reserved field.
 */
#include "params/FactoryDefaults.h"
#include "params/FieldChecks.h"
#include "params/Latin1Text.h"

#include "FieldBytes.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FactoryDefaults, RecordHoldsTheDefaultValues)
{
    const TParamRecord record = FactoryDefaultRecord();
    const QByteArray bytes = RecordToBytes(record);
    // The first thirteen bytes are compared as raw bytes rather than through field accessors.
    EXPECT_EQ(bytes.mid(0, 4), QByteArray::fromHex("00c20100"));
    EXPECT_EQ(bytes.mid(4, 4), QByteArray::fromHex("08010000"));
    EXPECT_EQ(bytes.mid(8, 5), QByteArray::fromHex("00042c0102"));
    EXPECT_EQ(GetText(record, Field("apn")), QByteArray("cmnet"));
    EXPECT_EQ(GetUnsigned(record, Field("center1_port")), 51001u);
    EXPECT_EQ(FieldByte(record, "center1_type"), 1);
    EXPECT_EQ(GetUnsigned(record, Field("center2_port")), 40002u);
    EXPECT_EQ(GetUnsigned(record, Field("center3_port")), 40003u);
    EXPECT_EQ(FieldByte(record, "center2_type"), 0);
    EXPECT_EQ(GetUnsigned(record, Field("heart_interval")), 30u);
    EXPECT_EQ(GetUnsigned(record, Field("idle_interval")), 300u);
    EXPECT_EQ(GetUnsigned(record, Field("reconnect_interval")), 300u);
    EXPECT_EQ(GetText(record, Field("switch_command")), QByteArray("++++++"));
    EXPECT_EQ(GetUnsigned(record, Field("remote_start_interval")), 1440u);
    EXPECT_EQ(GetUnsigned(record, Field("remote_port")), 51010u);
    EXPECT_EQ(GetText(record, Field("center1_host")), QByteArray(kDefaultCenterHostName));
    EXPECT_EQ(GetText(record, Field("remote_host")), QByteArray(kDefaultCenterHostName));
    EXPECT_EQ(bytes.mid(497, 16), QByteArray(16, '\0')); // device_id: the caller's
    EXPECT_EQ(bytes.mid(513, 55), QByteArray(55, '\0')); // protocol, insert, patterns off
    EXPECT_EQ(bytes.right(5), QByteArray(5, '\0'));
}

TEST(FactoryDefaults, HostNameFitsAHostField)
{
    // The name is stored in host fields such as center1_host and remote_host, so it must be
    // non-empty and at most 63 characters long.
    EXPECT_LE(std::strlen(kDefaultCenterHostName), 63u);
    EXPECT_GT(std::strlen(kDefaultCenterHostName), 0u);
}

TEST(FactoryDefaults, EveryDefaultPassesItsFieldsExitCheck)
{
    for (const TDefaultValue& value : FactoryDefaultValues()) {
        SCOPED_TRACE(value.field);
        const TFieldInfo& field = Field(value.field);
        QString text;
        if (value.text)
            text = QString::fromLatin1(value.text);
        else if (field.kind == TFieldKind::Address)
            text = AddressToText(value.number);
        else
            text = QString::number(value.number);
        EXPECT_TRUE(CheckFieldText(field, text, QStringLiteral("0.0.0.0")).Ok());
        EXPECT_NE(field.kind, TFieldKind::Reserved);
    }
}
