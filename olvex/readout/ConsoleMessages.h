#pragma once
// The message boxes of a readout without a window: each is one line of text
// for the user ("Title: text"), and a question gets the answer that changes
// nothing (No, Cancel). Safe to call from any thread.
#include "common/Messages.h"

#include <QMutex>

#include <functional>

namespace olvex::readout {

class ConsoleMessages : public MessageSink {
public:
    explicit ConsoleMessages(std::function<void(const QString &)> printLine)
        : printLine_(std::move(printLine))
    { }

    MessageAnswer show(const Message &message) override;

private:
    QMutex mutex_;
    std::function<void(const QString &)> printLine_;
};

} // namespace olvex::readout
