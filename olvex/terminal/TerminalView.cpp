/*
 * Drives a terminal widget from a VtEmulator that holds the screen. Received bytes go to the
 * emulator and, while a capture runs, to a CaptureFile. A single-shot timer batches the repaint
 * into one showChanges call. showChanges takes the emulator's change record, scrolls the view to
 * keep the cursor in sight, moves the pixels of scrolled lines where it can, and repaints only the
 * changed cells and the cursor cells. paintEvent turns the dirty pixels into a cell range, and
 * paintRow draws each row as runs of cells that look alike. Scroll bar values count cells, and
 * keys go through the emulator only while the view is active.
 */
#include "terminal/TerminalView.h"

#include "common/Timings.h"

#include "terminal/VtEmulator.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace olvex::terminal {

namespace {

// Uses the named family when the system has it, otherwise the system's fixed font; the point size
// is set to 11 in every case.
QFont defaultTerminalFont()
{
    const QString family = QStringLiteral("Lucida Console");
    QFont font = QFontDatabase::hasFamily(family) ? QFont(family)
                                                  : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A system may name a fixed font it does not have (Wine names "Courier
    // New"), and matching then lands on a proportional face that breaks the
    // cell grid: any fixed-pitch family the system has is better.
    if (!QFontInfo(font).fixedPitch()) {
        // Takes the first fixed-pitch family in database order; when the system has none, the
        // proportional font is kept.
        const QStringList families = QFontDatabase::families();
        const auto fixed = std::find_if(families.cbegin(), families.cend(), [](const QString &name) {
            return QFontDatabase::isFixedPitch(name);
        });
        if (fixed != families.cend())
            font = QFont(*fixed);
    }
    font.setPointSize(11);
    return font;
}

// Keys the terminal takes before the window's shortcuts see them: the probe
// needs its control characters, and Tab and the cursor keys must not move
// the focus.
bool claimsShortcut(const QKeyEvent &event)
{
    // Stripping the keypad flag lets keypad arrow keys match as plain keys.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    // Ctrl or Ctrl+Shift with a letter is claimed so the control character reaches the emulator
    // before any window shortcut bound to that combination.
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return key >= Qt::Key_A && key <= Qt::Key_Z;
    // Alt, Meta and any other mix are left to the window's shortcuts.
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return false;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

// What a run of cells looks like; cells that look alike are drawn together.
struct CellLook {
    QRgb foreground;
    QRgb background;
    // Holds only the bits of fontAttributeMask; the colours are already resolved and swapped for
    // inversion.
    quint8 fontAttributes;

    bool operator==(const CellLook &) const = default;
};

// Only the bits that change the font; Reverse changes colours instead. Its value is also the
// highest index into fonts_.
constexpr quint8 fontAttributeMask = Bold | Underline | Italic | Strike;

} // namespace

// The metrics are set before the timers start, so cell sizes exist before the first layout or
// paint.
TerminalView::TerminalView(QWidget *parent)
    : QAbstractScrollArea(parent), emulator_(new VtEmulator(this)),
      captureFileName_(QStringLiteral("capture.log")), font_(defaultTerminalFont())
{
    setAccessibleName(QStringLiteral("Terminal"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    updateMetrics();

    // Typed bytes are dropped while the view is inactive or disabled.
    connect(emulator_, &VtEmulator::output, this, [this](const QByteArray &bytes) {
        if (active_ && isEnabled())
            emit bytesTyped(bytes);
    });
    connect(emulator_, &VtEmulator::bell, this, [] { QApplication::beep(); });

    // Single-shot: a burst of receive calls ends in one showChanges per interval.
    repaintTimer_.setSingleShot(true);
    repaintTimer_.setInterval(timing::TerminalRepaint);
    connect(&repaintTimer_, &QTimer::timeout, this, &TerminalView::showChanges);
    blinkTimer_.setInterval(timing::CursorBlink);
    connect(&blinkTimer_, &QTimer::timeout, this, &TerminalView::blinkCursor);
    blinkTimer_.start();
}

TerminalView::~TerminalView() = default;

// While inactive, bytes are neither emulated nor captured. After a capture write fails, the
// capture is stopped, so captureFailed is emitted once and later bytes are not captured.
void TerminalView::receive(const QByteArray &bytes)
{
    if (!active_)
        return;
    emulator_->write(bytes.constData(), bytes.size());
    if (capture_.isOpen()) {
        if (const auto failure = capture_.write(bytes)) {
            // The write failure is what the user needs to hear about.
            static_cast<void>(capture_.stop());
            emit captureFailed(*failure);
        }
    }
    // The timer is started only when idle, so a steady stream cannot keep pushing the repaint
    // back: the first bytes of a burst set the deadline.
    if (!repaintTimer_.isActive())
        repaintTimer_.start();
}

void TerminalView::setActive(bool active)
{
    active_ = active;
}

// The name is kept even when the start fails. CaptureFile::start stops a running capture first, so
// a failed restart leaves no capture running.
bool TerminalView::startCapture(const QString &path, QString *error)
{
    captureFileName_ = path;
    if (const auto failure = capture_.start(path)) {
        if (error)
            *error = *failure;
        return false;
    }
    return true;
}

// Succeeds when no capture runs.
bool TerminalView::stopCapture(QString *error)
{
    if (const auto failure = capture_.stop()) {
        if (error)
            *error = *failure;
        return false;
    }
    return true;
}

void TerminalView::copySelection()
{
    if (!selection_.isEmpty())
        QApplication::clipboard()->setText(selection_.text(*emulator_));
}

// showChanges consumes the emulator's changes and redraws the cursor cell; the full update then
// clears any selection highlight anywhere on the page.
void TerminalView::clearScreen()
{
    emulator_->clear();
    selection_.clear();
    showChanges();
    viewport()->update();
}

void TerminalView::setTerminalFont(const QFont &font)
{
    font_ = font;
    updateMetrics();
}

void TerminalView::setTextColor(const QColor &color)
{
    textColor_ = color;
    viewport()->update();
}

void TerminalView::setBackgroundColor(const QColor &color)
{
    backgroundColor_ = color;
    viewport()->update();
}

// Rows count whole cells and columns are truncated; both are clamped to at least one cell and at
// most the screen. For example, a viewport 500 pixels wide with cells 8.4 pixels wide gives 59
// columns.
QRect TerminalView::visibleCells() const
{
    const int rows = std::clamp(viewport()->height() / cellHeight_, 1, VtEmulator::Rows);
    const int columns = std::clamp(int(viewport()->width() / cellWidth_), 1, VtEmulator::Columns);
    return QRect(horizontalScrollBar()->value(), verticalScrollBar()->value(), columns, rows);
}

// The frame is counted on both sides, and both scroll bars are added because they are always
// shown.
QSize TerminalView::sizeHint() const
{
    const int frame = 2 * frameWidth();
    return QSize(int(std::ceil(VisibleColumns * cellWidth_)) + frame
                     + verticalScrollBar()->sizeHint().width(),
                 VisibleRows * cellHeight_ + frame + horizontalScrollBar()->sizeHint().height());
}

// Accepting ShortcutOverride makes Qt deliver the key as a key press instead of firing a shortcut;
// keys are claimed only while the view is active.
bool TerminalView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && active_
        && claimsShortcut(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void TerminalView::keyPressEvent(QKeyEvent *event)
{
    // The base class's focusNextPrevChild is called directly because this class's own override
    // refuses every focus move. Shift or Backtab moves backwards.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        // Tab itself goes to the probe; Ctrl+Tab is the way out of the terminal.
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        QAbstractScrollArea::focusNextPrevChild(forward);
        return;
    }
    // Keys the emulator does not take, or any key while inactive, go to the base class.
    if (active_ && emulator_->sendKey(Qt::Key(event->key()), event->modifiers(), event->text())) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Returning false stops Qt from moving the focus on a plain Tab, so Tab reaches the emulator.
bool TerminalView::focusNextPrevChild(bool /*next*/)
{
    return false;
}

// A left press starts a new selection at the nearest cell boundary; other buttons go to the base
// class.
void TerminalView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    selection_.start(pointAt(event->position()));
    viewport()->update();
}

void TerminalView::mouseMoveEvent(QMouseEvent *event)
{
    // Only a drag with the left button held extends the selection.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    selection_.extendTo(pointAt(event->position()));
    viewport()->update();
}

// Because the values are cells, no pixels are moved here; the whole viewport is repainted.
void TerminalView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // The scroll bars count cells, not pixels.
    viewport()->update();
}

// A new size changes how many cells fit, so the scroll ranges and page steps are recomputed.
void TerminalView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Taking the changes consumes them, and the flag set by paintEvent is cleared for the next round.
// A view moved by followCursor repaints the whole viewport through scrollContentsBy, so changed
// cells are not added again.
void TerminalView::showChanges()
{
    const VtDamage changes = emulator_->takeChanges();
    const bool drawnAheadOfScroll = std::exchange(drawnAheadOfScroll_, false);
    const QPoint viewBefore(horizontalScrollBar()->value(), verticalScrollBar()->value());
    followCursor();
    const bool viewMoved = viewBefore != QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());

    QRect changed = changes.cells;
    // The row where the cursor was last painted, corrected below when its pixels are moved.
    int oldCursorRow = paintedCursorRow_;
    if (changes.scrolledUp != 0) {
        // Moving the pixels of the scrolled lines leaves only the lines they
        // uncovered to draw. A moved view or a selection, which stays where
        // it is on the page, is simply drawn again; so are pixels drawn from
        // the page after it scrolled, as moving them would move them twice.
        if (viewMoved || !selection_.isEmpty() || drawnAheadOfScroll) {
            changed = changes.all(VtEmulator::Columns);
        } else {
            scrollPixels(changes.scrollTop, changes.scrollBottom, changes.scrolledUp);
            // For example, with a region of rows 0 to 24 (bottom exclusive) scrolled up by 1, a
            // cursor painted at row 23 now shows at row 22, and row 22 is redrawn to erase it.
            if (oldCursorRow >= changes.scrollTop && oldCursorRow < changes.scrollBottom)
                oldCursorRow -= changes.scrolledUp;
        }
    }
    QRegion toDraw;
    if (!changed.isEmpty() && !viewMoved)
        toDraw += cellsToPixels(changed);

    const int cursorRow = emulator_->cursorRow();
    const int cursorColumn = emulator_->cursorColumn();
    // This also counts as moved when a pixel move shifted the old cursor image.
    const bool cursorMoved = oldCursorRow != paintedCursorRow_ || cursorRow != paintedCursorRow_
        || cursorColumn != paintedCursorColumn_;
    // Redrawn as well when the blink phase is off, so it turns on, or when the emulator switched
    // cursor visibility; both the old and the new cursor cells are redrawn.
    if (cursorMoved || !cursorOn_ || paintedCursorVisible_ != emulator_->isCursorVisible()) {
        paintedCursorVisible_ = emulator_->isCursorVisible();
        toDraw += cellArea(oldCursorRow, paintedCursorColumn_);
        paintedCursorRow_ = cursorRow;
        paintedCursorColumn_ = cursorColumn;
        toDraw += cellArea(paintedCursorRow_, paintedCursorColumn_);
    }
    // Drawn at once: drawn later, after more data scrolled the page, these
    // rows would show lines that the next pixel move takes up once more.
    if (!toDraw.isEmpty())
        viewport()->repaint(toDraw);
    // A full blink phase after every change, so the cursor stays in sight while data flows.
    cursorOn_ = true;
    // Restarting the timer gives the cursor a full visible phase from now.
    blinkTimer_.start();
}

// The region's rows are converted to view pixels, widened to the full viewport width and clipped
// to it; QWidget::scroll moves them up by `up` rows and repaints the uncovered strip.
void TerminalView::scrollPixels(int top, int bottom, int up)
{
    const QRect rows = cellsToPixels(QRect(0, top, 1, bottom - top));
    const QRect area = QRect(0, rows.top(), viewport()->width(), rows.height()) & viewport()->rect();
    if (!area.isEmpty())
        viewport()->scroll(0, -up * cellHeight_, area);
}

// Scrolls as little as keeps the cursor cell in view. For example, with rows 0 to 19 shown and the
// cursor at row 23, the value becomes 23 - 20 + 1 = 4, showing rows 4 to 23.
void TerminalView::followCursor()
{
    const QRect view = visibleCells();
    const int row = emulator_->cursorRow();
    const int column = emulator_->cursorColumn();
    if (row < view.top())
        verticalScrollBar()->setValue(row);
    else if (row > view.bottom())
        verticalScrollBar()->setValue(row - view.height() + 1);
    if (column < view.left())
        horizontalScrollBar()->setValue(column);
    else if (column > view.right())
        horizontalScrollBar()->setValue(column - view.width() + 1);
}

// Only the painted cursor cell is repainted; paintRow reads cursorOn_ to decide how it looks.
void TerminalView::blinkCursor()
{
    cursorOn_ = !cursorOn_;
    updateCell(paintedCursorRow_, paintedCursorColumn_);
}

void TerminalView::updateCell(int row, int column)
{
    viewport()->update(cellArea(row, column));
}

// A row outside the screen, such as an old cursor row moved above row 0 by a pixel move, gives an
// empty rectangle that adds nothing.
QRect TerminalView::cellArea(int row, int column) const
{
    return row >= 0 && row < VtEmulator::Rows ? cellsToPixels(QRect(column, row, 1, 1)) : QRect();
}

// Builds one font per combination of mask bits and skips indexes with other bits set. The base
// font's own bold, italic and line styles are kept.
void TerminalView::updateMetrics()
{
    for (int attributes = 0; attributes <= fontAttributeMask; ++attributes) {
        if ((attributes & ~fontAttributeMask) != 0)
            continue;
        QFont font = font_;
        font.setBold(font_.bold() || (attributes & Bold));
        font.setItalic(font_.italic() || (attributes & Italic));
        font.setUnderline(font_.underline() || (attributes & Underline));
        font.setStrikeOut(font_.strikeOut() || (attributes & Strike));
        // Cells of a fixed-pitch font need no shaping: skipping it is most
        // of what drawing a line costs.
        font.setStyleStrategy(QFont::PreferNoShaping);
        fonts_[attributes] = font;
    }
    // Cell sizes come from the base font. The minimum of 1 keeps the divisions in visibleCells,
    // pointAt and paintEvent away from zero; a height of 15.2 becomes 16.
    const QFontMetricsF metrics(font_, viewport());
    cellWidth_ = std::max<qreal>(1, metrics.horizontalAdvance(u'M'));
    cellHeight_ = std::max(1, int(std::ceil(metrics.height())));
    ascent_ = int(std::round(metrics.ascent()));
    // Geometry is updated because sizeHint depends on the cell size.
    updateScrollBars();
    updateGeometry();
    viewport()->update();
}

// The maximum lets the last page end exactly at the last row or column.
void TerminalView::updateScrollBars()
{
    const QRect view = visibleCells();
    verticalScrollBar()->setRange(0, VtEmulator::Rows - view.height());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setRange(0, VtEmulator::Columns - view.width());
    horizontalScrollBar()->setPageStep(view.width());
}

// Flooring the left edge and ceiling the right edge covers partly covered pixels. For example,
// with cells 7.5 pixels wide, columns 3 and 4 give x 22 (from 22.5) and right 38 (from 37.5), so
// the width is 16.
QRect TerminalView::cellsToPixels(const QRect &cells) const
{
    const int left = cells.left() - horizontalScrollBar()->value();
    const int top = cells.top() - verticalScrollBar()->value();
    const int x = int(std::floor(left * cellWidth_));
    const int right = int(std::ceil((left + cells.width()) * cellWidth_));
    return QRect(x, top * cellHeight_, right - x, cells.height() * cellHeight_);
}

// The row is the cell under y, but the column is rounded to the nearest cell boundary. Columns run
// from 0 to Columns inclusive, so a selection can end after the last column. For example, with
// cells 8 pixels wide, x 13 gives boundary 2.
VtPoint TerminalView::pointAt(const QPointF &position) const
{
    const int row = verticalScrollBar()->value() + int(std::floor(position.y() / cellHeight_));
    const int column = horizontalScrollBar()->value() + int(std::lround(position.x() / cellWidth_));
    return {std::clamp(row, 0, VtEmulator::Rows - 1), std::clamp(column, 0, VtEmulator::Columns)};
}

// Pixels painted from a page the emulator has scrolled since the last takeChanges are already in
// place, so the next showChanges redraws instead of moving them.
void TerminalView::paintEvent(QPaintEvent *event)
{
    // Drawn from a page that scrolled since the last look, these pixels are
    // already where the scroll takes them.
    if (emulator_->hasScrollToShow())
        drawnAheadOfScroll_ = true;
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, backgroundColor_);

    // area.bottom() and area.right() are inclusive, hence the + 1 for the end. The ends are
    // clamped to the screen; anything past it keeps only the background fill.
    const int firstRow = verticalScrollBar()->value() + area.top() / cellHeight_;
    const int endRow =
        std::min(VtEmulator::Rows, verticalScrollBar()->value() + area.bottom() / cellHeight_ + 1);
    const int firstColumn = horizontalScrollBar()->value() + int(area.left() / cellWidth_);
    const int endColumn =
        std::min(VtEmulator::Columns, horizontalScrollBar()->value() + int(area.right() / cellWidth_) + 1);
    for (int row = firstRow; row < endRow; ++row)
        paintRow(painter, row, firstColumn, endColumn);
}

// lookOf maps default colours to the view's colours and makes emulator colours opaque. Inversion
// is Reverse, selection and the cursor cell combined by exclusive-or, so the cursor inside a
// selection shows normal colours.
void TerminalView::paintRow(QPainter &painter, int row, int firstColumn, int endColumn)
{
    const bool cursorShown = cursorOn_ && emulator_->isCursorVisible() && row == paintedCursorRow_;
    const bool anySelection = !selection_.isEmpty();
    const QRgb text = textColor_.rgb();
    const QRgb background = backgroundColor_.rgb();
    const auto lookOf = [&](int column, const VtCell &cell) {
        QRgb foregroundOf = cell.pen.foreground == DefaultColor ? text : (0xFF000000u | cell.pen.foreground);
        QRgb backgroundOf =
            cell.pen.background == DefaultColor ? background : (0xFF000000u | cell.pen.background);
        const bool selected = anySelection && selection_.contains(row, column);
        const bool inverted = (bool(cell.pen.attributes & Reverse) != selected)
            != (cursorShown && column == paintedCursorColumn_);
        if (inverted)
            std::swap(foregroundOf, backgroundOf);
        return CellLook {foregroundOf, backgroundOf, quint8(cell.pen.attributes & fontAttributeMask)};
    };

    const int y = (row - verticalScrollBar()->value()) * cellHeight_;
    const int scrolledColumns = horizontalScrollBar()->value();
    int column = firstColumn;
    // Nothing to draw for an empty column range.
    if (column >= endColumn)
        return;
    CellLook look = lookOf(column, emulator_->cell(row, column));
    // Each pass draws one run. next keeps the look of the cell that ended the run, so it is not
    // worked out twice.
    while (column < endColumn) {
        // One run of cells that look alike; its text without trailing blanks.
        runText_.resize(0);
        int end = column;
        CellLook next = look;
        for (; end < endColumn; ++end) {
            const VtCell &cell = emulator_->cell(row, end);
            if (end > column) {
                next = lookOf(end, cell);
                if (!(next == look))
                    break;
            }
            // Padding happens only before a visible character, so trailing blanks and empty cells
            // are never drawn, while inner blanks keep later characters in their columns.
            if (cell.character != 0 && cell.character != u' ') {
                runText_.resize(end - column, QChar(u' '));
                runText_.append(QChar(cell.character));
            }
        }

        // Left edges are rounded from fractional cell widths. The fill is skipped when it matches
        // the view background, which paintEvent has already painted.
        const int left = int(std::round((column - scrolledColumns) * cellWidth_));
        if (look.background != background) {
            const int right = int(std::round((end - scrolledColumns) * cellWidth_));
            painter.fillRect(QRect(left, y, right - left, cellHeight_), QColor::fromRgb(look.background));
        }
        // Underline and strike-out need the blanks drawn too, so the line spans the whole run.
        const bool lined = look.fontAttributes & (Underline | Strike);
        if (lined)
            runText_.resize(end - column, QChar(u' '));
        if (!runText_.isEmpty()) {
            painter.setFont(fonts_[look.fontAttributes]);
            painter.setPen(QColor::fromRgb(look.foreground));
            // The whole run is drawn at the baseline in one call, relying on the fixed pitch to
            // keep characters on their cells.
            painter.drawText(QPointF(left, y + ascent_), runText_);
        }
        column = end;
        look = next;
    }
}

} // namespace olvex::terminal
