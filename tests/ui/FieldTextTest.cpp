// The text fields show their text inside their boxes, in the font the system
// gives the window. Rendered with the platform the test runs on: offscreen,
// and under Wine also Qt's windows platform, whose font database once took
// a math font for a missing Arial and drew the fields' text above their boxes,
// so that they looked empty.
#include "WindowDriver.h"

#include <QFontInfo>
#include <QImage>

#include <cstdlib>

namespace {

// Where the field's text shows: the rows holding ink (pixels far from the
// field's background) inside the frame.
struct TInk {
    int top = -1;
    int bottom = -1;
    int Rows() const { return top < 0 ? 0 : bottom - top + 1; }
};

TInk InkOf(QLineEdit& field)
{
    const QImage image = field.grab().toImage();
    const int base = qGray(field.palette().color(QPalette::Base).rgb());
    // The frame and the text's margin are no part of the text.
    constexpr int kFrame = 3;
    TInk ink;
    for (int y = kFrame; y < image.height() - kFrame; ++y)
        for (int x = kFrame; x < image.width() - kFrame; ++x)
            if (std::abs(qGray(image.pixel(x, y)) - base) > 100) {
                if (ink.top < 0)
                    ink.top = y;
                ink.bottom = y;
                break;
            }
    return ink;
}

}  // namespace

class FieldTextTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowDriver> w_;

private slots:
    void initTestCase()
    {
        w_ = std::make_unique<TWindowDriver>();
        w_->Window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w_->Window()));
    }

    void cleanupTestCase() { w_.reset(); }

    void theSerialFieldsShowTheirText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("port") << "cb_com" << "com1";
        QTest::newRow("switch command") << "edSwitchChr" << "++++++";
        QTest::newRow("max package length") << "ed_packet_length" << "1024";
        QTest::newRow("min interval") << "ed_delay" << "300";
    }

    void theSerialFieldsShowTheirText()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QLineEdit* field = w_->Find<QLineEdit>(name);
        if (!field)
            field = w_->List(name)->lineEdit();
        QVERIFY(field->isVisible());
        QCOMPARE(field->text(), text);
        field->clearFocus();  // no text cursor among the ink
        const TInk ink = InkOf(*field);
        const QString where = QStringLiteral("ink in rows %1..%2 of %3, font %4")
                                  .arg(ink.top)
                                  .arg(ink.bottom)
                                  .arg(field->height())
                                  .arg(QFontInfo(field->font()).family());
        // The characters' height shows, and the text sits in the middle of the box.
        QVERIFY2(ink.Rows() >= field->fontMetrics().ascent() / 3, qPrintable(where));
        const int middle = (ink.top + ink.bottom) / 2;
        QVERIFY2(middle > field->height() / 4 && middle < field->height() * 3 / 4, qPrintable(where));
    }
};

QTEST_MAIN(FieldTextTest)
#include "FieldTextTest.moc"
