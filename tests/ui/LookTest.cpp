// The window's look measured on the real window: the port field's width and
// tool tip, and the contrast of disabled text read back from rendered pixels.
#include "ui/controls/TEdit.h"
#include "WindowDriver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>
#include <map>

namespace {

// Relative luminance of an sRGB colour, as used for contrast ratios of text.
double Luminance(QRgb rgb)
{
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Contrast of the text in a rendered area: the background is the area's most
// frequent colour, the text's colour the pixel that stands out most from it
// (the middle of a stroke, where anti-aliasing does not lighten it).
double TextContrast(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    QRgb background = 0;
    int most = 0;
    for (const auto& [rgb, count] : counts)
        if (count > most) {
            most = count;
            background = rgb;
        }
    double best = 1;
    for (const auto& [rgb, count] : counts)
        best = std::max(best, Contrast(rgb, background));
    return best;
}

// Width inside the edit that text can use without scrolling: its contents
// less the edit's own inner margins (2 pixels a side) and the cursor.
int TextRoom(QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2 - 1;
}

}  // namespace

class LookTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowDriver> w_;
    TForm1* form_ = nullptr;

    template <class T = QWidget>
    T* Find(const char* name) const
    {
        return w_->Find<T>(QLatin1String(name));
    }

    // The serial panel's controls stand in their order, apart, all inside the panel.
    void VerifySerialRow()
    {
        QWidget* previous = nullptr;
        for (const char* name : {"lb_44", "cb_com", "lb_45", "cbbaudrate", "lb_46", "cgStopbit", "lb_47",
                                 "cbParitybit", "lb_48", "edSwitchChr", "sb_com_open", "sb_com_close"}) {
            QWidget* w = Find(name);
            if (previous)
                QVERIFY2(w->geometry().left() > previous->geometry().right(), name);
            previous = w;
        }
        QVERIFY(previous->geometry().right() < Find("Panel2")->width());
    }

private slots:
    void init()
    {
        w_ = std::make_unique<TWindowDriver>();
        form_ = &w_->Window();
        QVERIFY(w_->ShowActive());
    }

    void cleanup() { w_.reset(); }

    void portFieldShowsATwelveCharacterPathWhole()
    {
        auto* port = Find<QComboBox>("cb_com");
        const QString path = QStringLiteral("/dev/ttyUSB0");
        port->setEditText(path);
        QCOMPARE(form_->size(), QSize(852, 524));  // the serial row fits the designed width
        QVERIFY2(TextRoom(port->lineEdit()) >= port->fontMetrics().horizontalAdvance(path),
                 qPrintable(QStringLiteral("room %1 for %2 pixels")
                                .arg(TextRoom(port->lineEdit()))
                                .arg(port->fontMetrics().horizontalAdvance(path))));
        VerifySerialRow();
    }

    void portFieldToolTipHoldsTheWholeText()
    {
        auto* port = Find<QComboBox>("cb_com");
        QCOMPARE(port->toolTip(), QStringLiteral("com1"));
        port->setEditText(QStringLiteral("/home/technician/kestro/run/dtu"));
        QCOMPARE(port->toolTip(), QStringLiteral("/home/technician/kestro/run/dtu"));
        port->lineEdit()->setFocus();
        port->lineEdit()->selectAll();
        QTest::keyClicks(port->lineEdit(), QStringLiteral("/dev/ttyACM0"));
        QCOMPARE(port->toolTip(), QStringLiteral("/dev/ttyACM0"));
    }

    void portFieldTakesPartOfExtraWidth()
    {
        auto* port = Find<QComboBox>("cb_com");
        const int designed = port->width();
        form_->resize(form_->width() + 300, form_->height());
        QTRY_VERIFY(port->width() > designed + 50);
        VerifySerialRow();
    }

    void disabledTextContrast_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("page");
        QTest::addColumn<double>("least");
        QTest::newRow("Version page value") << QStringLiteral("edProductType") << 6 << 4.5;
        QTest::newRow("Get caption") << QStringLiteral("sb_getpar") << 0 << 3.0;
        QTest::newRow("Set caption") << QStringLiteral("sb_setpar") << 0 << 3.0;
        QTest::newRow("Close serial caption") << QStringLiteral("sb_com_close") << 0 << 3.0;
    }

    void disabledTextContrast()
    {
        QFETCH(QString, control);
        QFETCH(int, page);
        QFETCH(double, least);
        Find<QTabWidget>("PageControl2")->setCurrentIndex(page);
        QWidget* w = form_->findChild<QWidget*>(control);
        QVERIFY(!w->isEnabled());
        QRect text = w->rect().adjusted(3, 3, -3, -3);  // inside the frame
        if (auto* edit = qobject_cast<TEdit*>(w))
            edit->SetText(QStringLiteral("DTU-H7 Rev 2.1 SN 0042"));
        if (auto* button = qobject_cast<QToolButton*>(w))
            text.setLeft(button->iconSize().width() + 6);  // the caption right of the picture
        QCoreApplication::processEvents();
        const QImage shot = w->grab(text).toImage();
        const double contrast = TextContrast(shot);
        qInfo("%s: contrast %.2f:1", qPrintable(control), contrast);
        QVERIFY2(contrast >= least, qPrintable(QString::number(contrast)));
    }
};

QTEST_MAIN(LookTest)
#include "LookTest.moc"
