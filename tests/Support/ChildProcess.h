#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace harkel::test {

// Runs code in a forked child process, for what a test cannot do to its own process: drop root
// rights, enter a private mount namespace. The body reports back through its returned text
// (gtest assertions in the child would go unseen).
class ChildProcess
{
public:
    // ThreadSanitizer refuses threads started in a child of a process that has threads.
#if defined(__SANITIZE_THREAD__)
    static constexpr bool CanStartThreads = false;
#else
    static constexpr bool CanStartThreads = true;
#endif

    // What body returned; nothing when the child crashed or was killed. A body that throws
    // reports "exception: " and the message.
    static std::optional<std::string> Run(const std::function<std::string()>& body);

    // In a child: run on as the user nobody (or as uid) when running as root (as is otherwise).
    // False when the rights could not be dropped.
    static constexpr uid_t NobodyId = 65534;
    static bool DropToUnprivilegedUser(uid_t uid = NobodyId);

    // In a child: a private mount namespace with a fresh tmpfs mounted at path. False when the
    // machine refuses (no rights for namespaces or mounts).
    static bool MountTmpfsPrivately(const std::string& path);

    // In a child running as root: a private mount namespace in which the given files stand in
    // for /etc/passwd and /etc/group, so that the accounts and groups a test needs exist, and
    // no others. False when the machine refuses.
    static bool UseAccountsPrivately(const std::string& passwdFile, const std::string& groupFile);
};

} // namespace harkel::test
