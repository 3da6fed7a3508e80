#pragma once
// Answers the next modal dialog of a widget test.
//
// Create it before the command that shows the dialog. Once a modal dialog is
// up, `answer` runs on it; the dialog is then closed (rejected) if `answer`
// left it open, even when an assertion in `answer` failed or it threw (the
// exception fails the test), so a test never hangs on a dialog. A dialog that never comes shows as answered()
// == false right after the command returns, instead of as a time-out later.
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class QDialog;

namespace olvex::testsupport {

class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QDialog &)> answer,
                         std::chrono::milliseconds patience = std::chrono::seconds(10));

    bool answered() const { return answered_; }

private:
    void poll();

    std::function<void(QDialog &)> answer_;
    QTimer poller_;
    std::chrono::steady_clock::time_point deadline_;
    bool answered_ = false;
};

} // namespace olvex::testsupport
