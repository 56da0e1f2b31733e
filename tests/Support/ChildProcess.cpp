/*
 * Runs a function in a forked child and carries its returned text back over a pipe, and offers
 * steps such a child can take to shed root or change its mounts. Run reads the pipe to its end,
 * then reaps the child and returns the text only if it exited with 0.
 */
#include "Support/ChildProcess.h"

#include <exception>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harkel::test {
namespace {

void WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// A mount namespace of the process's own, whose mounts reach no other.
bool EnterPrivateMountNamespace()
{
    // A new namespace starts with copies of the mounts that may still share propagation with the
    // originals, so they are all made private before anything is mounted.
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

} // namespace

std::optional<std::string> ChildProcess::Run(const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        try {
            report = body();
        } catch (const std::exception& e) {
            report = std::string("exception: ") + e.what();
        }
        WriteAll(fds[1], report);
        ::_exit(0);
    }
    ::close(fds[1]);
    // The pipe is drained before waitpid: a report larger than the pipe holds would block the
    // child in write while the parent waited for its exit.
    std::string report;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal loses its report, even one already received in full.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return report;
}

bool ChildProcess::DropToUnprivilegedUser(uid_t uid)
{
    if (::geteuid() != 0)
        return true;
    // The order matters: changing groups and gid needs the root rights that setuid gives up. The
    // uid serves as the gid too.
    return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0 &&
           ::geteuid() == uid;
}

bool ChildProcess::MountTmpfsPrivately(const std::string& path)
{
    return EnterPrivateMountNamespace() &&
           ::mount("harkel-test", path.c_str(), "tmpfs", 0, "size=4m") == 0;
}

bool ChildProcess::UseAccountsPrivately(const std::string& passwdFile, const std::string& groupFile)
{
    return EnterPrivateMountNamespace() &&
           ::mount(passwdFile.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(groupFile.c_str(), "/etc/group", nullptr, MS_BIND, nullptr) == 0;
}

} // namespace harkel::test
