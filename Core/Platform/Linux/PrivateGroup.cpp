#include "Core/Platform/Linux/PrivateGroup.h"

#include <cerrno>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace harkel::core {

namespace {

// A group of many thousand members needs a few hundred KiB; past this the lookup counts as
// failed.
constexpr std::size_t MaxBuffer = 4u << 20;

// Runs lookup(buffer, size) with a buffer that grows while the lookup answers ERANGE; returns
// the lookup's answer (0 or an error number).
template <typename Lookup> int WithBuffer(std::vector<char>& buffer, Lookup lookup)
{
    if (buffer.empty())
        buffer.resize(16u << 10);
    for (;;) {
        const int error = lookup(buffer.data(), buffer.size());
        if (error != ERANGE || buffer.size() >= MaxBuffer)
            return error;
        buffer.resize(buffer.size() * 2);
    }
}

// The position of getpwent_r in the password database is the C library's, one per process.
std::mutex g_enumerationLock;

} // namespace

bool PrivateGroup::HoldsOnly(const Account& user, gid_t group,
                             const std::vector<std::string>& members,
                             const std::vector<Account>& accounts)
{
    const auto isThisUser = [&](const std::string& name) {
        bool known = name == user.Name;
        for (const Account& account : accounts) {
            if (account.Name != name)
                continue;
            if (account.Id != user.Id)
                return false;
            known = true;
        }
        return known;
    };
    bool holdsUser = user.PrimaryGroup == group;
    for (const std::string& member : members) {
        if (!isThisUser(member))
            return false;
        holdsUser = true;
    }
    for (const Account& account : accounts) {
        if (account.PrimaryGroup != group)
            continue;
        if (account.Id != user.Id)
            return false;
        holdsUser = true;
    }
    return holdsUser;
}

bool PrivateGroup::HoldsOnlyCurrentUser(gid_t group)
{
    try {
        std::vector<char> buffer;
        passwd account = {};
        passwd* found = nullptr;
        const uid_t id = ::geteuid();
        if (WithBuffer(buffer,
                       [&](char* data, std::size_t size) {
                           return ::getpwuid_r(id, &account, data, size, &found);
                       }) != 0 ||
            !found)
            return false;
        const Account user{account.pw_name, account.pw_uid, account.pw_gid};

        struct group entry = {};
        struct group* groupFound = nullptr;
        if (WithBuffer(buffer,
                       [&](char* data, std::size_t size) {
                           return ::getgrgid_r(group, &entry, data, size, &groupFound);
                       }) != 0 ||
            !groupFound)
            return false;
        std::vector<std::string> members;
        for (char** member = entry.gr_mem; member && *member; ++member)
            members.emplace_back(*member);

        std::vector<Account> accounts;
        int error = 0;
        {
            const std::lock_guard lock(g_enumerationLock);
            ::setpwent();
            for (;;) {
                passwd* next = nullptr;
                error = WithBuffer(buffer, [&](char* data, std::size_t size) {
                    return ::getpwent_r(&account, data, size, &next);
                });
                if (error == 0 && !next)
                    error = ENOENT;
                if (error != 0)
                    break;
                accounts.push_back({next->pw_name, next->pw_uid, next->pw_gid});
            }
            ::endpwent();
        }
        // ENOENT is the end of the database; anything else leaves accounts unseen.
        if (error != ENOENT)
            return false;
        return HoldsOnly(user, group, members, accounts);
    } catch (...) {
        return false;
    }
}

} // namespace harkel::core
