#pragma once
// The font command's dialog: fixed-pitch faces and sizes, the underline and
// strike-out effects and the text colour; no style choice.
#include <QFontDialog>

class QComboBox;

namespace olvex::terminal {
class TerminalView;
}

namespace olvex::shell {

class TTerminalFontDialog : public QFontDialog {
    Q_OBJECT
public:
    explicit TTerminalFontDialog(terminal::TerminalView &terminal, QWidget *parent = nullptr);

    // OK gives the terminal the chosen font and colour, without clearing it.
    void done(int result) override;

    QComboBox *ColorBox;

protected:
    // Opening the dialog is the font command: it starts from the terminal's
    // font and text colour.
    void showEvent(QShowEvent *event) override;

private:
    terminal::TerminalView &terminal_;
};

} // namespace olvex::shell
