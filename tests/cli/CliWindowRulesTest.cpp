// The command line and the window held against each other over the field
// list: for every field a window control shows, values inside and outside its
// range, its typing limit and its key filter are given to both. The window
// gets each as a technician would give it (typed into the control, the focus
// moved on, the record built); kestro-cli's edit gets NAME=VALUE. Both refuse
// it, or both build the same record.

#include "ui/controls/ConvertError.h"
#include "ui/look/ErrorBox.h"
#include "FieldEdit.h"
#include "ui/TForm1.h"

#include "CliError.h"

#include "params/FactoryDefaults.h"
#include "params/FieldText.h"
#include "params/RecordDiff.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// The factory record with every control a technician could type into
// enabled: the patterns and the ID insert ticked, the work mode that shows
// the field's interval.
TParamRecord BaseRecordFor(const TFieldInfo& field)
{
    TParamRecord record = FactoryDefaultRecord();
    for (const char* flag : {"heart_enable", "heart_ack_enable", "id_insert_enable"})
        SetUnsigned(record, Field(flag), 1);
    constexpr std::uint32_t kOnline = 0, kWakeup = 1;
    SetUnsigned(record, Field("work_mode"), QLatin1String(field.name) == QLatin1String("idle_interval") ? kWakeup : kOnline);
    return record;
}

// The record field a value is given for on the command line: a pattern's
// memo is bound to its count, its text is the pattern's bytes.
const TFieldInfo& CommandLineField(const TFieldInfo& field)
{
    return field.kind == TFieldKind::PatternCount ? PatternBytesField(field) : field;
}

QStringList Numbers(std::initializer_list<std::int64_t> numbers)
{
    QStringList texts;
    for (const std::int64_t n : numbers)
        if (n >= 0)
            texts << QString::number(n);
    return texts;
}

// Values in and out of the field's limits: the edges of its exit check's
// ranges and of its record field, its typing limit and one over, characters
// its key filter swallows.
QStringList ValuesFor(const TFieldInfo& field)
{
    const QString overLimit(field.typing + 1, QLatin1Char('1'));
    switch (field.kind) {
    case TFieldKind::Number: {
        const std::int64_t max = (std::int64_t{1} << (8 * field.width)) - 1;
        QStringList values = Numbers({0, 1, 9, 10, max, max + 1});
        if (field.check)
            for (int i = 0; i < field.check->refusedCount; ++i) {
                const TRefusedRange& range = field.check->refused[i];
                values << Numbers({range.low - 1, range.low, std::min<std::int64_t>(range.high, max + 1), range.high + 1});
            }
        values << QString() << QStringLiteral("12a") << QStringLiteral("-5") << QStringLiteral("+5")
               << QStringLiteral("00001") << overLimit;
        values.removeDuplicates();
        return values;
    }
    case TFieldKind::Address:
        return {QStringLiteral("0.0.0.0"), QStringLiteral("192.168.1.1"), QString(), QStringLiteral("255.255.255.255"),
                QStringLiteral("256.1.1.1"), QStringLiteral("1.2.3.4.5"), QStringLiteral("1.2.3"),
                QStringLiteral("010.001.002.003"), QStringLiteral("0010.001.002.003"), QStringLiteral("1.2.3.4a")};
    case TFieldKind::Text:
        return {QString(), QStringLiteral("x"), QString(field.typing, QLatin1Char('7')), overLimit,
                QStringLiteral("+8613800000000"), QStringLiteral("12a4"), QStringLiteral("++++++"),
                QStringLiteral("+++++"), QStringLiteral("a b.c")};
    case TFieldKind::PatternCount:
        return {QString(), QStringLiteral("01 02"), QStringLiteral("0102ab"), QStringLiteral("zz"),
                QStringLiteral("01 02 03 "), QString(48, QLatin1Char('f')), QString(49, QLatin1Char('f')),
                QStringLiteral("0x41")};
    case TFieldKind::ListByText:
    case TFieldKind::Selector: {
        QStringList values;
        for (const char* item : field.items)
            values << QString::fromLatin1(item);
        return values << QStringLiteral("14400");
    }
    case TFieldKind::FlagOne:
    case TFieldKind::FlagNotZero:
        return {QStringLiteral("1"), QStringLiteral("0")};
    case TFieldKind::PatternBytes:
    case TFieldKind::Reserved:
        break;
    }
    return {};
}

// What one side did with a value: the record built, or nothing when refused.
using TOutcome = std::optional<TParamRecord>;

TOutcome OnTheCommandLine(const TParamRecord& base, const TFieldInfo& field, const QString& value)
{
    TParamRecord record = base;
    try {
        ApplyEdits(record, {QLatin1String(CommandLineField(field).name) + QLatin1Char('=') + value}, true);
    } catch (const TCliError&) {
        return std::nullopt;
    }
    return record;
}

class WindowAndCommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        window_ = std::make_unique<TForm1>();
        window_->ErrorBox().SetErrorHook([this](const QString&, const QString&) { ++boxes_; });
        window_->show();
        QApplication::setActiveWindow(window_.get());
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    void TearDown() override
    {
        window_.reset();
        QDir::setCurrent(previousDir_);
    }

    bool MoveFocusTo(QWidget* widget)
    {
        if (auto* pages = window_->findChild<QTabWidget*>(QStringLiteral("PageControl2")))
            for (QWidget* w = widget; w; w = w->parentWidget())
                if (pages->indexOf(w) >= 0)
                    pages->setCurrentWidget(w);
        widget->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([&] { return QApplication::focusWidget() == widget; }, 1000);
    }

    // The technician puts the value into the field's control: a list's item
    // chosen, a box ticked, a text typed over the field's own and the focus
    // moved on. False when the control does not take it. A list's item is
// chosen as the program chooses it: its change rule, which only shows and
// hides controls (and ticks the SMS box for "ONLY SMS"), does not run.
    bool GiveToControl(const TFieldInfo& field, const QString& value)
    {
        QWidget* control = window_->findChild<QWidget*>(QLatin1String(field.control));
        if (auto* list = qobject_cast<QComboBox*>(control)) {
            const int item = list->findText(value, Qt::MatchFixedString);
            list->setCurrentIndex(item);
            return item >= 0;
        }
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            box->setChecked(value == QLatin1String("1"));
            return true;
        }
        EXPECT_TRUE(MoveFocusTo(control)) << field.control;
        QMetaObject::invokeMethod(control, "selectAll");
        QTest::keyClick(control, Qt::Key_Backspace);
        QTest::keyClicks(control, value);
        const QString typed = control->property("plainText").isValid() ? control->property("plainText").toString()
                                                                       : control->property("text").toString();
        if (typed != value)
            return false;
        // Leaving the field runs its exit check, at once: a refusal takes
        // the focus back, a conversion error shows its box.
        window_->ShowStatus(QString());
        const int boxesBefore = boxes_;
        LeaveField();
        return boxes_ == boxesBefore && !window_->StatusText().startsWith(QStringLiteral("Invalid values"));
    }

    // The focus to the serial panel's port list, which has no check.
    void LeaveField()
    {
        window_->findChild<QWidget*>(QStringLiteral("cb_com"))->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }

    TOutcome InTheWindow(const TParamRecord& base, const TFieldInfo& field, const QString& value)
    {
        window_->ShowParamRecord(base);
        LeaveField();
        if (!GiveToControl(field, value))
            return std::nullopt;
        try {
            const TBuildResult built = window_->BuildParamRecord();
            if (!built)
                return std::nullopt;
            return *built;
        } catch (const EConvertError&) {
            return std::nullopt;
        }
    }

    std::unique_ptr<TForm1> window_;
    int boxes_ = 0;

private:
    QTemporaryDir dir_;
    QString previousDir_;
};

QString Described(const TOutcome& outcome, const TParamRecord& base)
{
    if (!outcome)
        return QStringLiteral("refused");
    const QStringList changes = DiffLines(base, *outcome, true);
    return changes.isEmpty() ? QStringLiteral("no change") : changes.join(QStringLiteral("; "));
}

} // namespace

TEST_F(WindowAndCommandLine, TakeAndRefuseTheSameValuesAndBuildTheSameRecords)
{
    int compared = 0;
    for (const TFieldInfo& field : AllFields()) {
        if (field.block != TFieldBlock::ParamRecord || !field.control)
            continue;
        const TParamRecord base = BaseRecordFor(field);
        // The window builds the base record as it is.
        window_->ShowParamRecord(base);
        const TBuildResult shown = window_->BuildParamRecord();
        ASSERT_TRUE(shown);
        ASSERT_EQ(RecordToBytes(*shown), RecordToBytes(base)) << field.name;

        for (const QString& value : ValuesFor(field)) {
            SCOPED_TRACE(QStringLiteral("%1 = '%2'").arg(QLatin1String(field.name), value).toStdString());
            const TOutcome window = InTheWindow(base, field, value);
            const TOutcome commandLine = OnTheCommandLine(base, field, value);
            EXPECT_EQ(Described(commandLine, base), Described(window, base));
            if (window && commandLine) {
                EXPECT_EQ(RecordToBytes(*commandLine), RecordToBytes(*window));
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 300);
}

// Choosing QWIX in the window and on the command line gives the same record:
// the centres as UDP and packages of at most 992 bytes.
TEST_F(WindowAndCommandLine, BuildTheSameQwixRecord)
{
    TParamRecord base = FactoryDefaultRecord();
    SetUnsigned(base, Field("center1_type"), 0);
    const TOutcome window = InTheWindow(base, Field("protocol"), QStringLiteral("QWIX"));
    const TOutcome commandLine = OnTheCommandLine(base, Field("protocol"), QStringLiteral("QWIX"));
    ASSERT_TRUE(window && commandLine);
    EXPECT_EQ(Described(commandLine, base), Described(window, base));
    EXPECT_EQ(GetUnsigned(*window, Field("max_packet_len")), 992u);
    EXPECT_EQ(GetUnsigned(*window, Field("center1_type")), 1u);
}
