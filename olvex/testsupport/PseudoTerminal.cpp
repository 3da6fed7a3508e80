/*
 * Runs a pseudo-terminal for a test. The constructor opens it, keeps the slave's path, and watches
 * the master with a socket notifier; each activation drains the master into received_. stopReading
 * and resumeReading switch that notifier off and on, and hangUp drops the notifier before it
 * closes the device.
 */
#include "testsupport/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace olvex::testsupport {

PseudoTerminal::PseudoTerminal()
{
    std::string error;
    const bool opened = device_.open({}, &error);
    // A failed open only marks the test as failed. path_ stays empty and notifier_ stays null, so
    // stopReading and resumeReading then do nothing.
    EXPECT_TRUE(opened) << error;
    if (!opened)
        return;
    path_ = QString::fromStdString(device_.slavePath());
    notifier_ = std::make_unique<QSocketNotifier>(device_.masterFd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readAvailable(); });
}

void PseudoTerminal::write(const QByteArray &bytes)
{
    ASSERT_EQ(::write(device_.masterFd(), bytes.constData(), size_t(bytes.size())), bytes.size());
}

void PseudoTerminal::stopReading()
{
    if (notifier_)
        notifier_->setEnabled(false);
}

void PseudoTerminal::resumeReading()
{
    if (!notifier_)
        return;
    notifier_->setEnabled(true);
    readAvailable();
}

void PseudoTerminal::hangUp()
{
    notifier_.reset();
    device_.close();
}

termios PseudoTerminal::lineSettings() const
{
    termios settings {};
    EXPECT_EQ(::tcgetattr(device_.slaveFd(), &settings), 0);
    return settings;
}

void PseudoTerminal::readAvailable()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(device_.masterFd(), buffer, sizeof buffer);
        if (n <= 0)
            return;
        received_.append(buffer, qsizetype(n));
    }
}

} // namespace olvex::testsupport
