/*
 * Qt versions of the program's message and file-choosing interfaces. The program's icon and button
 * enums are mapped onto QMessageBox values, and a message box runs on the application's thread
 * with its answer mapped back. File filters written as "description|patterns|description|patterns"
 * become Qt name filters. Both file choosers share one dialog routine that differs only in accept
 * mode.
 */
#include "shell/QtDialogs.h"

#include "common/WindowThread.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace olvex::shell {

namespace {

// Exclamation and Warning share Qt's warning icon; the return after the switch covers values
// outside the enum.
QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    case MessageIcon::Exclamation:
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The accept mode decides whether a new file name may be typed (save) or only an existing file
// picked (open). The parent is whichever window is active.
std::optional<QString> runFileDialog(const FileRequest &request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.directory);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(qtNameFilters(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A read-only choice makes no sense for a file the program writes.
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Cancelling and an empty selection both give nullopt; otherwise the first selected file is
    // returned, since neither file mode allows several.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// ReplaceSkipAllCancel borrows Yes, No and YesToAll, whose labels show() then replaces; Ok, and
// any value outside the enum, give a single Ok button.
QMessageBox::StandardButtons qtButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::ReplaceSkipAllCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::Cancel;
    case MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

} // namespace

MessageAnswer QtMessageSink::show(const Message &message)
{
    // The box is built and run on the thread of the application object, and its answer is returned
    // to the caller of show.
    return runOnThreadOf(qApp, [&] {
        QMessageBox box(qtIcon(message.icon), message.title, message.text, qtButtons(message.buttons),
                        QApplication::activeWindow());
        box.setAccessibleName(message.title);
        box.setAccessibleDescription(message.text);
        if (message.buttons == MessageButtons::ReplaceSkipAllCancel) {
            box.button(QMessageBox::Yes)->setText(QStringLiteral("&Replace"));
            box.button(QMessageBox::No)->setText(QStringLiteral("&Skip"));
            box.button(QMessageBox::YesToAll)->setText(QStringLiteral("Replace &all"));
        }
        // Any result not listed, Ok included, is reported as Ok.
        switch (box.exec()) {
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        case QMessageBox::Cancel:
            return MessageAnswer::Cancel;
        case QMessageBox::YesToAll:
            return MessageAnswer::YesToAll;
        default:
            return MessageAnswer::Ok;
        }
    });
}

std::optional<QString> QtFileChooser::chooseFileToSave(const FileRequest &request)
{
    return runFileDialog(request, QFileDialog::AcceptSave);
}

std::optional<QString> QtFileChooser::chooseFileToOpen(const FileRequest &request)
{
    return runFileDialog(request, QFileDialog::AcceptOpen);
}

// Pairs are read two parts at a time, so a trailing part without patterns is dropped. Worked case:
// "Text files (*.txt)|*.txt;*.log" keeps "Text files" (cut at '(' and trimmed). It gives "Text
// files (*.txt *.TXT *.log *.LOG)": each pattern is added in lower and upper case, and a variant
// already present, such as the upper form of "*", is not repeated.
QStringList qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const qsizetype open = description.indexOf(QLatin1Char('('));
        if (open >= 0)
            description.truncate(open);
        QStringList patterns;
        for (const QString &pattern : parts[i + 1].split(QLatin1Char(';'))) {
            for (const QString &variant : {pattern.toLower(), pattern.toUpper()})
                if (!patterns.contains(variant))
                    patterns << variant;
        }
        out << description.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
                + QLatin1Char(')');
    }
    return out;
}

} // namespace olvex::shell
