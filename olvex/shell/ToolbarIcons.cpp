/*
 * Draws the toolbar and window icons in code on 16 by 16 transparent pixmaps with an antialiased
 * painter. Small private helpers draw shared shapes, such as the plug, the disk, the arrow and the
 * probe. toolbarIcon picks helpers, colours and flags for each slot, so two slots can share one
 * drawing. All coordinates are in pixels on that 16-pixel square.
 */
#include "shell/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace olvex::shell {

namespace {

// Every coordinate in the helpers below assumes this 16-pixel square, so changing it means
// redrawing every shape.
constexpr int IconSize = 16;

// Filled transparent, so only the drawn shapes cover the toolbar's own background.
QPixmap blank()
{
    QPixmap pixmap(IconSize, IconSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Draws a grey body with two prongs to the right and a round lamp in `lamp` on the body. The lamp
// colour alone tells the open port from the closed one.
void drawPlug(QPainter &p, const QColor &lamp)
{
    p.setPen(QPen(Qt::darkGray, 1.5));
    p.setBrush(Qt::lightGray);
    p.drawRect(QRectF(2, 5, 8, 6));
    p.drawLine(QPointF(10, 6.5), QPointF(14, 6.5));
    p.drawLine(QPointF(10, 9.5), QPointF(14, 9.5));
    p.setPen(Qt::NoPen);
    p.setBrush(lamp);
    p.drawEllipse(QPointF(6, 8), 2, 2);
}

// Draws a blue square with a white label strip along its top. `recording` adds a red dot over the
// bottom-right corner, which sets Capturing apart from Capture.
void drawDisk(QPainter &p, bool recording)
{
    p.setPen(QPen(Qt::darkBlue, 1));
    p.setBrush(QColor(70, 110, 200));
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5, 2.5, 6, 4));
    if (recording) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawEllipse(QPointF(11.5, 11.5), 3.5, 3.5);
    }
}

// The down arrow is the up arrow mirrored about y = 8: the tip moves from y 1 to y 15 and the
// shaft ends swap. Only the colour and direction change between Upgrade, SendFile and Upload.
void drawArrow(QPainter &p, const QColor &color, bool up)
{
    QPainterPath arrow;
    if (up) {
        arrow.moveTo(8, 1);
        arrow.lineTo(14, 8);
        arrow.lineTo(10, 8);
        arrow.lineTo(10, 15);
        arrow.lineTo(6, 15);
        arrow.lineTo(6, 8);
        arrow.lineTo(2, 8);
    } else {
        arrow.moveTo(8, 15);
        arrow.lineTo(14, 8);
        arrow.lineTo(10, 8);
        arrow.lineTo(10, 1);
        arrow.lineTo(6, 1);
        arrow.lineTo(6, 8);
        arrow.lineTo(2, 8);
    }
    // Joins the last point back to the tip, so the fill and the outline make one closed shape.
    arrow.closeSubpath();
    // The outline is a darker shade of the fill, so the arrow keeps an edge on a background of the
    // same hue.
    p.setPen(QPen(color.darker(), 1));
    p.setBrush(color);
    p.drawPath(arrow);
}

void drawClock(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
    p.drawLine(QPointF(8, 8), QPointF(11.5, 9.5));
}

// Four lines through the centre, 45 degrees apart, give eight spokes. The hub and its white centre
// are drawn afterwards, so they cover the middle of the spokes.
void drawGear(QPainter &p)
{
    p.setPen(QPen(Qt::darkGray, 2.5));
    for (int i = 0; i < 4; ++i) {
        // save and restore wrap each turn, so the rotations do not add up and every line turns
        // about the same centre (8, 8).
        p.save();
        p.translate(8, 8);
        p.rotate(45.0 * i);
        p.drawLine(QPointF(0, -7), QPointF(0, 7));
        p.restore();
    }
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::lightGray);
    p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 8), 1.8, 1.8);
}

void drawProbe(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(240, 200, 40));
    p.drawRoundedRect(QRectF(5, 3, 6, 11), 2, 2);
    p.drawLine(QPointF(8, 0), QPointF(8, 3));
}

} // namespace

// The switch has no default case. A value that matches no slot draws nothing and gives a blank,
// transparent icon.
QIcon toolbarIcon(ToolbarIcon slot)
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (slot) {
    case ToolbarIcon::Identify: // a magnifier over a probe
        drawProbe(p);
        p.setPen(QPen(Qt::darkBlue, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(6, 6), 4, 4);
        p.drawLine(QPointF(9, 9), QPointF(14, 14));
        break;
    case ToolbarIcon::Upgrade:
        drawArrow(p, QColor(40, 160, 60), true);
        break;
    case ToolbarIcon::PortClosed:
        drawPlug(p, Qt::red);
        break;
    case ToolbarIcon::PortOpen:
        drawPlug(p, QColor(0, 200, 0));
        break;
    case ToolbarIcon::SendFile:
        drawArrow(p, QColor(60, 120, 220), false);
        break;
    case ToolbarIcon::Capture:
        drawDisk(p, false);
        break;
    case ToolbarIcon::Capturing:
        drawDisk(p, true);
        break;
    case ToolbarIcon::StopCast:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 30, 30));
        p.drawRect(QRectF(3, 3, 10, 10));
        break;
    case ToolbarIcon::Clock:
        drawClock(p);
        break;
    case ToolbarIcon::PortParameters:
        drawGear(p);
        break;
    case ToolbarIcon::Upload:
        drawArrow(p, QColor(220, 140, 30), false);
        break;
    case ToolbarIcon::Telemetry:
        p.setPen(QPen(Qt::darkGreen, 1.5));
        p.setBrush(Qt::NoBrush);
        // Three quarter-arcs of radius 3, 6 and 9 share the centre (8, 12). Qt angles are in
        // sixteenths of a degree, so each arc starts at 45 degrees and spans 90, opening upwards
        // like waves from the mast below.
        for (int r = 3; r <= 9; r += 3)
            p.drawArc(QRectF(8 - r, 12 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
        p.drawLine(QPointF(8, 12), QPointF(8, 15));
        break;
    }
    return QIcon(pixmap);
}

// Uses the same probe shape as Identify, without the magnifier.
QIcon windowIcon()
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawProbe(p);
    return QIcon(pixmap);
}

} // namespace olvex::shell
