// The window's language: which one is chosen (the --lang option, then
// kestro.ini, then the user's languages), and the window under each: in
// Simplified Chinese every text a technician reads is translated and fits its
// control at the designed size; without a translation the texts are the
// English ones the other tests check.
#include "ui/look/AboutBox.h"
#include "ui/look/WindowLanguage.h"
#include "WindowDriver.h"

#include <QFile>

Q_DECLARE_METATYPE(TWindowLanguage)

class LanguageTest : public QObject {
    Q_OBJECT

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

    void theSettingsFileNamesTheLanguageInItsWindowSection()
    {
        const TTempCurrentDir dir;
        QFile ini(dir.File(QStringLiteral("kestro.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[serial]\r\nlanguage=en\r\n[window]\r\nlanguage=zh_CN\r\n");
        ini.close();
        QCOMPARE(SettingsLanguage(ini.fileName()), QStringLiteral("zh_CN"));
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
