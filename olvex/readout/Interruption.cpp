/*
 * Turns Ctrl+C into a call of one stored handler on the application's thread. On Windows a console
 * control handler posts the call. Elsewhere, SIGINT and SIGTERM write a byte to a pipe, a socket
 * notifier reads it in the event loop, and that posts the call.
 */
#include "readout/Interruption.h"

#include <QCoreApplication>
#include <QMetaObject>

#ifdef Q_OS_WIN
#include <cstdio>
#include <windows.h>
#else
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace olvex::readout {

namespace {

std::function<void()> &interruptionHandler()
{
    static std::function<void()> handler;
    return handler;
}

void runHandlerOnAppThread()
{
    // A queued call runs in the application's event loop, whichever thread asks for it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { interruptionHandler()(); }, Qt::QueuedConnection);
}

#ifdef Q_OS_WIN

// Runs on a thread of the system's own.
BOOL WINAPI consoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    runHandlerOnAppThread();
    return TRUE;
}

#else

int signalPipe[2] = {-1, -1};

// Only what is safe inside a signal handler: one write to the pipe.
void onSignal(int)
{
    const char byte = 1;
    // The write end is non-blocking, so a full pipe drops the byte instead of blocking inside the
    // signal.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

#endif

} // namespace

void useStartingConsole()
{
#ifdef Q_OS_WIN
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
}

void onInterruption(std::function<void()> handler)
{
    interruptionHandler() = std::move(handler);
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(consoleControl, TRUE);
#else
    // If the pipe cannot be made, no signal handler is installed and the default signal action
    // stays.
    if (::pipe(signalPipe) != 0)
        return;
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        // One read drains up to 16 pending bytes, so a burst of signals can produce a single
        // handler call.
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], bytes, sizeof bytes);
        runHandlerOnAppThread();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

} // namespace olvex::readout
