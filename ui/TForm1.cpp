#include "ui/TForm1.h"

#include "ui/look/AboutBox.h"
#include "ui/changes/ChangeMarks.h"
#include "ui/exchange/SetJournal.h"
#include "ui/controls/WheelNeedsFocus.h"
#include "ui/controls/ConvertError.h"
#include "ui/look/ErrorBox.h"
#include "ui/look/KeyboardAccess.h"
#include "ui/exchange/ExchangeController.h"
#include "ui/exchange/VerifyBox.h"
#include "ui/files/ParamFileCommands.h"
#include "ui/binding/ExitCheckGuard.h"
#include "ui/binding/FieldControls.h"
#include "ui/trace/TracePane.h"
#include "ui/look/ScreenFit.h"
#include "ui/look/WindowLook.h"
#include "dist/ProgramVersion.h"
#include "link/Link.h"
#include "params/KeyFilters.h"
#include "params/ParamRecord.h"
#include "ui_TForm1.h"

#include <QCloseEvent>

namespace {

const QColor kInactiveCaption(191, 205, 219);

void FillBackground(QWidget* panel, const QColor& colour)
{
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, colour);
    panel->setPalette(p);
    panel->setAutoFillBackground(true);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : TForm1(std::make_unique<TLink>(), nullptr, parent) {}

TForm1::TForm1(TLink& link, QWidget* parent) : TForm1(nullptr, &link, parent) {}

TForm1::TForm1(std::unique_ptr<TLink> ownLink, TLink* link, QWidget* parent)
    : QMainWindow(parent),
      ownLink_(std::move(ownLink)),
      link_(link ? *link : *ownLink_),
      ui(std::make_unique<Ui::TForm1Design>())
{
    ui->setupUi(this);
    fields_ = std::make_unique<TFieldControls>(*this, *ui->PageControl2);
    SetUpLook();
    exitChecks_ = std::make_unique<TExitCheckGuard>(*this, *ui->PageControl2, *fields_,
                                                    [this](const QString& text) { ShowStatus(text); });
    connect(exitChecks_.get(), &TExitCheckGuard::FieldExited, this, &TForm1::FieldExited);
    FillLists();

    WireHandlers();
    BindFieldRules();
    AboutBox::OpenOnClick(*ui->sb_about);
    SetUpChangeTracking();
    SetUpParamFiles();
    tracePane_ = TTracePane::AddTo(*this, *ui->sb_trace, link_, errorBox_);
    verify_ = std::make_unique<TVerifyBox>(*ui->ck_verify);
    SetUpKeyboard(*this, *ui->PageControl2);
    new TWheelNeedsFocus(*this);
    FormCreate();
}

TForm1::~TForm1()
{
    // The controller closes the port of a window destroyed while connected.
    // It and the trace pane use the link, so they go before the window's own
    // link does (children go after the members).
    delete exchanges_;
    exchanges_ = nullptr;
    delete tracePane_->parentWidget();
    tracePane_ = nullptr;
}

void TForm1::SetUpLook()
{
    setWindowTitle(QStringLiteral("Kestro v%1").arg(QLatin1String(KestroVersion())));
    move(359, 138);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Liberation Sans has Arial's metrics: where Arial is missing (Wine, most
    // Linux systems) the window keeps its layout. Without a second choice,
    // Qt's Windows font database takes the first family installed, whatever
    // its metrics (under Wine a math font, whose tall lines leave the text
    // fields' text above their boxes).
    const QString arial = QStringLiteral("Arial");
    const QString arialMetrics = QStringLiteral("Liberation Sans");
    QFont font;
    font.setFamilies({arial, arialMetrics});
    font.setPointSize(9);
    setFont(font);

    QFont statusFont;
    statusFont.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"), arial, arialMetrics});
    statusFont.setPointSize(9);
    ui->StatusBar1->setFont(statusFont);
    QPalette statusPalette = ui->StatusBar1->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::blue);
    ui->StatusBar1->setPalette(statusPalette);
    ShowStatus(tr("Serial port not opened"));

    FillBackground(ui->Panel2, kInactiveCaption);
    FillBackground(ui->Panel8, kInactiveCaption);

    for (QToolButton* button : {ui->sb_com_open, ui->sb_com_close, ui->SpeedButton2, ui->SpeedButton1,
                                ui->sb_compare, ui->bt_history, ui->sb_default, ui->sb_getpar, ui->sb_setpar,
                                ui->sb_trace})
        UseToolButtonLook(button);
    // The Version page's fields stay disabled, their values readable.
    UseReadableDisabledText(ui->GroupBox1);
    // The serial panel is greyed while connected; its values stay readable.
    UseReadableDisabledText(ui->Panel2);
    SetUpPortField(ui->cb_com);
    MakePagesScroll(*ui->PageControl2);

    // Fields the rules hide keep their place, so the rows around them do not move.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->ed_packet_length, ui->ed_delay, ui->Label18, ui->Label19, ui->Label20, ui->Label21,
             ui->ed_idletime, ui->Label28, ui->Label32, ui->ed_reconnecttime, ui->Label30, ui->Label38,
             ui->ckbDropWakedata}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    // Secrets are masked; the box beside each field shows the text in clear.
    for (auto [field, reveal] : {std::pair{ui->ed_pw, ui->ed_pwShow}, std::pair{ui->edPincode, ui->edPincodeShow}}) {
        field->setEchoMode(QLineEdit::Password);
        reveal->setToolTip(tr("Show the text"));
        connect(reveal, &QCheckBox::toggled, field, [edit = field](bool shown) {
            edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        });
    }
}

void TForm1::WireHandlers()
{
    const std::pair<QToolButton*, void (TForm1::*)()> clicks[] = {
        {ui->sb_com_open, &TForm1::Button4Click},      {ui->sb_com_close, &TForm1::Button5Click},
        {ui->SpeedButton2, &TForm1::SpeedButton2Click}, {ui->SpeedButton1, &TForm1::SpeedButton1Click},
        {ui->sb_compare, &TForm1::sb_compareClick},    {ui->bt_history, &TForm1::bt_historyClick},
        {ui->sb_default, &TForm1::Button3Click},       {ui->sb_getpar, &TForm1::Button1Enter},
        {ui->sb_setpar, &TForm1::Button2Enter},
    };
    for (auto [button, handler] : clicks)
        connect(button, &QToolButton::clicked, this, [this, handler = handler] { RunGuarded([&] { (this->*handler)(); }); });

    // A check box's rule runs on every change of its state, by the user or the program.
    const std::pair<QCheckBox*, void (TForm1::*)()> checkRules[] = {
        {ui->cb_serial_ptcl, &TForm1::cb_serial_ptclClick},
        {ui->cb_insert_enable, &TForm1::cb_insert_enableClick},
        {ui->ck_enable_heart, &TForm1::ck_enable_heartClick},
        {ui->ck_enable_heart_ack, &TForm1::ck_enable_heart_ackClick},
    };
    for (auto [box, handler] : checkRules)
        connect(box, &QCheckBox::toggled, this, [this, handler = handler] { RunGuarded([&] { (this->*handler)(); }); });

    // A list's rule runs on the user's choice only.
    const std::pair<QComboBox*, void (TForm1::*)()> listRules[] = {
        {ui->cbPtcl_select, &TForm1::cbPtcl_selectChange},
        {ui->cb_workmode, &TForm1::cb_workmodeChange},
    };
    for (auto [list, handler] : listRules)
        connect(list, &QComboBox::activated, this, [this, handler = handler] { RunGuarded([&] { (this->*handler)(); }); });
}

void TForm1::BindFieldRules()
{
    for (const TFieldControl& field : fields_->All()) {
        if (field.field->typing > 0)
            field.control->setProperty("typingLimit", field.field->typing);
        if (field.field->check != nullptr)
            exitChecks_->AddCheck(field.control, [this, control = field.control] {
                RunGuarded([&] { CheckFieldOnExit(control); });
            });
        // Typed characters only; pasted and program-set text passes.
        if (field.field->keys != TKeyFilter::None)
            field.value->SetKeyFilter([this, filter = field.field->keys](QChar& key) {
                RunGuarded([&] { ApplyKeyFilter(filter, key); });
            });
    }
}

void TForm1::RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const EConvertError& error) {
        errorBox_.Show(error.Message());
    }
}

void TForm1::ShowStatus(const QString& text)
{
    ui->StatusBar1->showMessage(text);
}

QString TForm1::StatusText() const
{
    return ui->StatusBar1->currentMessage();
}

void TForm1::RefuseField(QWidget* field)
{
    exitChecks_->Refuse(field);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FitToScreen(*this);
    // Only the first showing: restoring a minimised window runs nothing again.
    if (!shown_) {
        shown_ = true;
        RunGuarded([this] { FormShow(); });
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // During a Set the window waits for its outcome rather than ask (the unit
    // may be storing the record); a second request closes at once.
    const TCloseRequest request = Exchanges().CloseRequested();
    if (request == TCloseRequest::Wait
        || (request == TCloseRequest::Ask && !ConfirmReplace(tr("Close anyway?")))) {
        event->ignore();
        return;
    }
    RunGuarded([this] { FormClose(); });
    event->accept();
}
