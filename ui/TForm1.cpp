#include "TForm1.h"

#include "ConvertError.h"
#include "ErrorBox.h"
#include "TEdit.h"
#include "TMemo.h"
#include "ToolIcons.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QTimer>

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

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TForm1Design>())
{
    ui->setupUi(this);
    SetUpLook();
    FillBaudRateList();

    // One dialog serves both file commands and keeps the last chosen name.
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);

    WireHandlers();
    FormCreate(this);
}

TForm1::~TForm1() = default;

void TForm1::SetUpLook()
{
    move(359, 138);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    setFont(font);

    QFont statusFont;
    statusFont.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"), QStringLiteral("Arial")});
    statusFont.setPointSize(9);
    ui->StatusBar1->setFont(statusFont);
    QPalette statusPalette = ui->StatusBar1->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::blue);
    ui->StatusBar1->setPalette(statusPalette);
    ShowStatus(QStringLiteral("Serial port not opened"));

    FillBackground(ui->Panel2, kInactiveCaption);
    FillBackground(ui->Panel8, kInactiveCaption);

    QFont bold = font;
    bold.setBold(true);
    for (QToolButton* button : {ui->sb_com_open, ui->sb_com_close, ui->SpeedButton2, ui->SpeedButton1,
                                ui->sb_default, ui->sb_getpar, ui->sb_setpar}) {
        button->setFont(bold);
        QPalette p = button->palette();
        // Black captions while usable; the disabled group keeps the style's grey.
        p.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
        p.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
        button->setPalette(p);
        button->setIcon(ToolButtonIcon(button->objectName()));
    }

    // Clicking a tab gives the page control the focus, as leaving a field by a page switch.
    ui->PageControl2->tabBar()->setFocusPolicy(Qt::StrongFocus);
    ui->PageControl2->tabBar()->installEventFilter(this);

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

    const std::pair<QWidget*, Handler> exits[] = {
        {ui->ed_packet_length, &TForm1::ed_packet_lengthExit},
        {ui->ed_delay, &TForm1::ed_delayExit},
        {ui->edprimaryDNS, &TForm1::edprimaryDNSExit},
        {ui->edSecondaryDNS, &TForm1::edSecondaryDNSExit},
        {ui->ed_ip1, &TForm1::ed_ip1Exit},
        {ui->ed_ip2, &TForm1::ed_ip1Exit},
        {ui->ed_ip3, &TForm1::ed_ip1Exit},
        {ui->edMasterIP, &TForm1::ed_ip1Exit},
        {ui->ed_port1, &TForm1::ed_port1Exit},
        {ui->ed_port2, &TForm1::ed_port1Exit},
        {ui->ed_port3, &TForm1::ed_port1Exit},
        {ui->edMasterPort, &TForm1::ed_port1Exit},
        {ui->ed_heart, &TForm1::ed_port1Exit},
        {ui->ed_insert_pos, &TForm1::ed_insert_posExit},
        {ui->ed_idletime, &TForm1::ed_idletimeExit},
        {ui->ed_reconnecttime, &TForm1::ed_idletimeExit},
        {ui->edConf, &TForm1::edConfExit},
        {ui->edAuto_cnt_interval, &TForm1::edAuto_cnt_intervalExit},
    };
    for (auto [field, handler] : exits)
        BindExit(field, handler);

    const std::pair<QWidget*, KeyHandler> keys[] = {
        {ui->ed_packet_length, &TForm1::ed_packet_lengthKeyPress},
        {ui->ed_delay, &TForm1::ed_packet_lengthKeyPress},
        {ui->edPingIvl, &TForm1::ed_packet_lengthKeyPress},
        {ui->ed_heart, &TForm1::ed_packet_lengthKeyPress},
        {ui->ed_port1, &TForm1::ed_packet_lengthKeyPress},
        {ui->ed_port2, &TForm1::ed_packet_lengthKeyPress},
        {ui->ed_port3, &TForm1::ed_packet_lengthKeyPress},
        {ui->ed_insert_pos, &TForm1::ed_packet_lengthKeyPress},
        {ui->ed_idletime, &TForm1::ed_packet_lengthKeyPress},
        {ui->ed_reconnecttime, &TForm1::ed_packet_lengthKeyPress},
        {ui->edAuto_cnt_interval, &TForm1::ed_packet_lengthKeyPress},
        {ui->edMasterPort, &TForm1::ed_packet_lengthKeyPress},
        {ui->edprimaryDNS, &TForm1::ed_ip1KeyPress},
        {ui->edSecondaryDNS, &TForm1::ed_ip1KeyPress},
        {ui->ed_ip1, &TForm1::ed_ip1KeyPress},
        {ui->ed_ip2, &TForm1::ed_ip1KeyPress},
        {ui->ed_ip3, &TForm1::ed_ip1KeyPress},
        {ui->edMasterIP, &TForm1::ed_ip1KeyPress},
        {ui->ed_phone, &TForm1::ed_phoneKeyPress},
        {ui->edPincode, &TForm1::ed_phoneKeyPress},
        {ui->m_heart, &TForm1::m_heartKeyPress},
        {ui->m_heart_ack, &TForm1::m_heartKeyPress},
    };
    for (auto [field, handler] : keys)
        BindKey(field, handler);

    connect(qApp, &QApplication::focusChanged, this, &TForm1::OnFocusChanged);
}

void TForm1::BindExit(QWidget* field, Handler handler)
{
    exitChecks_[field] = [this, field, handler] { (this->*handler)(field); };
}

void TForm1::BindKey(QWidget* field, KeyHandler handler)
{
    auto filter = [this, field, handler](QChar& key) {
        RunGuarded([&] { (this->*handler)(field, key); });
    };
    if (auto* edit = qobject_cast<TEdit*>(field))
        edit->SetKeyFilter(filter);
    else if (auto* memo = qobject_cast<TMemo*>(field))
        memo->SetKeyFilter(filter);
}

void TForm1::RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const EConvertError& error) {
        ShowErrorBox(error.Message());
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

void TForm1::OnFocusChanged(QWidget* /*old*/, QWidget* now)
{
    // Focus leaving the window (deactivation, a dialog or message box) is no exit:
    // the field still holds the focus within the window.
    if (!now || now->window() != this)
        return;
    QWidget* left = focused_.data();
    focused_ = now;
    if (left == now)
        return;
    const auto check = exitChecks_.find(left);
    if (check == exitChecks_.end() || !StillEnterable(left))
        return;
    emit FieldExited(left);
    RunGuarded(check->second);
}

QWidget* TForm1::PageOf(QWidget* w) const
{
    while (w && ui->PageControl2->indexOf(w) < 0)
        w = w->parentWidget();
    return w;
}

bool TForm1::StillEnterable(QWidget* field) const
{
    // A field the program has just disabled or hidden (a rule, the Default
    // button) loses the focus without the technician leaving it. A page
    // switch hides the page, not the field: that is a real exit.
    const QWidget* page = PageOf(field);
    return field->isEnabled() && field->isVisibleTo(page ? page : this);
}

void TForm1::RefuseField(QWidget* field)
{
    ShowStatus(QStringLiteral("Invalid values, pls retry"));
    // Taking the focus back is no move of the technician's: the control the
    // focus had reached runs no check of its own.
    focused_ = field;
    QWidget* page = PageOf(field);
    QTabWidget* pages = ui->PageControl2;
    const bool pageSettled = page && pages->currentWidget() == page
                             && pages->tabBar()->currentIndex() == pages->indexOf(page) && page->isVisible();
    if (page && !pageSettled) {
        // A page switch is under way: undo it once it has finished.
        QTimer::singleShot(0, this, [this, field = QPointer<QWidget>(field)] {
            if (field)
                RestoreRefusedField(field);
        });
        return;
    }
    RestoreRefusedField(field);
}

void TForm1::RestoreRefusedField(QWidget* field)
{
    focused_ = field;
    if (QWidget* page = PageOf(field))
        ui->PageControl2->setCurrentWidget(page);
    field->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
        memo->selectAll();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    QTabBar* tabs = ui->PageControl2->tabBar();
    // A click on a tab has given the page control the focus before the tab
    // sees the click; a field that refused to be left has it back, and the
    // page stays.
    if (watched == tabs && event->type() == QEvent::MouseButtonPress && isActiveWindow() && !tabs->hasFocus())
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first showing: restoring a minimised window runs nothing again.
    if (!shown_) {
        shown_ = true;
        RunGuarded([this] { FormShow(this); });
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    RunGuarded([this] { FormClose(this); });
    event->accept();
}
