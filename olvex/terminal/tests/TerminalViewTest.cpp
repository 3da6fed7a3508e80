/*
 * Drives a shown TerminalView with QTest key clicks, mouse drags and received byte streams. It
 * checks what leaves through bytesTyped, what the emulator holds, what is captured to file and
 * what is painted. The fixture puts the view beside a line edit in an active window, so focus
 * moves can be seen. TerminalLookTest turns cell positions into viewport pixels from the font's
 * metrics. TerminalDrawingTest compares the pixels the view painted piece by piece with a full
 * repaint, for several streams.
 */
#include "terminal/TerminalView.h"
#include "testsupport/TestFiles.h"

#include "common/Timings.h"
#include "terminal/VtEmulator.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace olvex::terminal {
namespace {

// Joins the first argument of every bytesTyped emission, so tests compare the whole stream however
// it was split into signals.
QByteArray typedBytes(const QSignalSpy &spy)
{
    QByteArray all;
    for (const QList<QVariant> &emission : spy)
        all += emission.at(0).toByteArray();
    return all;
}

// A terminal in a window of its own, next to a line edit that could take the focus.
class TerminalViewTest : public ::testing::Test {
protected:
    // Key clicks must reach the view, so the window is made active and the view focused; focus
    // arrives asynchronously, hence the wait.
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        layout->addWidget(edit);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return view->hasFocus(); }));
    }

    QWidget window;
    // Both widgets start without a parent; the layout hands them to window, which deletes them.
    TerminalView *view = new TerminalView;
    QLineEdit *edit = new QLineEdit;
    QSignalSpy typed {view, &TerminalView::bytesTyped};
};

TEST_F(TerminalViewTest, TypedKeysLeaveWithoutEcho)
{
    QTest::keyClick(view, Qt::Key_A);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // Return sends CR and Ctrl+C sends 0x03; row 0 staying empty shows keys are not echoed
    // locally.
    EXPECT_EQ(typedBytes(typed), "a\r\x03");
    EXPECT_TRUE(view->emulator()->rowText(0).isEmpty());
}

TEST_F(TerminalViewTest, RepliesToTheHostLeaveLikeKeys)
{
    // A device attributes request is answered through bytesTyped, the same signal keys use.
    view->receive("\x1b[c");
    EXPECT_EQ(typedBytes(typed), "\x1b[?1;2c");
}

TEST_F(TerminalViewTest, InactiveTerminalNeitherShowsNorSends)
{
    view->setActive(false);
    EXPECT_FALSE(view->isActive());
    // Neither the text nor the reply to the request may appear while inactive.
    view->receive("hidden\x1b[c");
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_TRUE(view->emulator()->rowText(0).isEmpty());
    EXPECT_EQ(typed.count(), 0);

    view->setActive(true);
    view->receive("shown");
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_EQ(view->emulator()->rowText(0), "shown");
    EXPECT_EQ(typedBytes(typed), "a");
}

TEST_F(TerminalViewTest, DisabledTerminalShowsButSendsNothing)
{
    view->setEnabled(false);
    // Disabled, the text is shown but neither the reply nor the key is sent.
    view->receive("shown\x1b[c");
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_EQ(view->emulator()->rowText(0), "shown");
    EXPECT_EQ(typed.count(), 0);
}

TEST_F(TerminalViewTest, TabAndArrowsStayInTheTerminal)
{
    QTest::keyClick(view, Qt::Key_Tab);
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Left);
    // Tab, Backtab, Up and Left become their terminal sequences and focus stays in the view.
    EXPECT_EQ(typedBytes(typed), "\t\x1b[Z\x1b[A\x1b[D");
    EXPECT_TRUE(view->hasFocus());

    // Ctrl+Tab moves focus to the line edit and sends nothing.
    QTest::keyClick(view, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(edit->hasFocus()) << "Ctrl+Tab leaves the terminal";
    EXPECT_EQ(typedBytes(typed), "\t\x1b[Z\x1b[A\x1b[D");
}

TEST_F(TerminalViewTest, ControlLettersBeatWindowShortcuts)
{
    QAction open(&window);
    open.setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_O));
    window.addAction(&open);
    QSignalSpy triggered(&open, &QAction::triggered);

    // Ctrl+O in the terminal becomes 0x0F and the window's Ctrl+O action does not fire.
    QTest::keyClick(view, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(typedBytes(typed), "\x0f");
    EXPECT_EQ(triggered.count(), 0);

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1) << "the shortcut still works elsewhere";
}

TEST_F(TerminalViewTest, ClearBlanksThePageAndHomesTheCursor)
{
    // Row 1 gets a red background and the cursor is moved away from home before the clear.
    view->receive("first\r\n\x1b[41msecond\x1b[20;30H");
    view->clearScreen();
    for (int row = 0; row < VtEmulator::Rows; ++row)
        ASSERT_TRUE(view->emulator()->rowText(row).isEmpty()) << row;
    // A default cell on row 1 shows the coloured background was erased too.
    EXPECT_EQ(view->emulator()->cell(1, 0), VtCell {});
    EXPECT_EQ(view->emulator()->cursorRow(), 0);
    EXPECT_EQ(view->emulator()->cursorColumn(), 0);
}

TEST_F(TerminalViewTest, ViewFollowsTheCursor)
{
    // The cursor goes to row 120, column 125 (1-based), which the view must scroll to; ESC [ H
    // then sends it home and the view back to the top left.
    view->receive("\x1b[120;125Hdeep");
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return view->visibleCells().contains(
            QPoint(view->emulator()->cursorColumn(), view->emulator()->cursorRow()));
    }));
    view->receive("\x1b[H");
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->visibleCells().topLeft() == QPoint(0, 0); }));
}

class TerminalCaptureTest : public TerminalViewTest {
protected:
    QTemporaryDir dir;
};

TEST_F(TerminalCaptureTest, FileHoldsWhatArrivedWhileCapturing)
{
    // Before any capture the suggested name is capture.log; afterwards it is the path in use.
    EXPECT_EQ(view->captureFileName(), "capture.log");
    view->receive("before ");
    const QString path = dir.filePath("session.txt");
    QString error;
    ASSERT_TRUE(view->startCapture(path, &error)) << error.toStdString();
    EXPECT_TRUE(view->isCapturing());
    EXPECT_EQ(view->captureFileName(), path);

    // The literal is split so that C is not read as part of the hex escape; the bytes 0xB0 and
    // 0x80 must reach the file raw.
    view->receive("FR 9.0\r\n\xb0"
                  "C\x80");
    view->setActive(false);
    view->receive("while detached");
    view->setActive(true);
    view->receive("\x1b[2Jcmd>");
    ASSERT_TRUE(view->stopCapture(&error)) << error.toStdString();
    view->receive("after");

    EXPECT_FALSE(view->isCapturing());
    // Only what arrived while capturing and active is in the file, escape sequences included: not
    // the text before, while detached or after.
    EXPECT_EQ(testsupport::readFile(path),
              "FR 9.0\r\n\xb0"
              "C\x80\x1b[2Jcmd>");
}

TEST_F(TerminalCaptureTest, StartThatFailsReportsAndDoesNotCapture)
{
    QString error;
    // The directory does not exist, so start fails and fills the error.
    EXPECT_FALSE(view->startCapture(dir.filePath("missing/session.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(view->isCapturing());
}

class TerminalLookTest : public TerminalViewTest {
protected:
    // Centre of a cell in viewport coordinates (the view shows the top left).
    QPoint cellCentre(int row, int column) const
    {
        // Cell width is the advance of M and cell height the rounded-up line height, with the view
        // scrolled to the top left.
        const QFontMetricsF metrics(view->terminalFont(), view->viewport());
        return QPoint(int((column + 0.5) * metrics.horizontalAdvance(u'M')),
                      int((row + 0.5) * std::ceil(metrics.height())));
    }
    // The boundary before a cell, slightly inside it.
    QPoint cellStart(int row, int column) const
    {
        const QFontMetricsF metrics(view->terminalFont(), view->viewport());
        return QPoint(int((column + 0.2) * metrics.horizontalAdvance(u'M')),
                      int((row + 0.5) * std::ceil(metrics.height())));
    }
    // Press, move and release on the viewport, as a mouse selection would.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    }
};

TEST_F(TerminalLookTest, PreferredSizeShows44RowsBy87Columns)
{
    view->resize(view->sizeHint());
    EXPECT_EQ(view->visibleCells().size(), QSize(TerminalView::VisibleColumns, TerminalView::VisibleRows));
    // The scroll bar ranges let every row and column of the page be reached.
    EXPECT_EQ(view->verticalScrollBar()->maximum(), VtEmulator::Rows - TerminalView::VisibleRows);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), VtEmulator::Columns - TerminalView::VisibleColumns);
}

TEST_F(TerminalLookTest, FontKeepsTheGridAt11Points)
{
    const QFont font = view->terminalFont();
    // The font must come out at 11 points, and narrow, wide and non-ASCII characters must all have
    // the advance of M.
    EXPECT_EQ(QFontInfo(font).pointSize(), 11) << QFontInfo(font).family().toStdString();
    const QFontMetricsF metrics(font);
    for (const char16_t character : {u'i', u'W', u'\u00e9', u'\u20ac'})
        EXPECT_EQ(metrics.horizontalAdvance(QChar(character)), metrics.horizontalAdvance(u'M'))
            << QFontInfo(font).family().toStdString();
}

TEST_F(TerminalLookTest, SelectionIsCopiedAcrossRows)
{
    view->receive("hello world\r\nsecond line");
    // The drag from row 0 column 6 to row 1 column 6 selects "world" and the row 1 cells before
    // column 6, that is "second".
    drag(cellStart(0, 6), cellStart(1, 6));
    view->copySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), "world\nsecond");
}

TEST_F(TerminalLookTest, ClickWithoutDragCopiesNothing)
{
    QApplication::clipboard()->setText("kept");
    view->receive("hello");
    // Press and release on one cell select nothing, so the clipboard keeps its text.
    drag(cellStart(0, 1), cellStart(0, 1));
    view->copySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
}

TEST_F(TerminalLookTest, SelectionIsDrawnInverted)
{
    view->setTextColor(Qt::yellow);
    view->setBackgroundColor(Qt::blue);
    // Three spaces on a red background fill row 0, columns 0 to 2; the cursor then moves to row
    // 10.
    view->receive("\x1b[41m   \x1b[m\x1b[10;1H");
    drag(cellStart(2, 0), cellStart(2, 4));
    const QImage image = view->viewport()->grab().toImage();
    const auto colourAt = [&](int row, int column) {
        // The grab is in device pixels, so cell positions are scaled by its pixel ratio.
        return QColor(image.pixel(cellCentre(row, column) * image.devicePixelRatio()));
    };
    // The selection on row 2 draws its cells with the text colour as background.
    EXPECT_EQ(colourAt(2, 2), QColor(Qt::yellow)) << "selected: text colour behind";
    EXPECT_EQ(colourAt(5, 5), QColor(Qt::blue)) << "blank: background colour";
    const QColor red = colourAt(0, 1);
    // Only a clear red cast is required, not an exact shade.
    EXPECT_GT(red.red(), 150);
    EXPECT_LT(red.blue(), 50);
}

// The view draws only what changed and moves the pixels of scrolled lines;
// what it shows must be what drawing the whole page again shows.
struct DrawingCase {
    // Suffix of the test name, taken by the naming lambda of INSTANTIATE_TEST_SUITE_P.
    const char *name;
    // Sent before the stream, with time to draw in between.
    QByteArray setup;
    // Mark some text with the mouse before the stream.
    bool selection;
    // Sent after the stream.
    QByteArray ending;
};

// The screen grab shows what incremental painting and pixel moves left; grab() of the viewport
// paints the whole widget afresh for comparison.
class TerminalDrawingTest : public TerminalLookTest, public ::testing::WithParamInterface<DrawingCase> {
protected:
    // The window's pixels as they stand, cut to the viewport.
    QImage shownViewport() const
    {
        const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
        const QPoint at = view->viewport()->mapTo(&window, QPoint());
        return shot.copy(QRect(at, view->viewport()->size())).convertToFormat(QImage::Format_RGB32);
    }
    QImage redrawnViewport() const
    {
        return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    void receiveAndDraw(const QByteArray &bytes)
    {
        view->receive(bytes);
        // Twice the repaint interval plus 10 ms gives a pending repaint time to happen.
        QTest::qWait(int(timing::TerminalRepaint.count()) * 2 + 10);
    }
    // Row of cells (counted from the top of the viewport) of the first pixel
    // that differs, or -1.
    int firstDifferentRow(const QImage &shown, const QImage &redrawn) const
    {
        // Different sizes cannot be compared pixel by pixel, so row 0 is reported.
        if (shown.size() != redrawn.size())
            return 0;
        // Same cell height as cellCentre, to turn a pixel row into a row of cells.
        const int cellHeight = int(std::ceil(QFontMetricsF(view->terminalFont(), view->viewport()).height()));
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != redrawn.pixel(x, y))
                    return y / cellHeight;
        return -1;
    }
};

TEST_P(TerminalDrawingTest, ShowsWhatAFullRepaintShows)
{
    view->setTextColor(Qt::green);
    receiveAndDraw(GetParam().setup);
    // The selection covers rows 3 to 20 while the page changes under it.
    if (GetParam().selection)
        drag(cellStart(3, 2), cellStart(20, 30));
    // Sixty lines in chunks of three, with foreground colours 31 to 37 in turn, bold, underlined
    // on blue, reverse and i % 40 dots; each chunk ends with an unfinished "tail" line, so the
    // cursor stays mid-row between draws.
    for (int line = 0; line < 60; line += 3) {
        QByteArray chunk;
        for (int i = line; i < line + 3; ++i)
            chunk += "\x1b[3" + QByteArray::number(i % 7 + 1) + "mline " + QByteArray::number(i)
                + "\x1b[m plain \x1b[1mbold\x1b[m \x1b[4;44munderlined\x1b[m \x1b[7mreverse\x1b[m"
                + QByteArray(i % 40, '.') + "\r\n";
        receiveAndDraw(chunk + "tail " + QByteArray::number(line));
    }
    receiveAndDraw(GetParam().ending);

    // Polled, as a loaded machine may draw late; a wrong picture stays wrong.
    int differentRow = -1;
    const bool same = QTest::qWaitFor([&] {
        differentRow = firstDifferentRow(shownViewport(), redrawnViewport());
        return differentRow == -1;
    });
    EXPECT_TRUE(same) << "first different row of cells in view: " << differentRow;
}

// RegionScrollsInsideTheView sets a scroll region of rows 115 to 128; its ending puts the cursor
// on row 115 and two reverse index commands scroll the region down.
INSTANTIATE_TEST_SUITE_P(
    Streams, TerminalDrawingTest,
    ::testing::Values(DrawingCase {"PageScrollsUnderTheView", "\x1b[132;1H", false, ""},
                      DrawingCase {"PageScrollsFromTheTop", "", false, ""},
                      DrawingCase {"RegionScrollsInsideTheView", "\x1b[132;1H\x1b[115;128r\x1b[128;1H", false,
                                   "\x1b[115;1H\x1bM\x1bMdown"},
                      DrawingCase {"SelectionStaysOnThePage", "\x1b[132;1H", true, ""},
                      DrawingCase {"CursorMovesWithoutChange", "\x1b[132;1H", false, "\x1b[120;40H"},
                      DrawingCase {"LineFeedsMoveTheCursorImageUp", "\x1b[132;1H", false, "\n\n"},
                      DrawingCase {"CursorHidden", "\x1b[132;1H", false, "\x1b[?25l"}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace olvex::terminal
