#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace harkel::core {

// Whether a group holds only one user, so that a folder writable by that group is writable by
// nobody else: the per-user group of a desktop account (every folder the user makes is
// group-writable under umask 002, its group one of the user's own).
//
// A group holds a user who is listed as its member or whose account has it as primary group.
// It holds only this user when it holds this user, its member list names no one else and no
// other account has it as primary group. A group that holds nobody is nobody's.
//
// Stateless; any thread. HoldsOnlyCurrentUser blocks on the system's account databases (files,
// or a directory service) and is meant for a worker thread.
class PrivateGroup
{
public:
    struct Account
    {
        std::string Name;
        uid_t Id = 0;
        gid_t PrimaryGroup = 0;
    };

    // user: this user's account; members: the group's member list as the group database gives
    // it; accounts: every account of the password database (this user's among them or not).
    // An account with this user's id is this user under another name; a member name is this
    // user's when every account of that name has this user's id.
    static bool HoldsOnly(const Account& user, gid_t group, const std::vector<std::string>& members,
                          const std::vector<Account>& accounts);

    // HoldsOnly for the effective user, with the facts looked up (getpwuid_r, getgrgid_r, and
    // getpwent_r over every account). A lookup that fails, or finds no entry, answers false.
    static bool HoldsOnlyCurrentUser(gid_t group);
};

} // namespace harkel::core
