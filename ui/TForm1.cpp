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
#include "ui/binding/ExitCheckGuard.h"
#include "ui/binding/FieldControls.h"
#include "ui/trace/TracePane.h"
#include "ui/look/ScreenFit.h"
#include "ui/look/WindowLook.h"
#include "dist/ProgramVersion.h"
#include "link/Link.h"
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
    AboutBox::AddButtonTo(ui->Panel8);
    // Before the link's start values: the exchanges lock the Compare button too.
    SetUpChangeTracking();
    tracePane_ = TTracePane::AddTo(*this, *ui->sb_setpar, link_, errorBox_);
    verify_ = std::make_unique<TVerifyBox>(TVerifyBox::AddAfter(*findChild<QToolButton*>(QStringLiteral("sb_trace"))));
    SetUpKeyboard(*this);
    new TWheelNeedsFocus(*this);
    FormCreate(this);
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
                                ui->sb_default, ui->sb_getpar, ui->sb_setpar})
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
    const std::pair<QToolButton*, Handler> clicks[] = {
        {ui->sb_com_open, &TForm1::Button4Click},    {ui->sb_com_close, &TForm1::Button5Click},
        {ui->SpeedButton2, &TForm1::SpeedButton2Click}, {ui->SpeedButton1, &TForm1::SpeedButton1Click},
        {ui->sb_default, &TForm1::Button3Click},     {ui->sb_getpar, &TForm1::Button1Enter},
        {ui->sb_setpar, &TForm1::Button2Enter},
    };
    for (auto [button, handler] : clicks)
        connect(button, &QToolButton::clicked, this, [this, button = button, handler = handler] {
            RunGuarded([&] { (this->*handler)(button); });
        });

    // A check box's rule runs on every change of its state, by the user or the program.
    const std::pair<QCheckBox*, Handler> checkRules[] = {
        {ui->cb_serial_ptcl, &TForm1::cb_serial_ptclClick},
        {ui->cb_insert_enable, &TForm1::cb_insert_enableClick},
        {ui->ck_enable_heart, &TForm1::ck_enable_heartClick},
        {ui->ck_enable_heart_ack, &TForm1::ck_enable_heart_ackClick},
    };
    for (auto [box, handler] : checkRules)
        connect(box, &QCheckBox::toggled, this, [this, box = box, handler = handler] {
            RunGuarded([&] { (this->*handler)(box); });
        });

    // A list's rule runs on the user's choice only.
    const std::pair<QComboBox*, Handler> listRules[] = {
        {ui->cbPtcl_select, &TForm1::cbPtcl_selectChange},
        {ui->cb_workmode, &TForm1::cb_workmodeChange},
    };
    for (auto [list, handler] : listRules)
        connect(list, &QComboBox::activated, this, [this, list = list, handler = handler] {
            RunGuarded([&] { (this->*handler)(list); });
        });

    // Exit checks, key filters and typing limits are columns of the field
    // list; each exit rule and each key filter has its handler.
    using namespace field_facts;
    const std::pair<const TExitRule*, Handler> exitHandlers[] = {
        {&kPort, &TForm1::ed_port1Exit},
        {&kPacketLength, &TForm1::ed_packet_lengthExit},
        {&kPacketInterval, &TForm1::ed_delayExit},
        {&kIdleInterval, &TForm1::ed_idletimeExit},
        {&kStartInterval, &TForm1::edAuto_cnt_intervalExit},
        {&kInsertPosition, &TForm1::ed_insert_posExit},
        {&kSwitchCommand, &TForm1::edConfExit},
        {&kAddress, &TForm1::ed_ip1Exit},
        {&kPrimaryDns, &TForm1::edprimaryDNSExit},
        {&kSecondaryDns, &TForm1::edSecondaryDNSExit},
    };
    const std::pair<TKeyFilter, KeyHandler> keyHandlers[] = {
        {TKeyFilter::Digits, &TForm1::ed_packet_lengthKeyPress},
        {TKeyFilter::Address, &TForm1::ed_ip1KeyPress},
        {TKeyFilter::PhoneNumber, &TForm1::ed_phoneKeyPress},
        {TKeyFilter::HexPattern, &TForm1::m_heartKeyPress},
    };
    for (const TFieldControl& field : fields_->All()) {
        if (field.field->typing > 0)
            field.control->setProperty("typingLimit", field.field->typing);
        for (auto [rule, handler] : exitHandlers)
            if (field.field->check == rule)
                BindExit(field.control, handler);
        for (auto [filter, handler] : keyHandlers)
            if (field.field->keys == filter)
                BindKey(field, handler);
    }
}

void TForm1::BindExit(QWidget* field, Handler handler)
{
    exitChecks_->AddCheck(field, [this, field, handler] { RunGuarded([&] { (this->*handler)(field); }); });
}

void TForm1::BindKey(const TFieldControl& field, KeyHandler handler)
{
    field.value->SetKeyFilter([this, control = field.control, handler](QChar& key) {
        RunGuarded([&] { (this->*handler)(control, key); });
    });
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
        RunGuarded([this] { FormShow(this); });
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
    RunGuarded([this] { FormClose(this); });
    event->accept();
}
