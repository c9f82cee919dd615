// Groups docked at the top or bottom of a page keep their place and height
// whatever the rules hide or disable, at the designed size and enlarged: the
// real window, its rule states set by the technician's own keys and ticks.
#include "WindowDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QTabWidget>
#include <QTest>

namespace {

struct TDocked {
    const char* name;
    int height;
};

// A container and its groups, in order from its top edge and from its bottom edge.
struct TDockedGroups {
    const char* container;
    std::vector<TDocked> top;
    std::vector<TDocked> bottom;
};

const std::vector<TDockedGroups> kDockedGroups = {
    {"Panel5", {{"GroupBox4", 89}, {"GroupBox6", 180}}, {}},
    {"Panel7", {{"GroupBox2", 145}}, {{"GroupBox17", 171}}},
    {"TabSheet9", {}, {{"GroupBox10", 63}}},
    {"TabSheet5", {{"GroupBox16", 58}, {"GroupBox18", 61}}, {}},
    {"Panel3", {{"GroupBox19", 67}, {"GroupBox20", 115}}, {}},
    {"TabSheet3", {{"GroupBox8", 332}}, {}},
};

struct TRuleState {
    bool commandMode;  // cb_serial_ptcl
    int protocol;      // cbPtcl_select
    int workMode;      // cb_workmode
    bool enables;      // cb_insert_enable, ck_enable_heart, ck_enable_heart_ack
};

}  // namespace

class DockedGroupsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowDriver> w_;

    void SetState(const TRuleState& state)
    {
        w_->Check(QStringLiteral("cb_serial_ptcl"))->setChecked(state.commandMode);
        w_->ChooseItem(QStringLiteral("cbPtcl_select"), state.protocol);
        w_->ChooseItem(QStringLiteral("cb_workmode"), state.workMode);
        for (const char* box : {"cb_insert_enable", "ck_enable_heart", "ck_enable_heart_ack"})
            w_->Check(QLatin1String(box))->setChecked(state.enables);
    }

    // Lays out the page as it is shown: nested layouts settle over several rounds.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }

    void VerifyDocked(const QString& where)
    {
        for (const TDockedGroups& page : kDockedGroups) {
            // The widget whose layout docks the groups: the page's scrolled contents for a page.
            QWidget* named = w_->Find(QLatin1String(page.container));
            QVERIFY2(named, page.container);
            const char* first = page.top.empty() ? page.bottom.front().name : page.top.front().name;
            QWidget* container = w_->Find(QLatin1String(first))->parentWidget();
            QVERIFY2(container == named || named->isAncestorOf(container), page.container);
            if (!container->isVisible())
                continue;  // hidden by its rule: nothing of it is on the page
            const QMargins margins = container->layout()->contentsMargins();
            const int spacing = container->layout()->spacing();
            const QRect inside = container->contentsRect();  // within a frame's bevel
            int y = inside.top() + margins.top();
            for (const TDocked& group : page.top) {
                const QRect r = w_->Find(QLatin1String(group.name))->geometry();
                const QString what = QStringLiteral("%1 %2").arg(where, QLatin1String(group.name));
                QVERIFY2(r.y() == y, qPrintable(what + QStringLiteral(" top %1, docked at %2").arg(r.y()).arg(y)));
                QVERIFY2(r.height() == group.height, qPrintable(what + QStringLiteral(" height %1").arg(r.height())));
                y = r.bottom() + 1 + spacing;
            }
            int bottom = inside.bottom() + 1 - margins.bottom();
            for (const TDocked& group : page.bottom) {
                const QRect r = w_->Find(QLatin1String(group.name))->geometry();
                const QString what = QStringLiteral("%1 %2").arg(where, QLatin1String(group.name));
                QVERIFY2(r.bottom() + 1 == bottom,
                         qPrintable(what + QStringLiteral(" bottom %1, docked at %2").arg(r.bottom() + 1).arg(bottom)));
                QVERIFY2(r.height() == group.height, qPrintable(what + QStringLiteral(" height %1").arg(r.height())));
                bottom = r.top() - spacing;
            }
        }
    }

private slots:
    void init()
    {
        w_ = std::make_unique<TWindowDriver>();
        QVERIFY(w_->ShowActive());
    }

    void cleanup() { w_.reset(); }

    void groupsStayDockedInEveryRuleState_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("designed") << QSize(852, 524);
        QTest::newRow("enlarged") << QSize(1180, 820);
    }

    void groupsStayDockedInEveryRuleState()
    {
        QFETCH(QSize, size);
        w_->Window().resize(size);
        for (bool commandMode : {false, true})
            for (int protocol : {0, 1, 2})
                for (int workMode : {0, 1, 2})
                    for (bool enables : {true, false}) {
                        SetState({commandMode, protocol, workMode, enables});
                        for (int page = 0; page < w_->Pages()->count(); ++page) {
                            w_->Pages()->setCurrentIndex(page);
                            Settle();
                            VerifyDocked(QStringLiteral("command mode %1, protocol %2, work mode %3, enabled %4:")
                                             .arg(commandMode)
                                             .arg(protocol)
                                             .arg(workMode)
                                             .arg(enables));
                            if (QTest::currentTestFailed())
                                return;
                        }
                    }
    }
};

QTEST_MAIN(DockedGroupsTest)
#include "DockedGroupsTest.moc"
