#pragma once
// Where a window appears when it is shown.
#include <QRect>

class QWidget;

namespace olvex::widgets {

// Centres `window`'s frame on the available area of the screen it is on (the
// primary screen before it is shown). Does nothing without a screen.
void centreOnScreen(QWidget &window);

// Where a frame of `size` goes so that it covers nothing of `keepClear`:
// just below it, else just above, else right of it, else left of it, centred
// on it along the other axis and kept inside `screen`. Where none of these
// fits, at the screen's bottom edge.
QRect placedClearOf(QSize size, const QRect &keepClear, const QRect &screen);

// Moves `window`'s frame clear of `keepClear` (global coordinates) on the
// available area of its screen. Does nothing without a screen.
void placeClearOf(QWidget &window, const QRect &keepClear);

} // namespace olvex::widgets
