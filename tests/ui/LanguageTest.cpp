// The window's language: which one is chosen (the --lang option, then
// kestro.ini, then the user's languages), and the window under each: in
// Simplified Chinese every text a technician reads is translated and fits its
// control at the designed size; without a translation the texts are the
// English ones the other tests check.
#include "ui/look/AboutBox.h"
#include "ui/look/WindowLanguage.h"
#include "WindowDriver.h"
#include "dist/ProgramVersion.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QRegularExpression>
#include <QTableWidget>

#include "params/FactoryDefaults.h"
#include "params/ParamFile.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

#include <functional>
#include <map>

Q_DECLARE_METATYPE(TWindowLanguage)

namespace {

// Names and words that stay as they are in every language.
const QStringList kKeptAsTheyAre = {
    QStringLiteral("APN"),   QStringLiteral("DNS"),    QStringLiteral("PING"), QStringLiteral("TCP"),
    QStringLiteral("UDP"),   QStringLiteral("QWIX"),   QStringLiteral("ZK-LYN"), QStringLiteral("AT"),
    QStringLiteral("SIM PIN"), QStringLiteral("SN"),   QStringLiteral("?"),
    // The program's name, and the first serial ports' names.
    QStringLiteral("Kestro v%1").arg(QLatin1String(KestroVersion())),
    QStringLiteral("com1"), QStringLiteral("com2"), QStringLiteral("com3"), QStringLiteral("com4"),
};

bool HasChinese(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// A text a technician reads is translated when it holds Chinese, is a name
// kept as it is, or holds no word at all (a number, a range, "++++++").
bool Translated(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || HasChinese(t) || kKeptAsTheyAre.contains(t))
        return true;
    for (const QChar c : t)
        if (c.isLetter())
            return false;
    return true;
}

// The English words in a text: runs of two or more Latin letters alone,
// other than the names kept as they are (a file's or a port's name is no word).
QStringList EnglishWords(const QString& text)
{
    QStringList words;
    static const QRegularExpression run(QStringLiteral("[\\x21-\\x7E]+"));
    static const QRegularExpression word(QStringLiteral("^[A-Za-z]{2,}$"));
    for (const QRegularExpressionMatch& m : run.globalMatch(text))
        if (word.match(m.captured()).hasMatch() && !kKeptAsTheyAre.contains(m.captured())
            && m.captured() != QLatin1String("DTU"))
            words << m.captured();
    return words;
}

// Every text of the window a technician reads, with where it stands: captions,
// list items, tool tips, page names, the title.
QStringList UntranslatedTexts(QWidget& window)
{
    QStringList found;
    const auto check = [&found](const QWidget* w, const QString& what, const QString& text) {
        if (!Translated(text))
            found << QStringLiteral("%1 %2: \"%3\"").arg(w->objectName(), what, text);
    };
    check(&window, QStringLiteral("title"), window.windowTitle());
    for (QWidget* w : window.findChildren<QWidget*>()) {
        check(w, QStringLiteral("tool tip"), w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w))
            check(w, QStringLiteral("label"), label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            check(w, QStringLiteral("caption"), button->text());
        if (auto* box = qobject_cast<QGroupBox*>(w))
            check(w, QStringLiteral("title"), box->title());
        if (auto* list = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < list->count(); ++i) {
                check(w, QStringLiteral("item"), list->itemText(i));
                check(w, QStringLiteral("item tip"), list->itemData(i, Qt::ToolTipRole).toString());
            }
        if (auto* table = qobject_cast<QTableWidget*>(w))
            for (int i = 0; i < table->columnCount(); ++i)
                if (const QTableWidgetItem* header = table->horizontalHeaderItem(i))
                    check(w, QStringLiteral("column"), header->text());
        if (auto* bar = qobject_cast<QStatusBar*>(w))
            check(w, QStringLiteral("status"), bar->currentMessage());
        if (auto* pages = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < pages->count(); ++i)
                check(w, QStringLiteral("page"), pages->tabText(i));
    }
    return found;
}

// The shown controls whose caption is wider than the control.
QStringList ClippedCaptions(QWidget& window)
{
    QStringList found;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        int needed = 0;
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap() && !label->text().isEmpty())
            needed = label->sizeHint().width();
        else if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty())
            needed = button->sizeHint().width();
        else if (auto* box = qobject_cast<QGroupBox*>(w); box && !box->title().isEmpty())
            needed = box->fontMetrics().horizontalAdvance(box->title());
        if (needed > w->width())
            found << QStringLiteral("%1: needs %2 px, has %3").arg(w->objectName()).arg(needed).arg(w->width());
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i) {
                const int text = tabs->fontMetrics().horizontalAdvance(tabs->tabText(i));
                if (text >= tabs->tabRect(i).width())
                    found << QStringLiteral("page %1: needs %2 px, has %3")
                                 .arg(tabs->tabText(i)).arg(text).arg(tabs->tabRect(i).width());
            }
    }
    return found;
}

// How wide each page's contents are laid out (wider than the page's room:
// it scrolls sideways).
using TPageWidths = std::map<QString, int>;
void TakePageWidths(QWidget& window, TPageWidths& widths)
{
    for (QScrollArea* area : window.findChildren<QScrollArea*>())
        if (area->isVisible() && area->widget())
            widths[area->objectName()] = std::max(widths[area->objectName()], area->widget()->width());
}

// The rule states that show or hide parts of pages: the protocol, the work
// mode, the serial page's command mode.
struct TRuleState {
    const char* list;
    int item;
};
const TRuleState kRuleStates[] = {
    {"cbPtcl_select", 0}, {"cbPtcl_select", 1}, {"cbPtcl_select", 2},
    {"cb_workmode", 0},   {"cb_workmode", 1},   {"cb_workmode", 2},
};

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT

    // The window in that language, shown at its designed size, visited on
    // every page in every rule state.
    static void WalkEveryPage(TWindowLanguage language, const std::function<void(TWindowDriver&)>& visit)
    {
        const TWindowTranslations translations(language);
        TWindowDriver w;
        QVERIFY(w.ShowActive());
        QCheckBox* commandMode = w.Check(QStringLiteral("cb_serial_ptcl"));
        for (const TRuleState& state : kRuleStates) {
            w.List(QLatin1String(state.list))->setCurrentIndex(state.item);
            for (const bool ticked : {false, true}) {
                commandMode->setChecked(ticked);
                for (int page = 0; page < w.Pages()->count(); ++page) {
                    w.Pages()->setCurrentIndex(page);
                    QCoreApplication::processEvents();
                    visit(w);
                }
            }
        }
    }

private slots:
    void choosingTheLanguage_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("user");
        QTest::addColumn<TWindowLanguage>("expected");
        const auto en = TWindowLanguage::English;
        const auto zh = TWindowLanguage::SimplifiedChinese;
        QTest::newRow("nothing asked") << "" << "" << QStringList{} << en;
        QTest::newRow("a Chinese system") << "" << "" << QStringList{"zh_CN"} << zh;
        QTest::newRow("Chinese without a region") << "" << "" << QStringList{"zh"} << zh;
        QTest::newRow("Singapore") << "" << "" << QStringList{"zh_SG"} << zh;
        QTest::newRow("a script tag") << "" << "" << QStringList{"zh-Hans-CN"} << zh;
        QTest::newRow("Traditional Chinese is not it") << "" << "" << QStringList{"zh_TW"} << en;
        QTest::newRow("the first spoken one counts") << "" << "" << QStringList{"de_DE", "zh_CN", "en"} << zh;
        QTest::newRow("English before Chinese") << "" << "" << QStringList{"en_GB", "zh_CN"} << en;
        QTest::newRow("an untranslated system") << "" << "" << QStringList{"fr_FR"} << en;
        QTest::newRow("the settings file over the system") << "" << "en" << QStringList{"zh_CN"} << en;
        QTest::newRow("the settings file's Chinese") << "" << " zh_CN " << QStringList{} << zh;
        QTest::newRow("a settings value it does not know") << "" << "fr" << QStringList{"zh_CN"} << zh;
        QTest::newRow("the option over everything") << "zh_CN" << "en" << QStringList{"en_US"} << zh;
        QTest::newRow("the option's English") << "en" << "zh_CN" << QStringList{"zh_CN"} << en;
    }

    void choosingTheLanguage()
    {
        QFETCH(QString, option);
        QFETCH(QString, settings);
        QFETCH(QStringList, user);
        QFETCH(TWindowLanguage, expected);
        QCOMPARE(ChooseWindowLanguage(option, settings, user), expected);
    }

    // The language table and the build name the same languages: each but
    // English, the source, has its catalogue built into the program, and no
    // other catalogue is there.
    void everyTranslatedLanguageHasItsCatalogueBuiltIn()
    {
        QStringList expected;
        for (const QString& name : LanguageNames())
            if (LanguageNamed(name) != TWindowLanguage::English)
                expected << QStringLiteral("kestro_%1.qm").arg(name);
        expected.sort();
        QCOMPARE(QDir(QStringLiteral(":/i18n")).entryList(QDir::Files, QDir::Name), expected);
    }

    void theSettingsFileNamesTheLanguageInItsWindowSection()
    {
        const TTempCurrentDir dir;
        QFile ini(dir.File(QStringLiteral("kestro.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[serial]\r\nlanguage=en\r\n[window]\r\nlanguage=zh_CN\r\n");
        ini.close();
        QCOMPARE(SettingsLanguage(ini.fileName()), QStringLiteral("zh_CN"));
    }

    // Each page in each rule state, in Chinese: every text translated, no
    // caption wider than its control, no page wider than in English, at the
    // window's designed size.
    void theWholeWindowSpeaksChineseWithoutClippedCaptions()
    {
        TPageWidths english;
        WalkEveryPage(TWindowLanguage::English, [&english](TWindowDriver& w) { TakePageWidths(w.Window(), english); });

        TPageWidths chinese;
        QStringList untranslated;
        QStringList clipped;
        WalkEveryPage(TWindowLanguage::SimplifiedChinese, [&](TWindowDriver& w) {
            untranslated << UntranslatedTexts(w.Window());
            clipped << ClippedCaptions(w.Window());
            TakePageWidths(w.Window(), chinese);
        });
        untranslated.removeDuplicates();
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
        clipped.removeDuplicates();
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        QVERIFY(!chinese.empty());
        for (const auto& [page, width] : chinese)
            QVERIFY2(width <= english[page], qPrintable(QStringLiteral("%1: %2 px in Chinese, %3 in English")
                                                            .arg(page).arg(width).arg(english[page])));
    }

    // Compare and History, opened from the Chinese window, speak Chinese too.
    void theDialogsSpeakChinese()
    {
        const TWindowTranslations chinese(TWindowLanguage::SimplifiedChinese);
        TWindowDriver w;
        QVERIFY(w.ShowActive());
        QStringList untranslated;
        for (const char* button : {"sb_compare", "bt_history"}) {
            w.Find<QAbstractButton>(QLatin1String(button))->click();
            auto* dialog = w.Window().findChild<QDialog*>(QString(), Qt::FindDirectChildrenOnly);
            QVERIFY2(dialog, button);
            untranslated << UntranslatedTexts(*dialog);
            delete dialog;
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
    }

    // The status line of the Chinese window: Default's status, a baseline
    // and a reason that names the Trace button, without an English word
    // among them; the protocol list's NONE is no parity.
    void theStatusLineSpeaksChinese()
    {
        const TWindowTranslations chinese(TWindowLanguage::SimplifiedChinese);
        TWindowDriver w;
        QVERIFY(w.ShowActive());
        w.Press(QStringLiteral("sb_default"));
        QVERIFY2(HasChinese(w.Status()) && EnglishWords(w.Status()).isEmpty(), qPrintable(w.Status()));

        const QString file = w.dir.File(QStringLiteral("unit7.par"));
        QVERIFY(WriteParamFile(file, FactoryDefaultRecord()));
        w.Press(QStringLiteral("SpeedButton2"), file);
        const QString baseline = w.Find<QLabel>(QStringLiteral("lb_baseline"))->toolTip();
        QVERIFY2(HasChinese(baseline) && EnglishWords(baseline).isEmpty(), qPrintable(baseline));

#ifdef Q_OS_UNIX
        // A port where no unit answers the switch command.
        const int line = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(line >= 0 && grantpt(line) == 0 && unlockpt(line) == 0);
        w.List(QStringLiteral("cb_com"))->setEditText(QString::fromLocal8Bit(ptsname(line)));
        w.Press(QStringLiteral("sb_com_open"));
        const QString reason = w.Find<QLabel>(QStringLiteral("lb_reason"))->toolTip();
        ::close(line);
        QVERIFY2(reason.contains(QStringLiteral("跟踪")) && EnglishWords(reason).isEmpty(), qPrintable(reason));
#endif

        QCOMPARE(w.List(QStringLiteral("cbPtcl_select"))->itemText(0), QStringLiteral("无"));
        QCOMPARE(w.List(QStringLiteral("cb_paritybit"))->itemText(0), QStringLiteral("无校验"));
    }

    void theAboutBoxNamesTheLanguageInUse()
    {
        QVERIFY(AboutBox::Text(QStringLiteral("/tmp")).contains(QStringLiteral("\nLanguage: English\n")));
        const TWindowTranslations chinese(TWindowLanguage::SimplifiedChinese);
        const QString text = AboutBox::Text(QStringLiteral("/tmp"));
        QVERIFY2(text.contains(QStringLiteral("简体中文 (zh_CN)")), qPrintable(text));
    }
};

QTEST_MAIN(LanguageTest)
#include "LanguageTest.moc"
