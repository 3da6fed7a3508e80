/*
 * Shows the help file as rich text in a dialog. Each time the dialog is made visible, setVisible
 * reloads the file through Contents1Click. If the load fails, it reports why and keeps the dialog
 * hidden. The first successful show also centres the dialog on the screen.
 */
#include "shell/help0.h"

#include "shell/RtfReader.h"
#include "widgets/NamedControls.h"
#include "widgets/Placement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextEdit>
#include <QVBoxLayout>

#include <stdexcept>

namespace olvex::shell {

THelpForm::THelpForm(MessageSink &messages, QString helpFile, QWidget *parent)
    : QDialog(parent), messages_(messages), helpFile_(std::move(helpFile))
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("HelpForm"));
    resize(465, 464);
    RichEdit1 = widgets::named<QTextEdit>(this, "RichEdit1");
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1);
}

void THelpForm::setVisible(bool visible)
{
    // On a failed load, this returns before the base class is called, so the dialog never appears.
    if (visible && !Contents1Click())
        return;
    // Centres only on the first show from hidden, so a later show keeps wherever the user moved
    // it.
    if (visible && !centred_ && !isVisible()) {
        widgets::centreOnScreen(*this);
        centred_ = true;
    }
    QDialog::setVisible(visible);
}

bool THelpForm::Contents1Click()
{
    // A missing file gets its own short error. A file that exists but cannot be opened gets a
    // message with the native path and the system's reason.
    if (!QFileInfo::exists(helpFile_)) {
        messages::error(messages_, QStringLiteral("Cannot find help file"));
        return false;
    }
    QFile file(helpFile_);
    if (!file.open(QIODevice::ReadOnly)) {
        messages::showException(
            messages_,
            std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2")
                                   .arg(QDir::toNativeSeparators(helpFile_), file.errorString())
                                   .toStdString()));
        return false;
    }
    // The whole file is parsed on each load, and fill replaces the earlier contents.
    rtf::fill(*RichEdit1->document(), rtf::read(file.readAll()));
    // Puts the cursor at the start, so a reloaded file opens scrolled to its top.
    RichEdit1->moveCursor(QTextCursor::Start);
    return true;
}

} // namespace olvex::shell
