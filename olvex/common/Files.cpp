#include "common/Files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace olvex::files {

bool fileInUse(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
#ifdef Q_OS_WIN
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return true;
    const bool diskFile = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    return !diskFile;
#else
    // POSIX has no share modes; programs that hold a file exclusively take an
    // advisory lock on it (the capture file does), so that is what counts.
    // Non-blocking, or a FIFO without a reader would hold the window thread
    // in open() until one appears.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return true;
    struct stat info { };
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const bool locked = !regular || ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
#endif
}

bool replaceFile(const QString &path, const QByteArray &contents, QString *error)
{
    QSaveFile file(path);
    // The replacement is written beside the file and renamed over it. Where
    // the directory refuses new files but the file itself is writable, the
    // file is rewritten in place instead: not atomic, but the only way there.
    file.setDirectWriteFallback(true);
    if (file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

QString executableDirectory()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace olvex::files
