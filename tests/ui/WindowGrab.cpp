// Renders the window to PNG files for a look at its layout: the designed size
// with the "Serial" page in front, a larger size, and every page in each state
// its rules give it, at the designed size and enlarged.
// Usage: kestro-window-grab <output folder> [zh_CN|en]
#include "ui/controls/TEdit.h"
#include "ui/TForm1.h"
#include "ui/look/WindowLanguage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

namespace {

void Grab(QWidget& window, const QString& file)
{
    QTest::qWait(100);
    if (!window.grab().save(file))
        qWarning("cannot write %s", qPrintable(file));
}

// A page in one of its rule states: the name part of the file and how to get there.
struct TPageState {
    int page;
    const char* name;
    std::function<void(TForm1&)> set;
};

void Tick(TForm1& window, const char* box, bool ticked)
{
    window.findChild<QCheckBox*>(QLatin1String(box))->setChecked(ticked);
}

// As the technician's choice: the list's rule runs.
void Choose(TForm1& window, const char* list, int item)
{
    auto* box = window.findChild<QComboBox*>(QLatin1String(list));
    box->setCurrentIndex(item);
    emit box->activated(item);
}

// What a unit reports after a connect, for a look at the page's disabled fields.
void FillVersion(TForm1& window)
{
    const std::pair<const char*, const char*> values[] = {
        {"edProductType", "DTU"}, {"edProductModel", "H7-4G"}, {"edSerialType", "RS232"},
        {"ed_ver", "V3.1.0 build 0420"}, {"edsn", "H7A0000421"},
    };
    for (const auto& [field, text] : values)
        window.findChild<TEdit*>(QLatin1String(field))->SetText(QLatin1String(text));
}

const std::vector<TPageState>& PageStates()
{
    static const std::vector<TPageState> states = {
        {0, "serial", [](TForm1& w) { Tick(w, "cb_serial_ptcl", false); }},
        {0, "serial-command-mode", [](TForm1& w) { Tick(w, "cb_serial_ptcl", true); }},
        {1, "network", nullptr},
        {2, "connection", nullptr},
        {3, "protocal-none", [](TForm1& w) { Choose(w, "cbPtcl_select", 0); }},
        {3, "protocal-none-disabled",
         [](TForm1& w) {
             for (const char* box : {"cb_insert_enable", "ck_enable_heart", "ck_enable_heart_ack"})
                 Tick(w, box, false);
         }},
        {3, "protocal-qwix", [](TForm1& w) { Choose(w, "cbPtcl_select", 1); }},
        {3, "protocal-zk-lyn", [](TForm1& w) { Choose(w, "cbPtcl_select", 2); }},
        {4, "work-mode-online", [](TForm1& w) { Choose(w, "cb_workmode", 0); }},
        {4, "work-mode-wakeup", [](TForm1& w) { Choose(w, "cb_workmode", 1); }},
        {4, "work-mode-only-sms", [](TForm1& w) { Choose(w, "cb_workmode", 2); }},
        {5, "remote-management", nullptr},
        {6, "version", FillVersion},
    };
    return states;
}

void GrabPages(TForm1& window, const QDir& out, const QString& suffix)
{
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl2"));
    for (const TPageState& state : PageStates()) {
        pages->setCurrentIndex(state.page);
        if (state.set)
            state.set(window);
        Grab(window, out.filePath(QStringLiteral("page-%1-%2%3.png").arg(state.page).arg(state.name, suffix)));
    }
    // Back to the states the window starts in.
    Tick(window, "cb_serial_ptcl", false);
    for (const char* box : {"cb_insert_enable", "ck_enable_heart", "ck_enable_heart_ack"})
        Tick(window, box, true);
    Choose(window, "cbPtcl_select", 0);
    Choose(window, "cb_workmode", 0);
    pages->setCurrentIndex(0);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    const TWindowTranslations translations(
        LanguageNamed(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString()).value_or(TWindowLanguage::English));
    TForm1 window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    Grab(window, out.filePath(QStringLiteral("screenshot.png")));
    GrabPages(window, out, QString());

    window.resize(1100, 700);
    Grab(window, out.filePath(QStringLiteral("screenshot-resized.png")));
    GrabPages(window, out, QStringLiteral("-enlarged"));
    return 0;
}
