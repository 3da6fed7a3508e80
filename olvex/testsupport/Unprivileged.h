#pragma once
// Running a step as a user whom directory permissions bind.
#include <functional>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace olvex::testsupport {

// The exit status of `runWithoutPrivileges` when the user could not be changed.
inline constexpr int CannotDropPrivileges = 77;

// Runs `step` in a child process that cannot create files in a read-only
// directory. Root ignores directory permissions, so there the child gives
// up root for the user "nobody" first (what the step touches must be open
// to everyone). The child's exit status: 0 when `step` succeeded, 1 when it
// failed, CannotDropPrivileges when the user could not be changed.
inline int runWithoutPrivileges(const std::function<bool()> &step)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            if (!nobody || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0
                || ::setuid(nobody->pw_uid) != 0)
                ::_exit(CannotDropPrivileges);
        }
        ::_exit(step() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

} // namespace olvex::testsupport
