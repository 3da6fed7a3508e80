/*
 * Opens a pseudo-terminal master, unlocks and names its slave, makes the master non-blocking,
 * opens a slave descriptor of its own and sets it raw, and may point a symbolic link at the slave.
 * open() runs these steps inside a lambda so that any failing step returns through fail(), and a
 * single close() afterwards releases whatever was already opened. close() removes the link only
 * while it still resolves to the slave, then closes both descriptors.
 */
#include "probesim/PtyDevice.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace probesim {

namespace {

// Reads errno, so it must be called straight after the failing call. It always returns false, so a
// step can write `return fail(...)`.
bool fail(std::string *error, const std::string &what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

// Resetting to -1 makes a second close() a no-op.
void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// readlink does not terminate its text, so the string is built from the returned length. A missing
// path or one that is not a link gives -1, and so false.
bool linkPointsAt(const std::string &link, const std::string &target)
{
    char buffer[4096];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    return length >= 0 && std::string(buffer, static_cast<std::size_t>(length)) == target;
}

} // namespace

PtyDevice::~PtyDevice()
{
    close();
}

bool PtyDevice::open(const std::string &linkPath, std::string *error)
{
    // Reopening first releases the previous device and its link.
    close();
    const bool opened = [&] {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0)
            return fail(error, "cannot open a pseudo-terminal");
        if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return fail(error, "cannot unlock the pseudo-terminal");
        char name[256];
        if (::ptsname_r(master_, name, sizeof name) != 0)
            return fail(error, "cannot name the pseudo-terminal");
        slavePath_ = name;
        const int flags = ::fcntl(master_, F_GETFL);
        if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
            return fail(error, "cannot make the pseudo-terminal non-blocking");

        slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0)
            return fail(error, "cannot open " + slavePath_);
        termios raw {};
        if (::tcgetattr(slave_, &raw) != 0)
            return fail(error, "cannot read the settings of " + slavePath_);
        ::cfmakeraw(&raw);
        if (::tcsetattr(slave_, TCSANOW, &raw) != 0)
            return fail(error, "cannot set " + slavePath_ + " raw");

        if (linkPath.empty())
            return true;
        struct stat existing { };
        // lstat rather than stat sees a dangling link left by an earlier run as a link, so it can
        // be replaced. A regular file or directory gives EEXIST instead.
        if (::lstat(linkPath.c_str(), &existing) == 0) {
            if (!S_ISLNK(existing.st_mode)) {
                errno = EEXIST;
                return fail(error, "cannot create the link " + linkPath);
            }
            ::unlink(linkPath.c_str());
        }
        if (::symlink(slavePath_.c_str(), linkPath.c_str()) != 0)
            return fail(error, "cannot create the link " + linkPath);
        // Recorded only once the link exists, so close() never unlinks a path it did not create.
        linkPath_ = linkPath;
        return true;
    }();
    if (!opened)
        close();
    return opened;
}

void PtyDevice::close()
{
    // A link that has since been pointed elsewhere is left alone.
    if (!linkPath_.empty() && linkPointsAt(linkPath_, slavePath_))
        ::unlink(linkPath_.c_str());
    linkPath_.clear();
    closeFd(slave_);
    closeFd(master_);
}

} // namespace probesim
