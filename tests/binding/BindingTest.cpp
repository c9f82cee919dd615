// Records into the window and back: the round trip, the edge cases of each
// kind of binding, and the refusals that keep typed values from being changed
// on their way to the unit or a file.
#include "BindingSupport.h"

#include "ui/controls/ConvertError.h"

#include "params/FactoryDefaults.h"

#include <QApplication>

#include <functional>

namespace {

using RecordEdit = std::function<void(TParamRecord&)>;
using WindowStep = std::function<void(TWindowDriver&)>;

// A sound record with something in every kind of field, "NONE" and "ONLINE".
TParamRecord BaseRecord()
{
    // Factory defaults give every field a sound value; the lines below put something into the
    // text, flag, position and pattern fields, so each kind is exercised by the round trip in the
    // edge cases.
    TParamRecord record = FactoryDefaultRecord();
    // Sixteen characters fill device_id exactly, since the cut-to-field case builds twenty typed
    // characters as these sixteen, so the base holds a text with no zero byte behind it.
    SetText(record, Field("device_id"), "13812345678abcde");
    SetUnsigned(record, Field("id_insert_enable"), 1);
    SetUnsigned(record, Field("id_insert_pos"), 7);
    SetUnsigned(record, Field("heart_enable"), 1);
    // The edge cases treat SetPattern as writing heart_len along with the bytes: SetPattern with
    // an empty pattern is what they compare a built count of zero against.
    SetPattern(record, Field("heart_data"), QByteArray::fromHex("AABBCC"));
    return record;
}

// The field name and value are copied into the lambda; the name points to a string literal, so it
// stays valid for as long as the test data lives.
RecordEdit Set(const char* field, std::uint32_t value)
{
    return [=](TParamRecord& record) { SetUnsigned(record, Field(field), value); };
}

// The first edit runs before the second, so in a chain of Then a later Set of the same field wins.
RecordEdit Then(RecordEdit first, RecordEdit second)
{
    return [=](TParamRecord& record) {
        first(record);
        second(record);
    };
}

// The control must be a memo or an edit: a memo name is tried first, and any other name is used as
// an edit.
WindowStep Type(const char* control, const QString& text)
{
    return [=](TWindowDriver& f) {
        if (TMemo* memo = f.Memo(control))
            memo->SetText(text);
        else
            f.Edit(control)->SetText(text);
    };
}

// The overload is picked by the lambda's parameter: a lambda taking TWindowDriver& converts only
// to WindowStep, so Then can mix plain lambdas with Type.
WindowStep Then(WindowStep first, WindowStep second)
{
    return [=](TWindowDriver& f) {
        first(f);
        second(f);
    };
}

// The record field (and offset) where two records first differ.
QByteArray Difference(const TParamRecord& actual, const TParamRecord& expected)
{
    // Both byte images come from RecordToBytes, so they have the same length and a can be indexed
    // against e.
    const QByteArray a = Bytes(actual), e = Bytes(expected);
    for (int i = 0; i < a.size(); ++i) {
        if (a[i] == e[i])
            continue;
        // Only record fields are searched, because offsets of other blocks belong to another
        // layout; a differing byte that no field covers is passed over and the search goes on to
        // the next one.
        for (const TFieldInfo& field : AllFields())
            if (field.block == TFieldBlock::ParamRecord && i >= field.offset && i < field.offset + field.width)
                return QByteArray(field.name) + " differs at offset " + QByteArray::number(i) + ": "
                       + a.mid(field.offset, field.width).toHex(' ') + " instead of "
                       + e.mid(field.offset, field.width).toHex(' ');
    }
    // An empty result leaves QVERIFY2 with an empty message; it is only read when the images
    // differ.
    return {};
}

// Every member is optional: an empty std::function is skipped. A non-empty error chooses the
// failing path, where built is never used.
struct EdgeCase {
    RecordEdit shown;   // the base record is changed so before it is shown
    WindowStep edit;    // then this is done in the window
    WindowStep shows;   // what the window must show after the build
    RecordEdit built;   // the built record is the shown one changed so
    QString error;      // or the build fails with this conversion error
};

// An empty status means the build must throw the conversion error instead of returning a refusal.
struct RefusalCase {
    WindowStep edit;
    const char* field;   // the control the build stops at
    QString status;
    bool focusMoves;     // the field takes the focus and its page comes to the front
};

// The cases for hidden or disabled fields expect this text followed by ": " and the field's
// caption.
const QString kInvalid = QStringLiteral("Invalid values, pls retry");
// The conversion error's text, after the caption of the field that holds no integer.
QString NoInteger(const char* caption, const char* text = "")
{
    // NoInteger("Interval", "0x10") gives "Interval: '0x10' is not a valid integer value."; with
    // the default text an empty field gives "Port: '' is not a valid integer value."
    return QStringLiteral("%1: '%2' is not a valid integer value.").arg(QLatin1String(caption), QLatin1String(text));
}

} // namespace

// Qt's metatype declaration lets addColumn and QFETCH keep the cases in the data table; the
// std::function members keep the structs default-constructible and copyable, as that requires.
Q_DECLARE_METATYPE(EdgeCase)
Q_DECLARE_METATYPE(RefusalCase)

class BindingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowDriver> f;

private slots:
    // Each test function and each data row gets a new window; the later focus checks need it to be
    // the active window, so a failure to activate fails at once.
    void init()
    {
        f = std::make_unique<TWindowDriver>();
        QVERIFY(f->ShowActive());
    }

    // The window is destroyed after every row, so no row sees what another typed.
    void cleanup() { f.reset(); }

    void randomRecordsShowAndBuildBackUnchanged()
    {
        // The fixed seed produces the same 60 records on every run, so a failing record can be
        // reproduced.
        QRandomGenerator rng(20261213);
        for (int i = 0; i < 60; ++i) {
            const TParamRecord record = RandomSoundRecord(rng);
            f->Window().ShowParamRecord(record);
            const TParamRecord built = f->Built();
            // Whole byte images are compared, and on failure the message names the first field
            // that differs with both of its byte values.
            QVERIFY2(Bytes(built) == Bytes(record), Difference(built, record).constData());
        }
    }

    void edgeCases_data()
    {
        QTest::addColumn<EdgeCase>("c");
        // The empty case shows the base record and must build it back unchanged.
        QTest::addRow("the base record") << EdgeCase{};
        // command_mode counts as ticked when it is not zero, yet it builds back as 1; ticking the
        // box hides the package length.
        QTest::addRow("command_mode 2 shows ticked, builds 1")
            << EdgeCase{Set("command_mode", 2), {},
                        [](TWindowDriver& f) {
                            QVERIFY(f.Check("cb_serial_ptcl")->isChecked());
                            QVERIFY(f.Edit("ed_packet_length")->isHidden());
                        },
                        Set("command_mode", 1), {}};
        // id_insert_enable ticks only at 1, so 2 shows unticked and builds 0; the unticked box
        // disables the position.
        QTest::addRow("id_insert_enable 2 shows unticked, builds 0")
            << EdgeCase{Set("id_insert_enable", 2), {},
                        [](TWindowDriver& f) {
                            QVERIFY(!f.Check("cb_insert_enable")->isChecked());
                            QVERIFY(!f.Edit("ed_insert_pos")->isEnabled());
                        },
                        Set("id_insert_enable", 0), {}};
        // With QWIX chosen, the build forces UDP on all three centres and cuts 1024 to 992, but it
        // writes nothing back: the window still shows 1024 and the TCP item.
        QTest::addRow("QWIX with 1024: 992 and UDP built, the window unchanged")
            << EdgeCase{Then(Set("center2_type", 0), Set("max_packet_len", 1000)),
                        Then([](TWindowDriver& f) { f.ChooseItem("cbPtcl_select", 1); },
                             Type("ed_packet_length", "1024")),
                        [](TWindowDriver& f) {
                            QCOMPARE(f.Edit("ed_packet_length")->Text(), QStringLiteral("1024"));
                            QCOMPARE(f.List("cb_connecttype2")->currentIndex(), 0);
                            QVERIFY(f.Find("Panel3")->isHidden());
                        },
                        Then(Set("protocol", 1),
                             Then(Set("max_packet_len", 992),
                                  Then(Set("center1_type", 1), Then(Set("center2_type", 1), Set("center3_type", 1))))),
                        {}};
        // A length of 900 is below the 992 limit and is kept, while centres 2 and 3 are still
        // forced to UDP.
        QTest::addRow("QWIX keeps a package length below 992")
            << EdgeCase{Then(Set("protocol", 1), Then(Set("max_packet_len", 1024), Set("center3_type", 0))),
                        Type("ed_packet_length", "900"), {},
                        Then(Set("max_packet_len", 900), Then(Set("center2_type", 1), Set("center3_type", 1))), {}};
        // Unticking keeps the bytes in the disabled memo, but the build clears the pattern, so the
        // enable flag, the count and the bytes all come out zero.
        QTest::addRow("unticked heartbeat builds enable, count and bytes zero")
            << EdgeCase{{}, [](TWindowDriver& f) { f.Check("ck_enable_heart")->setChecked(false); },
                        [](TWindowDriver& f) {
                            QCOMPARE(f.Memo("m_heart")->Text(), QStringLiteral("AA BB CC "));
                            QVERIFY(!f.Memo("m_heart")->isEnabled());
                        },
                        [](TParamRecord& r) { SetUnsigned(r, Field("heart_enable"), 0); SetPattern(r, Field("heart_data"), {}); },
                        {}};
        // The two bytes are followed by zeros up to the 24-byte field.
        QTest::addRow("\"01 02 \" builds two bytes and 22 zeros")
            << EdgeCase{{}, Type("m_heart", "01 02 "), {},
                        [](TParamRecord& r) { SetPattern(r, Field("heart_data"), QByteArray::fromHex("0102")); }, {}};
        // Commas and mixed case are read as hex, and the lone digit left at the end builds no
        // byte: 0a, Bc and ff give 0A BC FF.
        QTest::addRow("the acknowledgement pattern read leniently")
            << EdgeCase{Set("heart_ack_enable", 1), Type("m_heart_ack", "0a,Bc ff1"), {},
                        [](TParamRecord& r) { SetPattern(r, Field("heart_ack_data"), QByteArray::fromHex("0ABCFF")); }, {}};
        // An empty integer field holds no integer, so the build throws with the caption Port and
        // empty text.
        QTest::addRow("an empty ed_port2 fails the build")
            << EdgeCase{{}, Type("ed_port2", ""), {}, {}, NoInteger("Port")};
        // Leading blanks and a plus sign are accepted in integer fields.
        QTest::addRow("a pasted number with a sign and blanks")
            << EdgeCase{{}, Type("ed_port3", "  +8080"), {}, Set("center3_port", 8080), {}};
        // Integer fields take no hex prefix, unlike the address fields in the sockets-library
        // case.
        QTest::addRow("a pasted hexadecimal number fails the build")
            << EdgeCase{{}, Type("ed_heart", "0x10"), {}, {}, NoInteger("Interval", "0x10")};
        // The ONLY SMS mode hides the idle and reconnect times; sms_retransmit 0 shows unticked.
        QTest::addRow("work_mode 2 with sms_retransmit 0 shows the box unticked")
            << EdgeCase{Then(Set("work_mode", 2), Set("sms_retransmit", 0)), {},
                        [](TWindowDriver& f) {
                            QCOMPARE(f.List("cb_workmode")->currentText(), QStringLiteral("ONLY SMS"));
                            QVERIFY(!f.Check("ck_enable_recv_sms")->isChecked());
                            QVERIFY(f.Edit("ed_idletime")->isHidden());
                            QVERIFY(f.Edit("ed_reconnecttime")->isHidden());
                        },
                        {}, {}};
        // Any value other than zero ticks the box, and the build writes 1.
        QTest::addRow("sms_retransmit 3 shows ticked, builds 1")
            << EdgeCase{Set("sms_retransmit", 3), {},
                        [](TWindowDriver& f) { QVERIFY(f.Check("ck_enable_recv_sms")->isChecked()); },
                        Set("sms_retransmit", 1), {}};
        // A disabled pattern is still shown in the memo, but it builds all zero because its box is
        // unticked.
        QTest::addRow("heart_len 3 with heart_enable 0 shows the bytes unticked")
            << EdgeCase{[](TParamRecord& r) {
                            SetUnsigned(r, Field("heart_enable"), 0);
                            SetPattern(r, Field("heart_data"), QByteArray::fromHex("0102FF"));
                        },
                        {},
                        [](TWindowDriver& f) {
                            QCOMPARE(f.Memo("m_heart")->Text(), QStringLiteral("01 02 FF "));
                            QVERIFY(!f.Check("ck_enable_heart")->isChecked());
                        },
                        [](TParamRecord& r) { SetPattern(r, Field("heart_data"), {}); }, {}};
        // The three zeros behind the text fill the rest of the field.
        QTest::addRow("three characters in edConf build three bytes and three zeros")
            << EdgeCase{{}, Type("edConf", "abc"), {},
                        [](TParamRecord& r) { SetText(r, Field("switch_command"), "abc"); }, {}};
        // The list is matched by item text, and 14400 matches no item; the build then reads the
        // empty current text as an integer and throws with the list's caption.
        QTest::addRow("baud_rate 14400 has no item: no selection, build fails")
            << EdgeCase{Set("baud_rate", 14400), {},
                        [](TWindowDriver& f) { QCOMPARE(f.List("cb_baudrate")->currentIndex(), -1); }, {},
                        NoInteger("Baud rate")};
        QTest::addRow("data_bits 7 has no item: no selection, build fails")
            << EdgeCase{Set("data_bits", 7), {},
                        [](TWindowDriver& f) { QCOMPARE(f.List("cb_databit")->currentIndex(), -1); }, {},
                        NoInteger("Data bit")};
        // The list is matched by text, not by index: value 2 selects the item reading "2", which
        // is the second item.
        QTest::addRow("stop_bits 2 is the second item of its list")
            << EdgeCase{Set("stop_bits", 2), {},
                        [](TWindowDriver& f) { QCOMPARE(f.List("cb_stopbit")->currentText(), QStringLiteral("2")); },
                        {}, {}};
        // A selector stores the item index, so 5 selects nothing and the index -1 is built into
        // the byte as 255.
        QTest::addRow("parity 5: no selection, builds 255")
            << EdgeCase{Set("parity", 5), {},
                        [](TWindowDriver& f) { QCOMPARE(f.List("cb_paritybit")->currentIndex(), -1); },
                        Set("parity", 255), {}};
        // AT is an item added to the list at start-up, beyond the ones the form declares.
        QTest::addRow("debug_level 3 is the item added at start-up")
            << EdgeCase{Set("debug_level", 3), {},
                        [](TWindowDriver& f) { QCOMPARE(f.List("cb_report")->currentText(), QStringLiteral("AT")); },
                        {}, {}};
        QTest::addRow("center2_type 2 and debug_level 4: no selection, build 255")
            << EdgeCase{Then(Set("center2_type", 2), Set("debug_level", 4)), {}, {},
                        Then(Set("center2_type", 255), Set("debug_level", 255)), {}};
        // With no selection the visibility rule hides the reconnect time and the drop box as well.
        QTest::addRow("work_mode 3: no selection, the rule hides all three, builds 255")
            << EdgeCase{Set("work_mode", 3), {},
                        [](TWindowDriver& f) {
                            QCOMPARE(f.List("cb_workmode")->currentIndex(), -1);
                            QVERIFY(f.Edit("ed_reconnecttime")->isHidden());
                            QVERIFY(f.Check("ckbDropWakedata")->isHidden());
                        },
                        Set("work_mode", 255), {}};
        // Only the QWIX item hides Panel3, so a protocol with no item leaves it shown.
        QTest::addRow("protocol 9: no selection, nothing hidden, builds 255")
            << EdgeCase{Set("protocol", 9), {},
                        [](TWindowDriver& f) { QVERIFY(!f.Find("Panel3")->isHidden()); },
                        Set("protocol", 255), {}};
        // Command mode 1 hides the package length, protocol 2 hides Panel3, insert 0 disables the
        // position and work mode 1 hides the reconnect time; the values typed there are still
        // built.
        QTest::addRow("hidden and disabled fields are read")
            << EdgeCase{Then(Set("command_mode", 1), Then(Set("protocol", 2), Then(Set("id_insert_enable", 0), Set("work_mode", 1)))),
                        Then(Type("ed_packet_length", "512"), Then(Type("ed_reconnecttime", "77"), Type("ed_insert_pos", "9"))),
                        [](TWindowDriver& f) {
                            QVERIFY(f.Edit("ed_packet_length")->isHidden());
                            QVERIFY(f.Edit("ed_reconnecttime")->isHidden());
                            QVERIFY(f.Find("Panel3")->isHidden());
                        },
                        Then(Set("max_packet_len", 512), Then(Set("reconnect_interval", 77), Set("id_insert_pos", 9))), {}};
        // The typed value fits: stored as typed even where the exit check would refuse it.
        QTest::addRow("fitting values outside the exit checks' ranges are built as typed")
            << EdgeCase{{}, Then(Type("ed_packet_length", "0"), Type("ed_insert_pos", "99")), {},
                        Then(Set("max_packet_len", 0), Set("id_insert_pos", 99)), {}};
        // Each value is the largest its width holds: 16 bits for the port, 8 for the ping interval
        // and all ones for the address.
        QTest::addRow("largest values of each width")
            << EdgeCase{{}, Then(Type("ed_port1", "65535"), Then(Type("edPingIvl", "255"), Type("ed_ip2", "255.255.255.255"))), {},
                        Then(Set("center1_port", 65535), Then(Set("ping_interval", 255), Set("center2_ip", 0xFFFFFFFFu))), {}};
        // An empty address is not refused; it builds as zero.
        QTest::addRow("an empty address builds as 0.0.0.0")
            << EdgeCase{Set("remote_ip", 0x0A000001), Type("edMasterIP", ""), {}, Set("remote_ip", 0), {}};
        // As with the sockets library, "10.1" puts the last part into the low 24 bits, giving
        // 0x0A000001; in "010.0x10.0.1" the 010 is octal 8 and 0x10 is hex 16, giving 0x08100001.
        QTest::addRow("addresses are read as the sockets library reads them")
            << EdgeCase{{}, Then(Type("edPingIP", "10.1"), Type("edprimaryDNS", "010.0x10.0.1")), {},
                        Then(Set("ping_ip", 0x0A000001), Set("dns1", 0x08100001)), {}};
        // The window keeps the full typed text, while the build keeps only what fits: 20
        // characters become 16 in device_id and 7 become 5 in sim_pin.
        QTest::addRow("a text longer than its field is cut to the field")
            << EdgeCase{{}, Then(Type("ed_dtuid", "ABCDEFGHIJKLMNOPQRST"), Type("edPincode", "1234567")),
                        [](TWindowDriver& f) { QCOMPARE(f.Edit("ed_dtuid")->Text(), QStringLiteral("ABCDEFGHIJKLMNOPQRST")); },
                        [](TParamRecord& r) {
                            SetText(r, Field("device_id"), "ABCDEFGHIJKLMNOP");
                            SetText(r, Field("sim_pin"), "12345");
                        },
                        {}};
        // heart_len 200 is more than the 24 stored bytes, so only 24 are shown and the count
        // builds back as 24.
        QTest::addRow("a pattern count above 24 shows 24 bytes and builds 24")
            << EdgeCase{[](TParamRecord& r) {
                            SetPattern(r, Field("heart_data"), QByteArray(24, '\x5A'));
                            SetUnsigned(r, Field("heart_len"), 200);
                            SetUnsigned(r, Field("heart_ack_enable"), 7);  // shown unticked
                        },
                        {},
                        [](TWindowDriver& f) {
                            QCOMPARE(f.Memo("m_heart")->Text(), QStringLiteral("5A ").repeated(24));
                        },
                        Then(Set("heart_len", 24), Set("heart_ack_enable", 0)), {}};
        // Bytes 0xE9, 0x01 and 0xFF are shown one character per byte and build back unchanged; a
        // character needing more than one byte is refused in the refusal cases.
        QTest::addRow("high and control bytes in a text are shown and built back")
            << EdgeCase{[](TParamRecord& r) { SetText(r, Field("apn"), "caf\xE9\x01\xFF"); }, {},
                        [](TWindowDriver& f) { QCOMPARE(f.Edit("ed_apn")->Text(), QString::fromLatin1("caf\xE9\x01\xFF")); },
                        {}, {}};
    }

    void edgeCases()
    {
        QFETCH(EdgeCase, c);
        // The case's edit is applied to a fresh base record, which also serves as the starting
        // point for the expected build.
        TParamRecord shown = BaseRecord();
        if (c.shown)
            c.shown(shown);
        f->Window().ShowParamRecord(shown);
        if (c.edit)
            c.edit(*f);

        // With no expected error the build must succeed and equal the shown record after the
        // case's build edit.
        if (c.error.isEmpty()) {
            const TBuildResult built = f->Window().BuildParamRecord();
            QVERIFY(built);
            TParamRecord expected = shown;
            if (c.built)
                c.built(expected);
            QVERIFY2(Bytes(*built) == Bytes(expected), Difference(*built, expected).constData());
        } else {
            // If nothing is thrown the message stays empty and the comparison with the expected
            // error fails.
            QString message;
            try {
                static_cast<void>(f->Window().BuildParamRecord());
            } catch (const EConvertError& error) {
                message = error.Message();
            }
            QCOMPARE(message, c.error);
        }
        // The window is checked after the build, which also shows that building changed nothing
        // the window shows.
        if (c.shows)
            c.shows(*f);
    }

    // Without the refusal a port of 70000 would reach the unit as 4464, a ping
    // interval of 300 as 44 and a mistyped address as 255.255.255.255.
    void refusedValues_data()
    {
        QTest::addColumn<RefusalCase>("c");
        // 70000 does not fit the 16-bit port.
        QTest::addRow("port 70000") << RefusalCase{Type("ed_port2", "70000"), "ed_port2", kInvalid, true};
        QTest::addRow("ping interval 300") << RefusalCase{Type("edPingIvl", "300"), "edPingIvl", kInvalid, true};
        QTest::addRow("negative remote port") << RefusalCase{Type("edMasterPort", "-1"), "edMasterPort", kInvalid, true};
        // A number beyond 32 bits is no integer at all, so this is the conversion error, and focus
        // and page stay where they were.
        QTest::addRow("heartbeat interval beyond 32 bits")
            << RefusalCase{Type("ed_heart", "99999999999"), "ed_heart", QString(), false};
        QTest::addRow("address with an octet above 255")
            << RefusalCase{Type("ed_ip3", "10.0.0.256"), "ed_ip3", kInvalid, true};
        QTest::addRow("ping address that is no address")
            << RefusalCase{Type("edPingIP", "ping.example.com"), "edPingIP", kInvalid, true};
        QTest::addRow("secondary DNS of five parts")
            << RefusalCase{Type("edSecondaryDNS", "1.2.3.4.5"), "edSecondaryDNS", kInvalid, true};
        QTest::addRow("text with a character beyond single bytes")
            << RefusalCase{Type("ed_apn", QStringLiteral("net\u20ac")), "ed_apn", kInvalid, true};
        QTest::addRow("pasted pattern of 25 bytes")
            << RefusalCase{Type("m_heart", QStringLiteral("01 ").repeated(25)), "m_heart", kInvalid, true};
        // The empty ed_port1 would throw and 300 is too large, but edPingIP is read before both in
        // build order, so its refusal stops the build first.
        QTest::addRow("the first faulty field in build order decides")
            << RefusalCase{Then(Type("ed_port1", ""), Then(Type("edPingIvl", "300"), Type("edPingIP", "x"))),
                           "edPingIP", kInvalid, true};
        // A field that is hidden or disabled cannot take the focus, so the status names its
        // caption after the invalid-values text instead.
        QTest::addRow("hidden by command mode")
            << RefusalCase{Then(Type("ed_packet_length", "70000"),
                                [](TWindowDriver& f) { f.Check("cb_serial_ptcl")->setChecked(true); }),
                           "ed_packet_length", kInvalid + ": Max package length", false};
        QTest::addRow("hidden by the work mode")
            << RefusalCase{Type("ed_idletime", "65536"), "ed_idletime", kInvalid + ": Idle interval", false};
        QTest::addRow("disabled by the insert box")
            << RefusalCase{Then(Type("ed_insert_pos", "256"),
                                [](TWindowDriver& f) { f.Check("cb_insert_enable")->setChecked(false); }),
                           "ed_insert_pos", kInvalid + ": position", false};
        // Thirty bytes exceed the 24-byte pattern; choosing QWIX afterwards hides the ticked
        // acknowledgement memo.
        QTest::addRow("hidden by QWIX")
            << RefusalCase{Then(Type("m_heart_ack", QStringLiteral("AB").repeated(30)),
                                [](TWindowDriver& f) {
                                    f.Check("ck_enable_heart_ack")->setChecked(true);
                                    f.ChooseItem("cbPtcl_select", 1);
                                }),
                           "m_heart_ack", kInvalid + ": Custom ack of hearbeat package", false};
    }

    void refusedValues()
    {
        QFETCH(RefusalCase, c);
        f->Window().ShowParamRecord(BaseRecord());
        c.edit(*f);
        // The technician is on another page, in another field.
        f->Find<QTabWidget>("PageControl2")->setCurrentWidget(f->Find("TabSheet8"));
        TEdit* apn = f->Edit("ed_apn");
        apn->setFocus();
        // Focus changes arrive as events, so the check waits for them.
        QTRY_COMPARE(QApplication::focusWidget(), apn);
        // A known status beforehand shows that the refusal writes its own text.
        f->Window().ShowStatus(QStringLiteral("before"));

        if (c.status.isEmpty()) {
            // Beyond 32 bits is no integer at all: the conversion error.
            QVERIFY_THROWS_EXCEPTION(EConvertError, static_cast<void>(f->Window().BuildParamRecord()));
        } else {
            // The refusal must name the record field bound to the expected control.
            const TBuildResult built = f->Window().BuildParamRecord();
            QVERIFY(!built);
            QCOMPARE(built.Reason().field, FieldOfControl(QLatin1String(c.field)));
            QCOMPARE(f->Window().StatusText(), c.status);
        }

        QWidget* field = f->Find(c.field);
        // A refusal the technician can act on brings the field's page to the front, focuses the
        // field and selects all its text for retyping.
        if (c.focusMoves) {
            QTRY_COMPARE(QApplication::focusWidget(), field);
            QVERIFY(f->Find<QTabWidget>("PageControl2")->currentWidget()->isAncestorOf(field));
            // Every refused control is either an edit or a memo.
            const QString text = qobject_cast<TEdit*>(field) ? f->Edit(c.field)->Text() : f->Memo(c.field)->Text();
            const QString selected = qobject_cast<TEdit*>(field) ? f->Edit(c.field)->selectedText()
                                                                 : f->Memo(c.field)->textCursor().selectedText();
            QCOMPARE(selected, text);
        } else {
            // Pending events are handled first, so a queued focus change would show up before the
            // check that focus stayed.
            QCoreApplication::processEvents();
            QCOMPARE(QApplication::focusWidget(), apn);
            QCOMPARE(f->CurrentPage(), QStringLiteral("TabSheet8"));
        }
    }

    void showsDeviceInfoTextsWithinTheirFields()
    {
        TDeviceInfo info;
        // With every byte 'x', no text field has a zero byte, so each shown text has to stop at
        // its field's width.
        std::memset(&info, 'x', sizeof info);  // every field full, no zero anywhere
        SetText(info, Field("product_model"), "KT-200");
        SetText(info, Field("serial_type"), "");
        f->Window().ShowDeviceInfo(info);
        // Four characters show that product_type is cut at its field width.
        QCOMPARE(f->Edit("edProductType")->Text(), QStringLiteral("xxxx"));
        QCOMPARE(f->Edit("edProductModel")->Text(), QStringLiteral("KT-200"));
        // An empty text starts with a zero byte and shows as an empty field.
        QCOMPARE(f->Edit("edSerialType")->Text(), QString());
        QCOMPARE(f->Edit("edsn")->Text(), QStringLiteral("x").repeated(16));
    }
};

// QTEST_MAIN creates the QApplication object that the widgets and focus checks need.
QTEST_MAIN(BindingTest)
#include "BindingTest.moc"
