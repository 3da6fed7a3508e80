#include "terminal/CaptureFile.h"

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace olvex::terminal {

namespace {

QString cannotCreate(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot create the capture file \"%1\": %2").arg(path, reason);
}

QString heldByOther(const QString &path)
{
    return QStringLiteral("The capture file \"%1\" is in use by another program").arg(path);
}

QString notAPlainFile(const QString &path)
{
    return cannotCreate(path, QStringLiteral("not a plain file"));
}

} // namespace

std::optional<QString> CaptureFile::start(const QString &path)
{
    if (auto failure = stop())
        return failure;
    path_ = path;
    constexpr auto mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
#ifdef Q_OS_WIN
    // Share mode: others may read the capture as it grows, but not write.
    // Creating with it fails before truncation when someone holds the file.
    HANDLE handle = CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION
            ? heldByOther(path)
            : cannotCreate(path, QStringLiteral("error %1").arg(GetLastError()));
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return notAPlainFile(path);
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY);
    if (fd == -1) {
        CloseHandle(handle);
        return cannotCreate(path, QStringLiteral("no file descriptor left"));
    }
    if (!file_.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        _close(fd);
        return cannotCreate(path, file_.errorString());
    }
#else
    // POSIX has no share modes: an advisory lock is what other programs (and
    // the in-use check) honour. The file is opened without truncation and
    // only emptied once the lock is held, so a held file keeps its content.
    // Opening does not wait: a FIFO without a reader would block it forever.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return cannotCreate(path, QString::fromLocal8Bit(std::strerror(errno)));
    const auto fail = [fd](QString message) {
        ::close(fd);
        return message;
    };
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return fail(notAPlainFile(path));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(heldByOther(path));
    if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0)
        return fail(cannotCreate(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (!file_.open(fd, mode, QFileDevice::AutoCloseHandle))
        return fail(cannotCreate(path, file_.errorString()));
#endif
    return std::nullopt;
}

std::optional<QString> CaptureFile::write(const QByteArray &bytes)
{
    // A short write carries no reason (a disk that fills up mid-write takes
    // what fits): the write of the rest fails and says why.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file_.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return QStringLiteral("Cannot write to the capture file \"%1\": %2")
                .arg(path_, file_.errorString());
        done += written;
    }
    return std::nullopt;
}

std::optional<QString> CaptureFile::stop()
{
    if (!file_.isOpen())
        return std::nullopt;
    file_.unsetError();
    file_.close();
    if (file_.error() == QFileDevice::NoError)
        return std::nullopt;
    return QStringLiteral("Cannot close the capture file \"%1\": %2").arg(path_, file_.errorString());
}

} // namespace olvex::terminal
