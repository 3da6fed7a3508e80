#pragma once
// Where a window appears when it is shown.
class QWidget;

namespace olvex::widgets {

// Centres `window`'s frame on the available area of the screen it is on (the
// primary screen before it is shown). Does nothing without a screen.
void centreOnScreen(QWidget &window);

} // namespace olvex::widgets
