#pragma once
// The terminal colour dialog: a 4 x 4 grid of the 16 table colours, left
// click (or Space) for the text colour, right click (or B) for the
// background, and a sample of the pair.
#include <QDialog>
#include <QWidget>

class QLabel;

namespace olvex::terminal {
class TerminalView;
}

namespace olvex::shell {

// The grid. Arrow keys move the keyboard cell; Space or F makes it the
// foreground cell, B or Shift+Space the background cell.
class ColorGrid16 : public QWidget {
    Q_OBJECT
public:
    explicit ColorGrid16(QWidget *parent = nullptr);

    int foregroundIndex() const { return foreground_; }
    int backgroundIndex() const { return background_; }
    // Out-of-range indexes are ignored. Emits changed() every time.
    void setForegroundIndex(int index);
    void setBackgroundIndex(int index);

    QSize sizeHint() const override;
    // The cell's rectangle, for tests that click it.
    QRect cellRect(int index) const;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int indexAt(const QPoint &position) const;

    int foreground_ = 15;
    int background_ = 0;
    int keyboardCell_ = 15;
};

class TColorDialog16 : public QDialog {
    Q_OBJECT
public:
    explicit TColorDialog16(terminal::TerminalView &terminal, QWidget *parent = nullptr);

    ColorGrid16 *CColorGrid1;
    QLabel *LabelSample;

protected:
    // Opening the dialog is the colour command: the grid takes the
    // terminal's two colours where the table names them.
    void showEvent(QShowEvent *event) override;

private:
    void Color1Click();
    void CColorGrid1Change();
    void OKBtnClick();
    void CancelBtnClick();

    terminal::TerminalView &terminal_;
};

} // namespace olvex::shell
