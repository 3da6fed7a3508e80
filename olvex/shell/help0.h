#pragma once
// The help viewer: the shipped rich-text help file in a scrolling box.
#include "common/Messages.h"

#include <QDialog>

class QTextEdit;

namespace olvex::shell {

class THelpForm : public QDialog {
    Q_OBJECT
public:
    // `helpFile` is the full path of "Olvex.rtf".
    THelpForm(MessageSink &messages, QString helpFile, QWidget *parent = nullptr);

    // Showing the viewer is the help command: it reloads the file each time,
    // and stays hidden with "Cannot find help file" when the file is missing.
    void setVisible(bool visible) override;

    QTextEdit *RichEdit1;

private:
    // False, with the message shown, when the viewer must not appear.
    bool Contents1Click();

    MessageSink &messages_;
    QString helpFile_;
    bool centred_ = false;
};

} // namespace olvex::shell
