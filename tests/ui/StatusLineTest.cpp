// The status bar shares its room: the status text always shows whole, the
// reason beside it takes what is left first (cut with "…", whole in its tool tip),
// and nothing there makes the window wider, however long the reason, the
// baseline or the link's name, at the designed width and narrower.

#include "WindowDriver.h"

#include "ui/look/StatusLine.h"

#include <QLabel>
#include <QProgressBar>
#include <QSizeGrip>

namespace {

// The bar draws its message from 6 pixels in to 2 before its first visible widget.
int MessageRoom(const QStatusBar& bar)
{
    int first = bar.width() - 12;
    for (QWidget* child : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && qobject_cast<QSizeGrip*>(child) == nullptr)
            first = std::min(first, child->x() - 2);
    return first - 6;
}

const QString kLong = QStringLiteral("the reply stopped after 501 of 696 bytes: the unit may have been reset, "
                                     "or the cable is loose; check the cable and the line speed; see Trace");

}  // namespace

class StatusLineTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowDriver> w_;

    QStatusBar* Bar() const { return w_->Find<QStatusBar>("StatusBar1"); }
    QLabel* Label(const char* name) const { return w_->Find<QLabel>(QLatin1String(name)); }
    TStatusLine& Line() const { return TStatusLine::Of(*Bar()); }

private slots:
    void init()
    {
        w_ = std::make_unique<TWindowDriver>();
        QVERIFY(w_->ShowActive());
    }
    void cleanup() { w_.reset(); }

    void longTextsNeverWidenTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("baseline");
        const QString set = QStringLiteral("Set parameter failed cause by device checksum");
        const QString get = QStringLiteral("Get parameter failed");
        const QString unit = QStringLiteral("unit SN KS20260001234, 14:02 — 12 changes");
        const QString port = QStringLiteral("/dev/ttyUSB0 \u00b7 115200");
        QTest::newRow("short reason") << 852 << get << QStringLiteral("cancelled") << QString() << QString();
        QTest::newRow("long reason") << 852 << get << kLong << QString() << QString();
        QTest::newRow("longer still") << 852 << set << kLong + kLong << port << unit;
        QTest::newRow("narrower window") << 860 << set << kLong << port << unit;
        QTest::newRow("wider window") << 1400 << get << kLong << port << unit;
    }

    void longTextsNeverWidenTheWindow()
    {
        QFETCH(int, width);
        QFETCH(QString, status);
        QFETCH(QString, reason);
        QFETCH(QString, link);
        QFETCH(QString, baseline);
        TForm1& window = w_->Window();
        window.resize(width, window.height());
        QCoreApplication::processEvents();
        const int before = window.width();

        window.ShowStatus(status);
        QLabel* reasonLabel = Label("lb_reason");
        Line().SetText(reasonLabel, reason);
        reasonLabel->show();
        if (!link.isEmpty()) {
            Line().SetText(Label("lb_link"), link);
            Label("lb_link")->show();
        }
        if (!baseline.isEmpty())
            Line().SetText(Label("lb_baseline"), baseline);
        // Twice: the window would widen once its layout took the labels' sizes.
        for (int i = 0; i < 2; ++i)
            QCoreApplication::processEvents();

        QCOMPARE(window.width(), before);
        QCOMPARE(Bar()->currentMessage(), status);
        QVERIFY2(Bar()->fontMetrics().horizontalAdvance(status) <= MessageRoom(*Bar()),
                 qPrintable(QStringLiteral("%1 px of text, %2 px of room")
                                .arg(Bar()->fontMetrics().horizontalAdvance(status))
                                .arg(MessageRoom(*Bar()))));
        QCOMPARE(reasonLabel->toolTip(), reason);
        const QString shown = reasonLabel->text();
        // Whole, or cut with an ellipsis; nothing only where the room left cannot hold one.
        const int ellipsis = reasonLabel->fontMetrics().horizontalAdvance(reason.left(1) + QChar(0x2026));
        QVERIFY2(shown == reason || (shown.endsWith(QChar(0x2026)) && reason.startsWith(shown.chopped(1)))
                     || (shown.isEmpty() && reasonLabel->width() < ellipsis),
                 qPrintable(shown));
        QVERIFY(reasonLabel->fontMetrics().horizontalAdvance(shown) <= reasonLabel->width());
        // Every widget of the bar is inside it.
        for (QWidget* child : Bar()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                QVERIFY2(child->geometry().right() < Bar()->width(), qPrintable(child->objectName()));
        // The reason first: the link's name, being short, shows whole where the reason leaves room for it.
        const int left = MessageRoom(*Bar()) - Bar()->fontMetrics().horizontalAdvance(status) - reasonLabel->width();
        if (!link.isEmpty() && left > 2 * Label("lb_link")->fontMetrics().horizontalAdvance(link))
            QCOMPARE(Label("lb_link")->text(), link);
    }

    // At the designed size the outcome is read whole: the reason gets the
    // room before the open link and the baseline, and the baseline, short
    // of room, keeps its count.
    void theReasonComesBeforeTheLinkAndTheBaseline_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("link");
        QTest::newRow("no verdict")
            << "Set parameter failed cause by timeout"
            << "no reply within 3 s; the unit may have stored the record: Get to check" << "/dev/ttyUSB0 · 115200";
        QTest::newRow("refused, long port name")
            << "Set parameter failed cause by device checksum" << "the unit refused the record; see Trace"
            << "rfc2217://terminal-server-17.plant.example.net:4001 · 115200";
    }
    void theReasonComesBeforeTheLinkAndTheBaseline()
    {
        QFETCH(QString, status);
        QFETCH(QString, reason);
        QFETCH(QString, link);
        TForm1& window = w_->Window();
        window.resize(852, window.height());
        QCoreApplication::processEvents();
        window.ShowStatus(status);
        Line().SetText(Label("lb_reason"), reason);
        Label("lb_reason")->show();
        Line().SetText(Label("lb_link"), link);
        Label("lb_link")->show();
        Line().SetText(Label("lb_baseline"), QStringLiteral("unit SN KS20260001234, 14:02 — 1 change"),
                       QStringLiteral("1 change"));
        QCoreApplication::processEvents();
        QCOMPARE(Label("lb_reason")->text(), reason);
        const QString baseline = Label("lb_baseline")->text();
        QVERIFY2(baseline.endsWith(QStringLiteral("1 change")), qPrintable(baseline));
    }

    // An exchange's progress keeps the room its text needs beside a long link name.
    void theProgressKeepsItsRoomBesideALongLinkName()
    {
        TForm1& window = w_->Window();
        window.resize(852, window.height());
        window.ShowStatus(QStringLiteral("Set parameter..."));
        auto* bar = w_->Find<QProgressBar>("pb_transfer");
        bar->setRange(0, 696);
        bar->setValue(135);
        bar->setFormat(QStringLiteral("135 of 696 bytes, 5 s left"));
        bar->show();
        w_->Find<QWidget>("bt_cancel")->show();
        Line().SetText(Label("lb_link"),
                       QStringLiteral("/tmp/run/terminal-server-17-bench-unit-with-a-long-link-name \u00b7 1200"));
        Label("lb_link")->show();
        QCoreApplication::processEvents();
        QVERIFY2(bar->width() >= bar->fontMetrics().horizontalAdvance(bar->format()),
                 qPrintable(QString::number(bar->width())));
    }

    void theReasonGrowsBackWhenTheWindowDoes()
    {
        TForm1& window = w_->Window();
        Line().SetText(Label("lb_reason"), kLong);
        Label("lb_reason")->show();
        window.resize(860, window.height());
        QCoreApplication::processEvents();
        QVERIFY(Label("lb_reason")->text() != kLong);
        window.resize(1600, window.height());
        QCoreApplication::processEvents();
        QCOMPARE(Label("lb_reason")->text(), kLong);
        window.resize(860, window.height());
        QCoreApplication::processEvents();
        QCOMPARE(window.width(), 860);
    }
};

QTEST_MAIN(StatusLineTest)
#include "StatusLineTest.moc"
