/*
 * Stores the page as one flat vector of cells and reaches each row through order_, which maps a
 * page row to a storage row, so a full-width scroll only rotates order_ while cells and per-row
 * extents stay with their storage rows. put, erase and scroll keep two upper bounds current, each
 * row's extent and the page's contentRows_, so erasing can skip cells already known to be default
 * blanks. Each change is recorded in damage_, and whole-line scrolls also go to the scroll fields
 * through damageByScroll. takeChanges hands the accumulated record to the view and clears it.
 */
#include "terminal/VtScreen.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace olvex::terminal {

VtScreen::VtScreen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(std::size_t(rows) * columns), order_(rows), extents_(rows, 0)
{
    // Each page row starts on the storage row with the same number.
    std::iota(order_.begin(), order_.end(), 0);
}

void VtScreen::put(int row, int column, char16_t character, const VtPen &pen)
{
    rowCells(row)[column] = VtCell {character, pen};
    int &end = extent(row);
    // Extent and contentRows_ only grow here; any character put, even a space, counts as content.
    end = std::max(end, column + 1);
    markContent(row + 1);
    damage(row, column, row + 1, column + 1);
}

void VtScreen::erase(const CellRect &rect, quint32 background)
{
    // A coloured erase leaves non-default cells, so rows up to rect.bottom count as content and
    // every row of rect is filled.
    if (background != DefaultColor) {
        markContent(rect.bottom);
    } else if (rect.left == 0 && rect.right == columns_ && rect.bottom >= contentRows_) {
        const int top = rect.top;
        for (int row = top; row < contentRows_; ++row)
            eraseRow(row, rect.left, rect.right, background);
        contentRows_ = std::min(contentRows_, top);
        return;
    }
    // Default-colour rows from contentRows_ on are already blank, so the loop stops there.
    const int bottom = background == DefaultColor ? std::min(rect.bottom, contentRows_) : rect.bottom;
    for (int row = rect.top; row < bottom; ++row)
        eraseRow(row, rect.left, rect.right, background);
}

void VtScreen::eraseRow(int row, int left, int right, quint32 background)
{
    VtCell *cells = rowCells(row);
    int &end = extent(row);
    const VtCell blank {0, VtPen {DefaultColor, background, 0}};
    // Coloured cells are always filled and damaged, and they push the extent out to right.
    if (background != DefaultColor) {
        std::fill(cells + left, cells + right, blank);
        end = std::max(end, right);
        damage(row, left, row + 1, right);
        return;
    }
    // Cells from the extent on are already default blanks. Example: extent 10, erase columns 4 to
    // 80: only 4 to 10 are filled, the extent drops to 4 and only those columns are damaged;
    // erasing 2 to 5 fills 2 to 5 and leaves the extent at 10.
    const int changedEnd = std::min(right, end);
    if (left >= changedEnd)
        return;
    std::fill(cells + left, cells + changedEnd, blank);
    if (changedEnd == end)
        end = left;
    damage(row, left, row + 1, changedEnd);
}

void VtScreen::scroll(const CellRect &rect, int up, int left, quint32 background)
{
    const int height = rect.bottom - rect.top;
    const int width = rect.right - rect.left;
    // A shift larger than the rect is clamped to its size, so everything moves out and the whole
    // rect is erased below.
    up = std::clamp(up, -height, height);
    left = std::clamp(left, -width, width);
    if (up == 0 && left == 0)
        return;

    // If rect overlaps rows that hold content, that content can move anywhere in rect, so the
    // content bound is widened to rect.bottom.
    if (rect.top < contentRows_)
        markContent(rect.bottom);
    const bool wholeLines = left == 0 && rect.left == 0 && rect.right == columns_;
    if (wholeLines) {
        const auto first = order_.begin() + rect.top;
        const auto last = order_.begin() + rect.bottom;
        // With up > 0, row top+up comes to top; with up < 0, the last -up rows come to top.
        // Extents follow because they are indexed by storage row.
        std::rotate(first, up > 0 ? first + up : last + up, last);
        damageByScroll(rect.top, rect.bottom, up);
    } else {
        moveCells(rect, up, left);
    }

    // The uncovered rows or columns still hold stale cells (after a rotation, the old top lines),
    // so they are blanked. Example: rows 0 to 10, up 3: rows 7 to 10 are erased.
    if (up > 0)
        erase({rect.bottom - up, rect.left, rect.bottom, rect.right}, background);
    else if (up < 0)
        erase({rect.top, rect.left, rect.top - up, rect.right}, background);
    if (left > 0)
        erase({rect.top, rect.right - left, rect.bottom, rect.right}, background);
    else if (left < 0)
        erase({rect.top, rect.left, rect.bottom, rect.left - left}, background);

    // Cell moves are not reported as a scroll, so the view repaints the whole rect.
    if (!wholeLines)
        damage(rect.top, rect.left, rect.bottom, rect.right);
}

void VtScreen::moveCells(const CellRect &rect, int up, int left)
{
    // Destination cell (row, column) takes source cell (row + up, column + left).
    const int firstRow = std::max(rect.top, rect.top - up);
    // Example: rows 2 to 10 with up 3 give destination rows 2 to 7 reading rows 5 to 10; with up
    // -3, destinations 5 to 10 read rows 2 to 7.
    const int endRow = std::min(rect.bottom, rect.bottom - up);
    const int firstColumn = std::max(rect.left, rect.left - left);
    const int endColumn = std::min(rect.right, rect.right - left);
    if (firstRow >= endRow || firstColumn >= endColumn)
        return;

    const auto moveRow = [&](int row) {
        const int source = row + up;
        const int sourceEnd = extent(source);
        // memmove, because with up 0 the source and destination spans lie in the same row and can
        // overlap.
        std::memmove(rowCells(row) + firstColumn, rowCells(source) + firstColumn + left,
                     std::size_t(endColumn - firstColumn) * sizeof(VtCell));
        int &end = extent(row);
        // Source content ending at sourceEnd lands before sourceEnd - left, capped at endColumn;
        // taking the max keeps the extent an upper bound, since destination cells outside the
        // moved span keep their content.
        end = std::max(end, std::min(endColumn, sourceEnd - left));
    };
    // Rows are visited so that no source row is overwritten before it is read.
    if (up >= 0) {
        for (int row = firstRow; row < endRow; ++row)
            moveRow(row);
    } else {
        for (int row = endRow - 1; row >= firstRow; --row)
            moveRow(row);
    }
}

void VtScreen::clear()
{
    erase({0, 0, rows_, columns_}, DefaultColor);
}

void VtScreen::damage(int top, int left, int bottom, int right)
{
    // An empty record (top >= bottom) is replaced; otherwise the bounding box grows to include the
    // new cells.
    if (damage_.top >= damage_.bottom) {
        damage_ = {top, left, bottom, right};
        return;
    }
    damage_.top = std::min(damage_.top, top);
    damage_.left = std::min(damage_.left, left);
    damage_.bottom = std::max(damage_.bottom, bottom);
    damage_.right = std::max(damage_.right, right);
}

void VtScreen::damageByScroll(int top, int bottom, int up)
{
    // A pending scroll can absorb this one only if it covers the same rows in the same direction;
    // scrolledUp_ 0 means none is pending.
    const bool sameWay =
        scrolledUp_ == 0 || (scrollTop_ == top && scrollBottom_ == bottom && (scrolledUp_ > 0) == (up > 0));
    if (!sameWay) {
        // Two different moves cannot be replayed as one: repaint both regions.
        damage(scrollTop_, 0, scrollBottom_, columns_);
        damage(top, 0, bottom, columns_);
        // With the pending scroll dropped, the view repaints both regions instead of moving
        // pixels.
        scrolledUp_ = 0;
        return;
    }
    // Changes waiting to be shown move with the lines they are on.
    if (damage_.top < damage_.bottom) {
        // Damage wholly inside the region moves with it and is clamped to it. Example: region 0 to
        // 132, up 3: damaged rows 10 to 12 become 7 to 9, while rows 1 to 2 move out and the
        // record empties. Damage straddling an edge of the region cannot be shifted, so the whole
        // region is repainted.
        if (damage_.top >= top && damage_.bottom <= bottom) {
            damage_.top = std::clamp(damage_.top - up, top, bottom);
            damage_.bottom = std::clamp(damage_.bottom - up, top, bottom);
            if (damage_.top >= damage_.bottom)
                damage_ = {};
        } else if (damage_.bottom > top && damage_.top < bottom) {
            damage(top, 0, bottom, columns_);
        }
    }
    scrollTop_ = top;
    scrollBottom_ = bottom;
    // Successive scrolls add up: two scrolls of 1 report scrolledUp 2, with the row uncovered
    // first shifted up to sit beside the one uncovered next.
    scrolledUp_ += up;
    // The uncovered lines, whatever they held before.
    if (up > 0)
        damage(std::max(top, bottom - up), 0, bottom, columns_);
    else
        damage(top, 0, std::min(bottom, top - up), columns_);
}

// scrollTop_ and scrollBottom_ are not reset; they are reported with scrolledUp 0 when nothing
// scrolled, and that zero tells the view to ignore them.
VtDamage VtScreen::takeChanges()
{
    VtDamage taken;
    if (damage_.top < damage_.bottom)
        taken.cells =
            QRect(damage_.left, damage_.top, damage_.right - damage_.left, damage_.bottom - damage_.top);
    taken.scrollTop = scrollTop_;
    taken.scrollBottom = scrollBottom_;
    taken.scrolledUp = scrolledUp_;
    damage_ = {};
    scrolledUp_ = 0;
    return taken;
}

} // namespace olvex::terminal
