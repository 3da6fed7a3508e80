/*
 * Prints each message box as one line under a mutex and answers it at once without waiting for a
 * user. Only the printing is locked; choosing the answer reads nothing shared.
 */
#include "readout/ConsoleMessages.h"

#include <QMutexLocker>

namespace olvex::readout {

MessageAnswer ConsoleMessages::show(const Message &message)
{
    {
        QMutexLocker lock(&mutex_);
        QString text = message.text;
        // Newlines become spaces, so a message of several lines still prints as a single output
        // line.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        printLine_(message.title.isEmpty() ? text : message.title + QStringLiteral(": ") + text);
    }
    switch (message.buttons) {
    case MessageButtons::Ok:
        return MessageAnswer::Ok;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::YesNoCancel:
    case MessageButtons::ReplaceSkipAllCancel:
        return MessageAnswer::Cancel;
    }
    // Reached only for a buttons value outside the four listed cases, which then gets Cancel too.
    return MessageAnswer::Cancel;
}

} // namespace olvex::readout
