// show, diff and edit on parameter files made with params' own writer.

#include "CliRun.h"
#include "SimProcess.h"

#include "params/FactoryDefaults.h"
#include "params/InetAddr.h"
#include "params/ParamFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A record the window builds: its heartbeat pattern is enabled.
TParamRecord SampleRecord()
{
    // SampleRecord starts from factory defaults so that every field it does not set holds the
    // value show and diff report as unchanged. It then sets two secrets, an address, a mode and a
    // three-byte pattern, which the show, diff and edit tests below look for by their exact text.
    TParamRecord record = FactoryDefaultRecord();
    SetUnsigned(record, Field("heart_enable"), 1);
    SetText(record, Field("device_id"), QByteArray("13812345678"));
    // The password and the PIN are the values the masking tests search for in the output, so that
    // no part of them is printed unless --show-secrets is given.
    SetText(record, Field("ppp_password"), QByteArray("s3cret-pw"));
    SetText(record, Field("sim_pin"), QByteArray("4711"));
    SetAddress(record, Field("center1_ip"), *ParseInetAddr(QStringLiteral("192.168.1.10")));
    SetUnsigned(record, Field("work_mode"), 1);
    // The pattern is three bytes long, so show reports heart_len as 3 and heart_data as "01 AB
    // FF". The byte values cover a leading zero and letters in the hex output.
    SetPattern(record, Field("heart_data"), QByteArray("\x01\xAB\xFF", 3));
    return record;
}

// WriteRecord writes through params' own writer rather than raw bytes, so the file has the form
// the tool reads. It uses EXPECT_TRUE because gtest's ASSERT macros can only be used in functions
// that return void.
QString WriteRecord(const TParamRecord& record, const QString& name = QStringLiteral("params.bin"))
{
    const QString path = TempFilePath(name);
    EXPECT_TRUE(WriteParamFile(path, record));
    return path;
}

// WriteBytes writes arbitrary bytes without going through WriteParamFile, so a test can build a
// file of any length. The QFile destructor closes and flushes the file at the end of the function.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(CliShow, ListsEveryFieldInRecordOrderAsTheWindowShowsIt)
{
    const TCliRun run = RunCli({"show", WriteRecord(SampleRecord())});
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    EXPECT_TRUE(run.err.isEmpty());
    const QStringList lines = run.OutLines();
    QStringList names;
    // Each show line has the form "name = value", so the part before the first " = " is the field
    // name.
    for (const QString& line : lines)
        names << line.section(QStringLiteral(" = "), 0, 0);
    QStringList recordNames;
    // Only fields of the parameter record block are expected; device-information fields are not
    // part of show's output.
    for (const TFieldInfo& field : AllFields())
        if (field.block == TFieldBlock::ParamRecord)
            recordNames << QLatin1String(field.name);
    // Comparing whole lists checks three things at once: the order, that no field is missing and
    // that no extra line appears.
    EXPECT_EQ(names, recordNames);
    EXPECT_EQ(ValueOf(lines, "baud_rate"), "115200");
    EXPECT_EQ(ValueOf(lines, "center1_ip"), "192.168.1.10");
    EXPECT_EQ(ValueOf(lines, "work_mode"), "WAKEUP");
    EXPECT_EQ(ValueOf(lines, "heart_len"), "3");
    EXPECT_EQ(ValueOf(lines, "heart_data"), "01 AB FF");
    EXPECT_EQ(ValueOf(lines, "device_id"), "13812345678");
    // Both secrets print as the same eight asterisks although they differ in length, so the mask
    // gives away nothing about their length.
    EXPECT_EQ(ValueOf(lines, "ppp_password"), "********");
    EXPECT_EQ(ValueOf(lines, "sim_pin"), "********");
    // Checking the whole output catches a secret that leaks in some line other than its own
    // field's line.
    EXPECT_FALSE(run.Out().contains("s3cret")) << "a secret was shown";
    EXPECT_FALSE(run.Out().contains("4711")) << "a secret was shown";
}

TEST(CliShow, ShowsSecretsOnlyWhenAskedAndEmptySecretsAsEmpty)
{
    const QString file = WriteRecord(SampleRecord());
    const QStringList lines = RunCli({"show", file, "--show-secrets"}).OutLines();
    EXPECT_EQ(ValueOf(lines, "ppp_password"), "s3cret-pw");
    EXPECT_EQ(ValueOf(lines, "sim_pin"), "4711");

    TParamRecord empty = SampleRecord();
    // An empty secret is printed as an empty value, not masked, so a technician can see that no
    // secret is set.
    SetText(empty, Field("sim_pin"), QByteArray());
    EXPECT_EQ(ValueOf(RunCli({"show", WriteRecord(empty)}).OutLines(), "sim_pin"), "");
}

TEST(CliShow, JsonHoldsEveryFieldWithSecretsMasked)
{
    const TCliRun run = RunCli({"show", "--json", WriteRecord(SampleRecord())});
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    // error is zero-initialised so that its code can be checked after fromJson. object() returns
    // an empty object when the text is not a JSON object, so the parse error is what tells the two
    // failure cases apart.
    QJsonParseError error{};
    const QJsonObject object = QJsonDocument::fromJson(run.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
    int recordFields = 0;
    for (const TFieldInfo& field : AllFields())
        recordFields += field.block == TFieldBlock::ParamRecord ? 1 : 0;
    // One key per record field. Duplicate keys in JSON would collapse, so a matching count also
    // shows that no field was dropped.
    EXPECT_EQ(object.size(), recordFields);
    // toInt shows that ports are emitted as JSON numbers, while addresses and modes are emitted as
    // strings.
    EXPECT_EQ(object.value("center1_port").toInt(), 51001);
    EXPECT_EQ(object.value("center1_ip").toString(), "192.168.1.10");
    EXPECT_EQ(object.value("work_mode").toString(), "WAKEUP");
    EXPECT_EQ(object.value("ppp_password").toString(), "********");
    EXPECT_FALSE(run.Out().contains("s3cret"));
}

TEST(CliShow, ControlCharactersInATextCannotReachTheTerminal)
{
    TParamRecord record = SampleRecord();
    // The text embeds an escape sequence and a newline followed by what looks like another field's
    // line.
    SetText(record, Field("apn"), QByteArray("net\x1b[2J\nfake = 1"));
    const TCliRun run = RunCli({"show", WriteRecord(record)});
    ASSERT_EQ(run.status, 0);
    EXPECT_FALSE(run.out.contains('\x1b'));
    // The ESC and newline bytes are printed as \x1B and \x0A, so the value stays on one line and
    // no terminal control sequence is emitted.
    EXPECT_EQ(ValueOf(run.OutLines(), "apn"), "net\\x1B[2J\\x0Afake = 1");
    // Because the newline was escaped, "fake = 1" never becomes a line of its own, and ValueOf
    // finds no field called fake.
    EXPECT_EQ(ValueOf(run.OutLines(), "fake"), "<missing>");
}

TEST(CliDiff, SameRecordGivesNoLinesAndStatusZero)
{
    // Two separately written files with equal records must compare equal, which yields status 0
    // and no output at all.
    const TCliRun run = RunCli({"diff", WriteRecord(SampleRecord()), WriteRecord(SampleRecord())});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.isEmpty());
}

TEST(CliDiff, NamesEachDifferingFieldWithBothValuesAndHidesSecrets)
{
    TParamRecord other = SampleRecord();
    SetUnsigned(other, Field("center2_port"), 5000);
    SetText(other, Field("ppp_password"), QByteArray("other-pw"));
    // command_mode values 1 and 2 display the same. diff compares bytes, so its line adds the raw
    // bytes to explain why it is listed.
    SetUnsigned(other, Field("command_mode"), 2);   // shown as 1 both ways
    TParamRecord sample = SampleRecord();
    SetUnsigned(sample, Field("command_mode"), 1);
    const QString a = WriteRecord(sample);
    const QString b = WriteRecord(other);

    const TCliRun run = RunCli({"diff", a, b});
    EXPECT_EQ(run.status, 1);
    // Status 1 means the files differ. The differing secret gets a line too, but both sides are
    // masked.
    EXPECT_EQ(run.OutLines(), (QStringList {"command_mode: 1 -> 1 (bytes 01 -> 02)",
                                           "ppp_password: ******** -> ********",
                                           "center2_port: 40002 -> 5000"}));
    EXPECT_TRUE(run.err.isEmpty());

    const TCliRun shown = RunCli({"diff", a, b, "--show-secrets"});
    EXPECT_TRUE(shown.OutLines().contains("ppp_password: s3cret-pw -> other-pw"));

    // The same secret with other bytes behind it: no byte of it is shown.
    TParamRecord trailing = sample;
    const TFieldInfo& password = Field("ppp_password");
    // This changes only the last byte of the password field. The text shown stays the same, so
    // diff can only report that the stored bytes differ.
    BlockBytes(trailing)[password.offset + password.width - 1] = 0x07;
    const TCliRun hidden = RunCli({"diff", a, WriteRecord(trailing)});
    EXPECT_EQ(hidden.OutLines(), QStringList {"ppp_password: ******** -> ******** (stored bytes differ)"});
}

struct TAcceptedEdit {
    const char* assignment;
    const char* field;
    const char* shown;   // the field's value in show afterwards
};

TEST(CliEdit, AcceptsValuesTheWindowTakesAndChangesOnlyThoseFields)
{
    const TAcceptedEdit edits[] = {
        {"center1_port=65535", "center1_port", "65535"},
        {"remote_start_interval=0", "remote_start_interval", "0"},
        {"remote_start_interval=10", "remote_start_interval", "10"},
        {"id_insert_pos=32", "id_insert_pos", "32"},
        {"center2_ip=10.0.0.1", "center2_ip", "10.0.0.1"},
        {"parity=even", "parity", "EVEN"},
        {"protocol=2", "protocol", "ZK-LYN"},
        {"baud_rate=9600", "baud_rate", "9600"},
        {"heart_ack_enable=on", "heart_ack_enable", "1"},
        {"heart_data=aa bb", "heart_data", "AA BB"},
        {"apn=internet.example", "apn", "internet.example"},
        {"switch_command=ABCDEF", "switch_command", "ABCDEF"},
        {"sms_number=+8613800000000", "sms_number", "+8613800000000"},
    };
    for (const TAcceptedEdit& edit : edits) {
        SCOPED_TRACE(edit.assignment);
        // A fresh file for each case keeps one edit from carrying over into the next.
        const QString file = WriteRecord(SampleRecord());
        const TCliRun run = RunCli({"edit", file, edit.assignment});
        ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
        EXPECT_TRUE(run.err.isEmpty());
        const QStringList shown = RunCli({"show", file}).OutLines();
        EXPECT_EQ(ValueOf(shown, edit.field), edit.shown);
        // Only the field's own bytes changed.
        const TFieldInfo& field = Field(edit.field);
        QByteArray expected = RecordToBytes(SampleRecord());
        const QByteArray actual = FileBytes(file);
        ASSERT_EQ(actual.size(), 690);
        // For a pattern field, the byte just before its offset may change as well. For any other
        // field, only offset to offset+width may change; for example, offset 100 and width 2
        // allows bytes 100 and 101.
        const int from = field.kind == TFieldKind::PatternBytes ? field.offset - 1 : field.offset;
        // The edited range is copied from the actual file into the expected bytes. Any other
        // changed byte then makes the whole-file comparison fail.
        expected.replace(from, field.offset + field.width - from, actual.mid(from, field.offset + field.width - from));
        EXPECT_EQ(actual, expected);
    }
}

// The edits of one command make one new record: their order does not
// matter, and a field whose check reads an edited one is judged anew.
TEST(CliEdit, EditsAreJudgedAsOneRecord)
{
    const QString file = WriteRecord(SampleRecord());
    // dns2 is named before dns1. It is accepted only because both values are checked together
    // against the finished record.
    const TCliRun run = RunCli({"edit", file, "dns2=1.2.3.4", "dns1=8.8.8.8"});
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    // The change lines follow record order, not argument order.
    EXPECT_EQ(run.OutLines(), (QStringList {"dns1: 0.0.0.0 -> 8.8.8.8", "dns2: 0.0.0.0 -> 1.2.3.4"}));

    const QByteArray edited = FileBytes(file);
    // Only dns1 is named, yet the check on dns2, which reads dns1, now fails. The whole command is
    // refused.
    const TCliRun primaryGone = RunCli({"edit", file, "dns1=0.0.0.0"});
    EXPECT_EQ(primaryGone.status, 2);
    EXPECT_EQ(primaryGone.ErrLines(), QStringList {"kestro-cli: dns2: must be 0.0.0.0 while dns1 is 0.0.0.0; nothing was changed"});
    // A refused edit leaves the file byte for byte as it was.
    EXPECT_EQ(FileBytes(file), edited);
    // Clearing both addresses in one command satisfies the rule.
    EXPECT_EQ(RunCli({"edit", file, "dns1=0.0.0.0", "dns2=0.0.0.0"}).status, 0);
}

// The file holds the record the window builds from the values: choosing
// QWIX turns the centres to UDP and shortens longer packages to 992 bytes.
TEST(CliEdit, QwixBringsItsLimitsAsInTheWindow)
{
    TParamRecord record = SampleRecord();
    SetUnsigned(record, Field("center1_type"), 0);
    SetUnsigned(record, Field("center2_type"), 1);
    const QString file = WriteRecord(record);
    const TCliRun run = RunCli({"edit", file, "protocol=QWIX"});
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    // center2_type is not listed because it was already UDP. max_packet_len drops from 1024 to
    // 992, the QWIX limit.
    EXPECT_EQ(run.OutLines(), (QStringList {"max_packet_len: 1024 -> 992", "center1_type: TCP -> UDP",
                                           "center3_type: TCP -> UDP", "protocol: NONE -> QWIX"}));
    // Asking for 1000 bytes and TCP under QWIX brings back 992 and UDP. The record ends up
    // unchanged, and the tool says so instead of listing changes.
    const TCliRun longer = RunCli({"edit", file, "max_packet_len=1000", "center1_type=TCP"});
    ASSERT_EQ(longer.status, 0) << qPrintable(longer.Err());
    EXPECT_EQ(longer.OutLines(), QStringList {"%1: no field changed; the file is as it was"}.replaceInStrings("%1", file));
}

TEST(CliEdit, LaterAssignmentsSeeEarlierOnes)
{
    const QString file = WriteRecord(SampleRecord());
    // dns2 is valid only because dns1 is set earlier in the same command. The new password is
    // later checked with --show-secrets.
    const TCliRun run = RunCli({"edit", file, "dns1=8.8.8.8", "dns2=8.8.4.4", "ppp_password=new-pw"});
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    // ppp_password is listed first although it was given last, in line with the record order seen
    // above.
    EXPECT_EQ(run.OutLines(), (QStringList {"ppp_password: ******** -> ********", "dns1: 0.0.0.0 -> 8.8.8.8",
                                           "dns2: 0.0.0.0 -> 8.8.4.4"}));
    const QStringList shown = RunCli({"show", file, "--show-secrets"}).OutLines();
    EXPECT_EQ(ValueOf(shown, "dns2"), "8.8.4.4");
    EXPECT_EQ(ValueOf(shown, "ppp_password"), "new-pw");
}

struct TRefusedEdit {
    QStringList assignments;
    const char* because;   // part of the one error line
};

TEST(CliEdit, RefusedValueChangesNothingAndSaysWhichAndWhy)
{
    // Each case gives assignments that must be refused together with a piece of the single error
    // line. The line carries a "kestro-cli: " prefix and an ending such as "; nothing was
    // changed", so the check matches a part of it.
    const TRefusedEdit edits[] = {
        {{"remote_start_interval=99999"}, "remote_start_interval: 99999 passes the window's range check but does not fit the 2-byte field (0 to 65535)"},
        {{"remote_start_interval=5"}, "remote_start_interval: 5 is out of the window's range (0 or 10 to 65535)"},
        {{"center1_port=70000"}, "center1_port: 70000 is out of the window's range (0 to 65535)"},
        {{"max_packet_len=1025"}, "max_packet_len: 1025 is out of the window's range (1 to 1024)"},
        {{"ping_interval=300"}, "ping_interval: 300 does not fit the 1-byte field (0 to 255)"},
        {{"center1_port=12a"}, "center1_port: '12a' is not a whole number"},
        {{"center1_ip=256.1.1.1"}, "center1_ip: '256.1.1.1' is not an address"},
        {{"remote_ip=255.255.255.255"}, "remote_ip: '255.255.255.255' is not an address"},
        {{"dns2=8.8.4.4"}, "dns2: must be 0.0.0.0 while dns1 is 0.0.0.0"},
        {{"switch_command=+++++"}, "switch_command: the window takes exactly 6 characters, this text has 5"},
        {{"apn=" + QString(64, 'a')}, "apn: the window takes at most 63 characters, this text has 64"},
        {{"sim_pin=12a4"}, "sim_pin: the window takes only digits and '+'"},
        {{"parity=MARK"}, "parity: 'MARK' is none of NONE, ODD, EVEN"},
        // What the window's key filters and fields would not let be typed.
        {{"heart_data=0x41"}, "heart_data: the window takes only hex digits and blanks here"},
        {{"heart_data=zz"}, "heart_data: the window takes only hex digits and blanks here"},
        {{"center1_port=+5"}, "center1_port: the window takes only digits here"},
        {{"center1_ip=1.2.3.4 "}, "center1_ip: the window takes only digits and '.' here"},
        {{"switch_command=\n\n\n\n\n\n"}, "switch_command: the window's field takes no control characters (\\x0A)"},
        {{"apn=a\x1b[31mb"}, "apn: the window's field takes no control characters (\\x1B)"},
        {{"device_id=1\t2"}, "device_id: the window's field takes no control characters (\\x09)"},
        {{"heart_data=" + QString(48, '1') + " "}, "heart_data: the window takes at most 48 characters, this text has 49"},
        {{"heart_ack_data=aa bb"}, "heart_ack_data: the window takes a pattern only while heart_ack_enable is 1"},
        {{"device_id=" + QString(16, '1')}, "device_id: the window takes at most 15 characters, this text has 16"},
        {{"center1_port=000080"}, "center1_port: the window takes at most 5 characters, this text has 6"},
        {{"no_such_field=1"}, "no parameter field is named 'no_such_field'"},
        {{"sn=X"}, "sn is device information"},
        {{"apn"}, "expected NAME=VALUE"},
        {{"apn=a", "apn=b"}, "apn is given twice"},
        // One refused value among good ones: none of them is written.
        {{"apn=internet", "center1_port=70000", "center2_port=65536", "heart_interval=5"},
         "center1_port: 70000 is out of the window's range (0 to 65535); also refused: center2_port; nothing was changed"},
    };
    // Each case starts from a fresh sample file, so the check that the file is unchanged compares
    // against a known state.
    for (const TRefusedEdit& edit : edits) {
        SCOPED_TRACE(qPrintable(edit.assignments.join(' ')));
        const QString file = WriteRecord(SampleRecord());
        const TCliRun run = RunCli(QStringList {"edit", file} + edit.assignments);
        EXPECT_EQ(run.status, 2);
        // A refused edit prints nothing on standard output, not even the lines of the values that
        // were valid.
        EXPECT_TRUE(run.out.isEmpty());
        ASSERT_EQ(run.ErrLines().size(), 1) << qPrintable(run.Err());
        EXPECT_TRUE(run.ErrLines().front().contains(QLatin1String(edit.because))) << qPrintable(run.Err());
        // The file must still hold exactly the sample record, even when some of the assignments
        // were valid.
        EXPECT_EQ(FileBytes(file), RecordToBytes(SampleRecord()));
    }
}

TEST(CliEdit, RefusalOfASecretDoesNotEchoIt)
{
    const QString file = WriteRecord(SampleRecord());
    // "98x7" fails the digits-only rule for sim_pin. The error must name the field without
    // repeating the rejected text.
    const TCliRun run = RunCli({"edit", file, "sim_pin=98x7"});
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(run.Err().contains("98x7"));
}

TEST(CliEdit, KeepsTheBytesBehindTheRecordOfALongerFile)
{
    const QString file = TempFilePath(QStringLiteral("long.bin"));
    // 690 record bytes plus this 310-byte tail make a 1000-byte file.
    const QByteArray tail(310, '\x5A');
    WriteBytes(file, RecordToBytes(SampleRecord()) + tail);
    ASSERT_EQ(RunCli({"edit", file, "center1_port=1"}).status, 0);
    const QByteArray bytes = FileBytes(file);
    ASSERT_EQ(bytes.size(), 1000);
    // The bytes after the record come back unchanged after the record is rewritten.
    EXPECT_EQ(bytes.mid(690), tail);
    // Only the byte at the field's offset is checked; it now holds the value 1.
    EXPECT_EQ(bytes.at(Field("center1_port").offset), '\x01');
}
