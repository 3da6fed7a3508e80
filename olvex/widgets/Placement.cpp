/*
 * Positions top-level windows on their screen's available area: centred, or beside a rectangle to
 * keep clear. placedClearOf works on plain rectangles; placeClearOf moves the window by the offset
 * between its frame and the chosen spot.
 */
#include "widgets/Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>

namespace olvex::widgets {

void centreOnScreen(QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

QRect placedClearOf(QSize size, const QRect &keepClear, const QRect &screen)
{
    constexpr int Gap = 8;
    const auto clampX = [&](int x) {
        // QRect's right() is left + width − 1, so the + 1 lets the frame reach the last column: on
        // a 1920-wide screen a 300-wide frame goes no further than x = 1620.
        return std::clamp(x, screen.left(), screen.right() + 1 - size.width());
    };
    const auto clampY = [&](int y) {
        return std::clamp(y, screen.top(), screen.bottom() + 1 - size.height());
    };
    const int centredX = keepClear.center().x() - size.width() / 2;
    const int centredY = keepClear.center().y() - size.height() / 2;
    // Example: keepClear at (100,100) sized 200×50, frame 300×100, screen 1920×1080: centre x 199
    // gives x 49, and the first candidate, at y 149 + 1 + 8 = 158, fits.
    const std::array candidates {
        QRect(QPoint(clampX(centredX), keepClear.bottom() + 1 + Gap), size),
        QRect(QPoint(clampX(centredX), keepClear.top() - Gap - size.height()), size),
        QRect(QPoint(keepClear.right() + 1 + Gap, clampY(centredY)), size),
        QRect(QPoint(keepClear.left() - Gap - size.width(), clampY(centredY)), size),
    };
    // The first candidate lying wholly on the screen wins, in the order below, above, right, left.
    for (const QRect &candidate : candidates)
        if (screen.contains(candidate))
            return candidate;
    return QRect(QPoint(clampX(centredX), screen.bottom() + 1 - size.height()), size);
}

void placeClearOf(QWidget &window, const QRect &keepClear)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = window.frameGeometry();
    const QRect placed = placedClearOf(frame.size(), keepClear, screen->availableGeometry());
    window.move(window.pos() + (placed.topLeft() - frame.topLeft()));
}

} // namespace olvex::widgets
