/*
 * Provides a 4 by 4 grid widget of the 16 table colours, and the dialog that sets the terminal's
 * text and background colours with it. The grid holds a foreground index, a background index and a
 * keyboard cell. Mouse clicks and keys change these, and each set emits changed(). The dialog
 * answers changed() by copying the two colours into the sample label's palette. Each time the
 * dialog is shown, it loads the terminal's colours into the grid. OK writes the sample's palette
 * colours back to the terminal, then clears and repaints it.
 */
#include "shell/colord0.h"

#include "shell/ColorTable16.h"
#include "terminal/TerminalView.h"
#include "widgets/NamedControls.h"
#include "widgets/Placement.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace olvex::shell {

namespace {

// Four cells on each side give exactly 16 cells, one for each table colour; each cell is 32 pixels
// square.
constexpr int GridSide = 4;
constexpr int CellSize = 32;

// Does no bounds check: callers must pass 0 to 15, which the grid's setters ensure.
QColor tableColor(int index)
{
    return colorTable16()[std::size_t(index)].color;
}

// The width a window manager's title bar needs to show `window`'s caption
// whole: the caption in a bold title font (most decorations use one, at
// least as large as the dialog's) plus the window icon and the close, minimise
// and maximise buttons, each about as wide as two lines of text are high.
int captionWidth(const QWidget &window)
{
    QFont titleFont = window.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    const QFontMetrics metrics(titleFont);
    // Adds four slots, each two text lines high, for the window icon and the three buttons. With a
    // title-font height of 20, for example, this adds 160 pixels to the caption's width.
    constexpr int DecorationSlots = 4;
    return metrics.horizontalAdvance(window.windowTitle()) + DecorationSlots * 2 * metrics.height();
}

} // namespace

ColorGrid16::ColorGrid16(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Colour grid"));
    setAccessibleDescription(
        QStringLiteral("Arrow keys choose a cell; Space sets the foreground, B sets the background"));
}

QSize ColorGrid16::sizeHint() const
{
    // The extra pixel leaves room for the outline of the last row and column. A 1-pixel pen
    // drawing a 32-pixel cell at x 96 reaches x 128.
    return QSize(GridSide * CellSize + 1, GridSide * CellSize + 1);
}

QRect ColorGrid16::cellRect(int index) const
{
    // Cells run row by row: index 6, for example, is column 2, row 1, at (64, 32).
    return QRect((index % GridSide) * CellSize, (index / GridSide) * CellSize, CellSize, CellSize);
}

int ColorGrid16::indexAt(const QPoint &position) const
{
    const int column = position.x() / CellSize;
    const int row = position.y() / CellSize;
    // The sign check comes first because C++ division rounds towards zero. Without it, x from -31
    // to -1 would fall in column 0. The 1-pixel outline strip at 128 gives column 4 and so returns
    // -1.
    if (position.x() < 0 || position.y() < 0 || column >= GridSide || row >= GridSide)
        return -1;
    return row * GridSide + column;
}

void ColorGrid16::setForegroundIndex(int index)
{
    // Out-of-range values, such as -1, leave the index unchanged and emit nothing.
    if (index < 0 || index >= 16)
        return;
    foreground_ = index;
    update();
    // Emitted even when the index is already set, so the dialog's sample refreshes on every call.
    emit changed();
}

void ColorGrid16::setBackgroundIndex(int index)
{
    if (index < 0 || index >= 16)
        return;
    background_ = index;
    update();
    emit changed();
}

void ColorGrid16::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    for (int i = 0; i < 16; ++i) {
        const QRect cell = cellRect(i);
        p.fillRect(cell, tableColor(i));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell);
        QStringList marks;
        if (i == foreground_)
            marks << QStringLiteral("FG");
        if (i == background_)
            marks << QStringLiteral("BG");
        if (!marks.isEmpty()) {
            // Readable on every cell: the mark takes the colour opposite to the cell's lightness.
            p.setPen(tableColor(i).lightness() > 110 ? Qt::black : Qt::white);
            // When one cell is both foreground and background, "FG" and "BG" are stacked on two
            // lines.
            p.drawText(cell, Qt::AlignCenter, marks.join(QLatin1Char('\n')));
        }
    }
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight), 2, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The dotted focus frame is drawn 2 pixels inside the keyboard cell, so it does not cover
        // the grid lines.
        p.drawRect(cellRect(keyboardCell_).adjusted(2, 2, -2, -2));
    }
}

void ColorGrid16::mousePressEvent(QMouseEvent *event)
{
    const int index = indexAt(event->position().toPoint());
    // Clicks on the outline strip or outside the cells do nothing.
    if (index < 0)
        return;
    // Any button moves the keyboard cell to the clicked cell, even one that sets neither colour.
    keyboardCell_ = index;
    if (event->button() == Qt::LeftButton)
        setForegroundIndex(index);
    else if (event->button() == Qt::RightButton)
        setBackgroundIndex(index);
}

void ColorGrid16::keyPressEvent(QKeyEvent *event)
{
    int row = keyboardCell_ / GridSide;
    int column = keyboardCell_ % GridSide;
    switch (event->key()) {
    case Qt::Key_Left:
        // Adding GridSide before subtracting keeps the remainder from going negative: column 0
        // goes to (0 + 4 - 1) % 4 = 3.
        column = (column + GridSide - 1) % GridSide;
        break;
    case Qt::Key_Right:
        column = (column + 1) % GridSide;
        break;
    case Qt::Key_Up:
        row = (row + GridSide - 1) % GridSide;
        break;
    case Qt::Key_Down:
        // Moves wrap around the edges: from cell 15 (row 3), Down gives row 0, which is cell 3.
        row = (row + 1) % GridSide;
        break;
    case Qt::Key_Space:
        if (event->modifiers() & Qt::ShiftModifier)
            setBackgroundIndex(keyboardCell_);
        else
            setForegroundIndex(keyboardCell_);
        // The setters already repaint, so this return skips moving the keyboard cell.
        return;
    case Qt::Key_F:
        setForegroundIndex(keyboardCell_);
        return;
    case Qt::Key_B:
        setBackgroundIndex(keyboardCell_);
        return;
    default:
        // Other keys go to the base class, so the dialog can still take Enter and Escape.
        QWidget::keyPressEvent(event);
        return;
    }
    keyboardCell_ = row * GridSide + column;
    update();
}

TColorDialog16::TColorDialog16(terminal::TerminalView &terminal, QWidget *parent)
    : QDialog(parent), terminal_(terminal)
{
    setObjectName(QStringLiteral("ColorDialog16"));
    setWindowTitle(QStringLiteral("Terminal colors"));

    auto *frame = widgets::named<QGroupBox>(this, "GroupBox1");
    // The grid is a child of the group box, so it sits inside the frame's layout with the two hint
    // labels.
    CColorGrid1 = widgets::named<ColorGrid16>(frame, "CColorGrid1");
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(
        widgets::named<QLabel>(frame, "Label1", QStringLiteral("Left click for foreground")));
    frameLayout->addWidget(
        widgets::named<QLabel>(frame, "Label2", QStringLiteral("Right click for background")));
    frameLayout->addWidget(CColorGrid1, 0, Qt::AlignHCenter);

    LabelSample = widgets::named<QLabel>(this, "LabelSample", QStringLiteral("LUMEN KAROS"));
    LabelSample->setAlignment(Qt::AlignCenter);
    LabelSample->setAutoFillBackground(true);
    LabelSample->setMinimumHeight(32);
    QFont sampleFont = LabelSample->font();
    sampleFont.setBold(true);
    sampleFont.setPointSize(12);
    LabelSample->setFont(sampleFont);

    auto *ok = widgets::named<QPushButton>(this, "OKBtn", QStringLiteral("OK"));
    auto *cancel = widgets::named<QPushButton>(this, "CancelBtn", QStringLiteral("Cancel"));
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
    // The grid alone makes a window narrower than its caption, which a
    // window manager then cuts ("Termin... colors").
    const QMargins margins = layout->contentsMargins();
    // Widens the sample label until the dialog's content, plus its left and right margins, reaches
    // the caption width.
    LabelSample->setMinimumWidth(captionWidth(*this) - margins.left() - margins.right());
    layout->addWidget(frame);
    layout->addWidget(LabelSample);
    layout->addLayout(buttons);

    connect(CColorGrid1, &ColorGrid16::changed, this, &TColorDialog16::CColorGrid1Change);
    connect(ok, &QPushButton::clicked, this, &TColorDialog16::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TColorDialog16::CancelBtnClick);
    // Fills the sample from the grid's starting cells before the dialog is first shown.
    CColorGrid1Change();
    // The size must be final before centring, or the dialog would be centred at its unfinished
    // size.
    adjustSize(); // centred at its final size
    widgets::centreOnScreen(*this);
}

void TColorDialog16::showEvent(QShowEvent *event)
{
    // Runs on every show, so a grid left changed by a cancelled visit is reloaded from the
    // terminal.
    Color1Click();
    CColorGrid1->setFocus();
    QDialog::showEvent(event);
}

void TColorDialog16::Color1Click()
{
    CColorGrid1->setForegroundIndex(tableIndexOf(terminal_.textColor()));
    CColorGrid1->setBackgroundIndex(tableIndexOf(terminal_.backgroundColor()));
    CColorGrid1Change(); // a colour outside the table changes no cell: the sample still shows the grid
}

void TColorDialog16::CColorGrid1Change()
{
    // The sample's palette is the dialog's state of record: OK reads the colours back from it, not
    // from the grid.
    QPalette palette = LabelSample->palette();
    palette.setColor(QPalette::Window, tableColor(CColorGrid1->backgroundIndex()));
    palette.setColor(QPalette::WindowText, tableColor(CColorGrid1->foregroundIndex()));
    LabelSample->setPalette(palette);
}

void TColorDialog16::OKBtnClick()
{
    terminal_.setBackgroundColor(LabelSample->palette().color(QPalette::Window));
    terminal_.setTextColor(LabelSample->palette().color(QPalette::WindowText));
    // The dialog closes first; then the terminal is cleared and repainted at once in the new
    // colours.
    accept();
    terminal_.clearScreen();
    terminal_.viewport()->repaint();
}

void TColorDialog16::CancelBtnClick()
{
    reject();
}

} // namespace olvex::shell
