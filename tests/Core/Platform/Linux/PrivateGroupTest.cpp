/*
 * Checks PrivateGroup::HoldsOnly, which decides whether a group holds one user and nobody else.
 * Each row passes the user, the group id, the group's listed member names and the known accounts
 * straight into the call, so the expected answer depends on the row's literals and not on the
 * accounts of the machine. Membership counts in two forms: by name in the member list and by an
 * account's primary group.
 */
#include "Core/Platform/Linux/PrivateGroup.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace harkel::core {
namespace {

using Account = PrivateGroup::Account;

TEST(PrivateGroupTest, AGroupIsTheUsersWhenItHoldsNoOneElse)
{
    // Name, user id and primary group id, in that order. The user id decides who is the same user:
    // "desk2" with id 1000 counts as desk, "toor" with id 0 as root.
    const Account desk{"desk", 1000, 1000};
    const Account eve{"eve", 1001, 1001};
    const Account root{"root", 0, 0};
    const struct
    {
        const char* what;
        Account user;
        gid_t group;
        // Holds listed names only. In the first row it is empty and the answer is still true,
        // because desk's primary group is 1000.
        std::vector<std::string> members;
        std::vector<Account> accounts;
        bool holdsOnly;
    } cases[] = {
        {"the user's own primary group", desk, 1000, {}, {root, desk, eve}, true},
        {"listed as the user's own", desk, 1000, {"desk"}, {root, desk, eve}, true},
        {"a group the user is the one member of", desk, 1500, {"desk"}, {root, desk, eve}, true},
        {"another member listed", desk, 1000, {"desk", "eve"}, {root, desk, eve}, false},
        {"another account's primary group too",
         desk,
         1000,
         {},
         {desk, {"lodger", 1002, 1000}},
         false},
        {"another account's primary group only", desk, 1001, {}, {desk, eve}, false},
        {"a group that holds nobody", desk, 1500, {}, {root, desk, eve}, false},
        {"a member no account has", desk, 1000, {"ghost"}, {desk, eve}, false},
        {"a member of the user's name that another account also has",
         desk,
         1000,
         {"desk"},
         {desk, {"desk", 1003, 1003}},
         false},
        {"the user under another name", desk, 1000, {"desk2"}, {desk, {"desk2", 1000, 50}}, true},
        {"root's group", root, 0, {}, {root, {"toor", 0, 0}, {"daemon", 1, 1}, desk}, true},
        {"root's group shared with a daemon", root, 0, {}, {root, {"daemon", 1, 0}}, false},
        {"root and a user's private group", root, 1000, {}, {root, desk}, false},
        {"nogroup, primary for two accounts",
         {"nobody", 65534, 65534},
         65534,
         {},
         {{"_apt", 42, 65534}, {"nobody", 65534, 65534}},
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrivateGroup::HoldsOnly(c.user, c.group, c.members, c.accounts), c.holdsOnly)
            << c.what;
}

} // namespace
} // namespace harkel::core
