#include "WindowOnSim.h"

#include "link/ProgramLink.h"
#include "params/FactoryDefaults.h"
#include "params/FieldText.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QSerialPort>
#include <QTest>

const char* const kExchangeButtonNames[7] = {"sb_com_open", "sb_com_close", "sb_getpar", "sb_setpar",
                                             "SpeedButton2", "SpeedButton1", "sb_default"};

QStringList ConnectedButtons()
{
    return {"sb_com_close", "sb_getpar", "sb_setpar", "SpeedButton2", "SpeedButton1", "sb_default"};
}

QStringList DisconnectedButtons()
{
    return {"sb_com_open", "SpeedButton2", "SpeedButton1", "sb_default"};
}

TParamRecord SimFactoryRecord()
{
    TParamRecord record = FactoryDefaultRecord();
    SetText(record, Field("device_id"), QByteArray("13812345678"));
    return record;
}

TWindowOnSim::TWindowOnSim(const QStringList& simOptions, int baud) : previousDir_(QDir::currentPath())
{
    clock_.start();
    QDir::setCurrent(dir_.path());
    rxLog_ = dir_.filePath(QStringLiteral("rx.log"));
    timingLog_ = dir_.filePath(QStringLiteral("timing.log"));
    sim_ = std::make_unique<TSimProcess>(QStringList{"--baud", QString::number(baud), "--rx-log", rxLog_,
                                                     "--timing-log", timingLog_}
                                         + simOptions);
    window_ = std::make_unique<TForm1>();
    auto* status = Control<QStatusBar>("StatusBar1");
    QObject::connect(status, &QStatusBar::messageChanged, window_.get(),
                     [this](const QString& text) { statuses_.push_back({text, clock_.elapsed()}); });
    auto* port = Control<QComboBox>("cb_com");
    port->setEditText(sim_->PortPath());
    auto* baudList = Control<QComboBox>("cbbaudrate");
    baudList->setCurrentIndex(baudList->findText(QString::number(baud)));
    Control<QComboBox>("cgStopbit")->setCurrentIndex(1);
    Control<QComboBox>("cbParitybit")->setCurrentIndex(0);
    window_->show();
    exposed_ = QTest::qWaitForWindowExposed(window_.get());
}

TWindowOnSim::~TWindowOnSim()
{
    window_.reset();
    // A test that failed half-way leaves nothing open for the next one.
    ClosePort();
    PortOpen() = 0;
    sim_.reset();
    QDir::setCurrent(previousDir_);
}

QStringList TWindowOnSim::StatusTexts() const
{
    QStringList texts;
    for (const TShownStatus& s : statuses_)
        texts << s.Text;
    return texts;
}

void TWindowOnSim::Press(const char* name)
{
    QToolButton* button = Button(name);
    QVERIFY2(button->isEnabled(), name);
    button->click();
}

QStringList TWindowOnSim::EnabledExchangeButtons() const
{
    QStringList names;
    for (const char* name : kExchangeButtonNames)
        if (Button(name)->isEnabled())
            names << QLatin1String(name);
    return names;
}

QByteArray TWindowOnSim::Received(qint64 size, int timeoutMs) const
{
    return WaitForFileSize(rxLog_, size, timeoutMs);
}

namespace {

const QString kMark = QStringLiteral("~");

QString ShownValue(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* list = qobject_cast<QComboBox*>(control))
        return list->currentText();
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        return memo->toPlainText();
    return QString();
}

// The field whose text the control shows: for a pattern, its bytes.
const TFieldInfo& ShownField(const TFieldInfo& field)
{
    return field.kind == TFieldKind::PatternCount ? PatternBytesField(field) : field;
}

void Mark(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(kMark);
    else if (auto* list = qobject_cast<QComboBox*>(control))
        list->setCurrentIndex(-1);
    else if (auto* box = qobject_cast<QCheckBox*>(control))
        box->setChecked(!box->isChecked());
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        memo->setPlainText(kMark);
}

}  // namespace

void TWindowOnSim::MarkParamFields()
{
    for (const TFieldInfo* field : ShownFields(TFieldBlock::ParamRecord))
        Mark(Control(field->control));
}

void TWindowOnSim::MarkDeviceInfoFields()
{
    for (const TFieldInfo* field : ShownFields(TFieldBlock::DeviceInfo))
        Mark(Control(field->control));
}

QStringList TWindowOnSim::ParamFieldsDiffering(const TParamRecord& record) const
{
    QStringList differing;
    for (const TFieldInfo* field : ShownFields(TFieldBlock::ParamRecord)) {
        const QString expected = FieldValueText(record, ShownField(*field));
        const QString shown = ShownValue(Control(field->control));
        if (shown != expected)
            differing << QStringLiteral("%1: shows '%2', record '%3'").arg(QLatin1String(field->control), shown, expected);
    }
    return differing;
}
