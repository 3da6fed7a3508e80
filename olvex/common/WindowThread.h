#pragma once
// Runs work on the thread that owns a QObject and waits for it to finish.
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <type_traits>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace olvex {

namespace detail {
// The blocking queued call orders the caller's work before `work` and `work`
// before the caller's return, but through Qt's event queue, which a
// ThreadSanitizer build cannot see into (Qt is not instrumented). These tell
// it; they compile to nothing otherwise.
inline void handOver([[maybe_unused]] void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(token);
#endif
}
inline void takeOver([[maybe_unused]] void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(token);
#endif
}
} // namespace detail

// Calls `work` on `owner`'s thread and returns its result once it has run.
// Called on that thread already, it simply calls `work`.
template <typename Work> auto runOnThreadOf(QObject *owner, Work &&work)
{
    if (QThread::currentThread() == owner->thread())
        return work();
    using Result = decltype(work());
    int token = 0;
    if constexpr (std::is_void_v<Result>) {
        detail::handOver(&token);
        QMetaObject::invokeMethod(
            owner,
            [&] {
                detail::takeOver(&token);
                work();
                detail::handOver(&token);
            },
            Qt::BlockingQueuedConnection);
        detail::takeOver(&token);
    } else {
        Result result {};
        detail::handOver(&token);
        QMetaObject::invokeMethod(
            owner,
            [&] {
                detail::takeOver(&token);
                result = work();
                detail::handOver(&token);
            },
            Qt::BlockingQueuedConnection);
        detail::takeOver(&token);
        return result;
    }
}

} // namespace olvex
