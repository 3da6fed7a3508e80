#include "testsupport/ModalAnswer.h"

#include <QApplication>
#include <QDialog>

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
    answer_(*dialog);
    if (dialog && dialog->isVisible())
        dialog->reject();
}

} // namespace olvex::testsupport
