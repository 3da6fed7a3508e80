#include "testsupport/ModalAnswer.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <exception>

namespace olvex::testsupport {

ModalAnswer::ModalAnswer(std::function<void(QDialog &)> answer, std::chrono::milliseconds patience)
    : answer_(std::move(answer)), deadline_(std::chrono::steady_clock::now() + patience)
{
    poller_.setInterval(std::chrono::milliseconds(5));
    QObject::connect(&poller_, &QTimer::timeout, [this] { poll(); });
    poller_.start();
}

void ModalAnswer::poll()
{
    QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog) {
        if (std::chrono::steady_clock::now() > deadline_)
            poller_.stop();
        return;
    }
    poller_.stop();
    answered_ = true;
    // Nothing may be thrown through the event loop: a control the answer
    // looked up in vain (testsupport::namedChild) fails the test here.
    try {
        answer_(*dialog);
    } catch (const std::exception &error) {
        ADD_FAILURE() << "answering the dialog: " << error.what();
    }
    if (dialog && dialog->isVisible())
        dialog->reject();
}

} // namespace olvex::testsupport
