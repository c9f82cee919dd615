/*
 * Draws each tool button's 16 x 16 picture with QPainter, using a table of drawing functions keyed
 * by the button's object name, and builds an icon from it with a greyed copy for the disabled
 * state. ToolButtonIcon looks up the name, paints onto a transparent pixmap and hands the painter
 * to the function it found. Arrow is shared by the Get and Set pictures, which differ only in
 * direction and fill.
 */
#include "ui/look/ToolIcons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace {

using Draw = std::function<void(QPainter&)>;

// A filled arrow over an open tray, pointing down into the tray or up out of it. Both outlines are
// seven points closed back to the start, spanning x 3 to 13 and y 1 to 11.
void Arrow(QPainter& p, bool down, const QColor& colour)
{
    QPainterPath path;
    if (down) {
        path.moveTo(6, 1); path.lineTo(10, 1); path.lineTo(10, 6); path.lineTo(13, 6);
        path.lineTo(8, 11); path.lineTo(3, 6); path.lineTo(6, 6); path.closeSubpath();
    } else {
        path.moveTo(8, 1); path.lineTo(13, 6); path.lineTo(10, 6); path.lineTo(10, 11);
        path.lineTo(6, 11); path.lineTo(6, 6); path.lineTo(3, 6); path.closeSubpath();
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(colour);
    p.drawPath(path);
    // The tray the parameters go into or come out of.
    p.setPen(QPen(Qt::darkGray, 2));
    p.drawLine(2, 14, 14, 14);
    p.drawLine(2, 11, 2, 14);
    p.drawLine(14, 11, 14, 14);
}

const std::map<QString, Draw>& Pictures()
{
    // A function-local static, built on the first call and shared after it. The lambdas capture
    // nothing, so each one draws only through the painter it is given.
    static const std::map<QString, Draw> pictures = {
        {QStringLiteral("sb_com_open"),  // Connect: plug
         [](QPainter& p) {
             p.setPen(QPen(Qt::black, 1));
             p.setBrush(Qt::darkGreen);
             // Half-pixel coordinates, here and in the other pictures, keep a 1-pixel outline on a
             // single row of pixels while antialiasing is off.
             p.drawRoundedRect(QRectF(3.5, 5.5, 8, 6), 1, 1);
             p.setPen(QPen(Qt::darkGray, 2));
             p.drawLine(12, 8, 15, 8);
             p.drawLine(1, 7, 3, 7);
             p.drawLine(1, 10, 3, 10);
             p.setPen(QPen(Qt::green, 2));
             p.drawLine(6, 8, 9, 8);
         }},
        {QStringLiteral("sb_com_close"),  // Close serial: red cross
         [](QPainter& p) {
             p.setPen(QPen(Qt::black, 1));
             p.setBrush(Qt::red);
             p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
             p.setPen(QPen(Qt::white, 2));
             p.drawLine(5, 5, 11, 11);
             p.drawLine(11, 5, 5, 11);
         }},
        {QStringLiteral("SpeedButton2"),  // Read from file: open folder
         [](QPainter& p) {
             p.setPen(QPen(Qt::black, 1));
             p.setBrush(QColor(128, 128, 0));
             p.drawRect(QRectF(1.5, 3.5, 11, 10));
             p.setBrush(Qt::yellow);
             QPolygonF flap({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(12.5, 13.5), QPointF(1.5, 13.5)});
             p.drawPolygon(flap);
         }},
        {QStringLiteral("SpeedButton1"),  // Save to file: floppy disk
         [](QPainter& p) {
             p.setPen(QPen(Qt::black, 1));
             p.setBrush(Qt::darkBlue);
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(4.5, 1.5, 7, 5));
             p.setBrush(Qt::lightGray);
             p.drawRect(QRectF(4.5, 9.5, 7, 5));
         }},
        {QStringLiteral("sb_default"),  // Default: round arrow back to the start
         [](QPainter& p) {
             p.setPen(QPen(QColor(128, 0, 128), 2));
             p.setBrush(Qt::NoBrush);
             // Arc angles are in sixteenths of a degree: the arc starts at 90 (twelve o'clock) and
             // spans 270 counterclockwise. This leaves the top-right quarter open for the
             // arrowhead drawn next.
             p.drawArc(QRectF(2, 2, 12, 12), 90 * 16, 270 * 16);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(128, 0, 128));
             p.drawPolygon(QPolygonF({QPointF(7, 0), QPointF(12, 2.5), QPointF(7, 5.5)}));
         }},
        {QStringLiteral("sb_compare"),  // Compare: two pages side by side, the differing line marked
         [](QPainter& p) {
             p.setPen(QPen(Qt::black, 1));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(0.5, 1.5, 7, 12));
             p.drawRect(QRectF(8.5, 1.5, 7, 12));
             p.setPen(QPen(Qt::darkGray, 1));
             // Rows 4 and 10 are the matching lines on both pages; row 7, drawn after them in
             // orange, is the differing one.
             for (int y : {4, 10}) {
                 p.drawLine(2, y, 6, y);
                 p.drawLine(10, y, 14, y);
             }
             p.setPen(QPen(QColor(0xE0, 0x7B, 0x00), 2));
             p.drawLine(2, 7, 6, 7);
             p.drawLine(10, 7, 14, 7);
         }},
        {QStringLiteral("bt_history"),  // History: a clock face
         [](QPainter& p) {
             p.setPen(QPen(Qt::black, 1));
             p.setBrush(Qt::white);
             p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
             p.setPen(QPen(Qt::darkBlue, 2));
             p.drawLine(8, 8, 8, 4);
             p.drawLine(8, 8, 11, 10);
         }},
        {QStringLiteral("sb_getpar"), [](QPainter& p) { Arrow(p, true, Qt::green); }},  // Get
        {QStringLiteral("sb_setpar"), [](QPainter& p) { Arrow(p, false, Qt::cyan); }},  // Set
        {QStringLiteral("sb_trace"),  // Trace: a sheet of lines
         [](QPainter& p) {
             p.setPen(QPen(Qt::black, 1));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(2.5, 1.5, 11, 13));
             p.setPen(QPen(Qt::darkBlue, 1));
             for (int y = 4; y <= 12; y += 2)
                 p.drawLine(4, y, y % 4 == 0 ? 11 : 9, y);
         }},
    };
    return pictures;
}

// Each pixel becomes a grey taken from its own brightness and pressed into the range 128 to 255 by
// 128 + gray / 2: black (0) gives 128 and white (255) gives 255. Alpha is kept, so the transparent
// background stays transparent.
QPixmap Greyed(const QPixmap& picture)
{
    // Converted to ARGB32 so that pixel and setPixel carry alpha, whatever format the pixmap's
    // image had.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            const int grey = 128 + qGray(c) / 2;
            image.setPixel(x, y, qRgba(grey, grey, grey, qAlpha(c)));
        }
    return QPixmap::fromImage(image);
}

}  // namespace

QIcon ToolButtonIcon(const QString& buttonName)
{
    const auto found = Pictures().find(buttonName);
    if (found == Pictures().end())
        return QIcon();
    // Filled with transparency first, because the contents of a new QPixmap are undefined.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing, false);
        found->second(p);
    }
    QIcon icon;
    icon.addPixmap(picture, QIcon::Normal);
    icon.addPixmap(Greyed(picture), QIcon::Disabled);
    return icon;
}
