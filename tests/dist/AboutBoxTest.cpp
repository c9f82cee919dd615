// The "?" button at the right end of the operate bar opens the About box over
// the window without blocking it; the window's title stays as it is.
#include "ui/look/AboutBox.h"
#include "WindowDriver.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>

// Two kinds of check: the button and its box in the running window, driven through TWindowDriver,
// and the box's text built on its own by AboutBox::Text with a chosen program version.
class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void buttonOpensTheBoxWithVersionsLicenceAndSettingsFolder()
    {
        TWindowDriver w;
        TForm1& form = w.Window();
        QVERIFY(w.ShowActive());
        QCOMPARE(form.windowTitle(), QStringLiteral("Kestro v" KESTRO_EXPECTED_VERSION));

        QToolButton* about = w.Button(QStringLiteral("sb_about"));
        QToolButton* setButton = w.Button(QStringLiteral("sb_setpar"));
        QVERIFY(about && setButton);
        QCOMPARE(about->parentWidget(), setButton->parentWidget());
        QVERIFY(about->isVisible() && about->isEnabled());
        // The button must lie wholly to the right of the set button in the same bar: its left edge
        // is past the set button's right edge.
        QVERIFY(about->x() > setButton->x() + setButton->width());

        QTest::mouseClick(about, Qt::LeftButton);
        // The click returns with the box already made, so it is found at once; QTRY_VERIFY then
        // waits for it to be shown.
        auto* box = w.Find<AboutBox>(QStringLiteral("AboutBox"));
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        const QString text = box->text();
        QVERIFY2(text.startsWith(QStringLiteral("Kestro " KESTRO_EXPECTED_VERSION)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Qt %1").arg(QLatin1String(qVersion()))));
        QVERIFY(text.contains(QStringLiteral("Licence: ")));
        QVERIFY(text.contains(QDir::toNativeSeparators(w.dir.Path())));

        // A QPointer turns null only when the box is deleted, so this waits for the box to be
        // destroyed after Ok, not merely hidden.
        QPointer<AboutBox> closed(box);
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(closed.isNull());
        QCOMPARE(form.windowTitle(), QStringLiteral("Kestro v" KESTRO_EXPECTED_VERSION));
        QVERIFY(form.close());
    }

    void versionLine_data()
    {
        QTest::addColumn<QString>("programVersion");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("set by the program, with its revision")
            << KESTRO_EXPECTED_VERSION " (git 1a2b3c4d5e)" << "Kestro " KESTRO_EXPECTED_VERSION " (git 1a2b3c4d5e)";
        QTest::newRow("a window made without the program") << "" << "Kestro " KESTRO_EXPECTED_VERSION;
    }

    void versionLine()
    {
        QFETCH(QString, programVersion);
        QFETCH(QString, firstLine);
        // The application version is shared by the whole process, so it is set only around the one
        // call and cleared before any comparison can fail and leave it set for later rows.
        QCoreApplication::setApplicationVersion(programVersion);
        const QString text = AboutBox::Text(QStringLiteral("/home/tech"));
        QCoreApplication::setApplicationVersion(QString());
        QCOMPARE(text.section(QLatin1Char('\n'), 0, 0), firstLine);
        // The folder handed to Text ends the text, with the platform's separators.
        QVERIFY(text.endsWith(QDir::toNativeSeparators(QStringLiteral("/home/tech"))));
    }
};

QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
