#pragma once
// The stand-by instructions, shown once the probe has taken an unattended
// cast: how to leave the probe and how to stop the cast later.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace olvex::acquisition {

class TFormPopup : public QDialog {
    Q_OBJECT
public:
    explicit TFormPopup(QWidget *parent = nullptr);

    // The eleven lines of the text box, joined with "\n".
    static QString instructions();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
};

} // namespace olvex::acquisition
