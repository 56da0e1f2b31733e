#include "Core/Platform/Linux/LinuxPlatformShell.h"

#include "Core/Platform/OperationCanceled.h"
#include "Core/Platform/PathText.h"
#include "Core/Platform/PlatformShellException.h"
#include "Core/Platform/PlatformShellFactory.h"
#include "Support/ChildProcess.h"
#include "Support/FakeTools.h"
#include "Support/TempDir.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

namespace harkel::core {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The failure message of a completed operation, or absent when it succeeded.
std::optional<std::string> Outcome(const AsyncResult<void>& result)
{
    if (!result.WaitFor(30s))
        return "(still running)";
    try {
        result.Get();
        return std::nullopt;
    } catch (const PlatformShellException& e) {
        return std::string(e.what());
    }
}

// Fake desktop tools: "which" answers from the fake search path, and every tool logs its
// arguments, one per line, to <scratch>/<tool>.log.
class LinuxPlatformShellTest : public ::testing::Test
{
protected:
    void SetUp() override { m_tools.Add("which", "command -v \"$1\" >/dev/null"); }

    void AddTool(const std::string& name, const std::string& tail = "exit 0")
    {
        m_tools.Add(name, "for a in \"$@\"; do echo \"$a\"; done >> '" + Log(name) + "'\n" + tail);
    }

    std::string Log(const std::string& tool) const
    {
        return (m_tools.Scratch().Path() / (tool + ".log")).string();
    }
    std::string Logged(const std::string& tool) const { return test::ReadWholeFile(Log(tool)); }

    test::FakeTools m_tools;
};

TEST_F(LinuxPlatformShellTest, ProbesForGioAndNautilusWithWhich)
{
    EXPECT_FALSE(LinuxPlatformShell().SupportsTrash());
    AddTool("gio");
    const LinuxPlatformShell withGio;
    EXPECT_TRUE(withGio.SupportsTrash());
    EXPECT_FALSE(withGio.SupportsNativeProperties());
    EXPECT_FALSE(withGio.SupportsElevation());
    AddTool("nautilus");
    EXPECT_TRUE(LinuxPlatformShell().SupportsNativeProperties());

    m_tools.Add("which", "exit 1");
    EXPECT_FALSE(LinuxPlatformShell().SupportsTrash());
    fs::remove(m_tools.Path("which"));
    EXPECT_FALSE(LinuxPlatformShell().SupportsTrash()) << "no which at all";
}

TEST_F(LinuxPlatformShellTest, ReportsHowTheToolEnded)
{
    const std::string file = m_tools.Scratch().WriteFile("f.txt").string();
    const struct
    {
        const char* tail;
        std::optional<std::string> message;
    } cases[] = {
        {"exit 0", std::nullopt},
        {"echo 'no such application' >&2; exit 1",
         "'xdg-open' exited with code 1: no such application"},
        {"exit 2", "'xdg-open' exited with code 2: "},
        {"printf '  \\n two lines \\n\\n' >&2; exit 4", "'xdg-open' exited with code 4: two lines"},
    };
    for (const auto& c : cases) {
        AddTool("xdg-open", c.tail);
        LinuxPlatformShell shell;
        EXPECT_EQ(Outcome(shell.OpenFileAsync(file, {})), c.message) << c.tail;
    }

    m_tools.Add("xdg-open", "exit 0");
    fs::permissions(m_tools.Path("xdg-open"), fs::perms::owner_read);
    LinuxPlatformShell shell;
    const auto denied = Outcome(shell.OpenFileAsync(file, {}));
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->rfind("Failed to run 'xdg-open': ", 0), 0u) << *denied;

    fs::remove(m_tools.Path("xdg-open"));
    const auto missing = Outcome(shell.OpenFileAsync(file, {}));
    EXPECT_EQ(missing, "Failed to run 'xdg-open': No such file or directory");
}

TEST_F(LinuxPlatformShellTest, PassesAbsolutePathsAsSingleArguments)
{
    AddTool("xdg-open");
    LinuxPlatformShell shell;
    const std::string odd = m_tools.Scratch().WriteFile("a b $(x) 'q'").string();
    EXPECT_EQ(Outcome(shell.OpenFileAsync(odd, {})), std::nullopt);
    EXPECT_EQ(Outcome(shell.OpenFileAsync("-rf", {})), std::nullopt);
    EXPECT_EQ(Logged("xdg-open"), odd + "\n" + (fs::current_path() / "-rf").string() + "\n");
}

TEST_F(LinuxPlatformShellTest, OpensTheFolderOfAnItem)
{
    AddTool("xdg-open");
    LinuxPlatformShell shell;
    const fs::path dir = m_tools.Scratch().MakeDir("dir");
    const fs::path file = m_tools.Scratch().WriteFile("dir/file");
    for (const fs::path& path : {dir, file, dir / "missing", fs::path("/")})
        EXPECT_EQ(Outcome(shell.OpenFolderAsync(path.string(), {})), std::nullopt) << path;
    EXPECT_EQ(Logged("xdg-open"),
              dir.string() + "\n" + dir.string() + "\n" + dir.string() + "\n/\n");
}

TEST_F(LinuxPlatformShellTest, TrashesThroughGioAfterTheGuard)
{
    const std::string file = m_tools.Scratch().WriteFile("doomed").string();
    {
        LinuxPlatformShell noGio;
        EXPECT_EQ(Outcome(noGio.DeleteToTrashAsync("/tmp/..", {}, {})),
                  "Refusing to delete: path '/tmp/..' resolves to a filesystem root.");
        EXPECT_EQ(Outcome(noGio.DeleteToTrashAsync(file, {}, {})),
                  "gio not available; cannot move to trash");
    }
    AddTool("gio", "echo 'Error trashing file: Permission denied' >&2; exit 1");
    LinuxPlatformShell shell;
    EXPECT_EQ(Outcome(shell.DeleteToTrashAsync("   ", {}, {})),
              "Refusing to delete: path is empty.");
    EXPECT_EQ(Outcome(shell.DeleteToTrashAsync(file + "/", {}, {})),
              "'gio' exited with code 1: Error trashing file: Permission denied");
    EXPECT_EQ(Logged("gio"), "trash\n" + file + "\n");
}

// Just before gio gets the path, the item is checked as the permanent delete checks it: no link
// on the way, still the kind the scan saw. gio then looks the path up again itself; should it
// report success and leave the checked item where it was, something else went to the trash.
TEST_F(LinuxPlatformShellTest, ChecksTheTrashPathJustBeforeGio)
{
    const test::TempDir& scratch = m_tools.Scratch();
    scratch.WriteFile("outside/p/item/keep", "x");
    scratch.WriteFile("T/p/item/f", "x");
    scratch.WriteFile("T/file", "x");
    scratch.MakeSymlink("../outside/p", "T/plink");
    const std::string t = (scratch.Path() / "T").string();
    const std::string moved = (scratch.Path() / "moved").string();
    AddTool("gio", "/bin/mv \"$2\" '" + moved + "'");
    LinuxPlatformShell shell;
    using Kind = ScannedItem::ItemKind;

    EXPECT_EQ(Outcome(shell.DeleteToTrashAsync(t + "/plink/item", {Kind::Folder, {}, {}}, {})),
              "Refusing to delete: path '" + t + "/plink/item' passes through the symbolic link '" +
                  t + "/plink'.");
    EXPECT_EQ(Outcome(shell.DeleteToTrashAsync(t + "/file", {Kind::Folder, {}, {}}, {})),
              "Refusing to delete: path '" + t + "/file' is no longer a folder.");
    EXPECT_EQ(Outcome(shell.DeleteToTrashAsync(t + "/p", {Kind::File, {}, {}}, {})),
              "Refusing to delete: path '" + t + "/p' is now a folder.");
    EXPECT_EQ(Outcome(shell.DeleteToTrashAsync(t + "/gone", {Kind::File, {}, {}}, {})),
              std::nullopt);
    EXPECT_FALSE(fs::exists(Log("gio")));
    EXPECT_TRUE(fs::exists(scratch.Path() / "outside/p/item/keep"));

    EXPECT_EQ(Outcome(shell.DeleteToTrashAsync(t + "/p/item", {Kind::Folder, {}, {}}, {})),
              std::nullopt);
    EXPECT_TRUE(fs::exists(fs::path(moved) / "f"));
    EXPECT_FALSE(fs::exists(t + "/p/item"));

    // A scan root given through a link: gio gets the path the link led to, checked.
    scratch.WriteFile("T/real/item/f", "x");
    scratch.MakeSymlink("real", "T/scanned");
    struct stat real = {};
    ASSERT_EQ(::stat((t + "/real").c_str(), &real), 0);
    const ScannedItem viaLink{Kind::Folder, t + "/scanned",
                              DirectoryIdentity{static_cast<std::int64_t>(real.st_dev),
                                                static_cast<std::int64_t>(real.st_ino)}};
    EXPECT_EQ(Outcome(shell.DeleteToTrashAsync(t + "/scanned/item", viaLink, {})), std::nullopt);
    EXPECT_FALSE(fs::exists(t + "/real/item"));
    EXPECT_EQ(Logged("gio"), "trash\n" + t + "/p/item\ntrash\n" + t + "/real/item\n");

    AddTool("gio", "exit 0");
    EXPECT_EQ(Outcome(shell.DeleteToTrashAsync(t + "/file", {Kind::File, {}, {}}, {})),
              "'gio' reported success, but '" + t +
                  "/file' is still in place: a folder on its path was replaced while gio ran, "
                  "so something else may have gone to the trash.");
}

// gio looks the path up again after the check, so every folder on it must be one that no user
// but this one and root can rename entries of: else another user could send gio to any item this
// user may move. A folder's group counts only when it holds another user: a desktop account's
// folders are writable by its own group (umask 002). Checked as root and as such a user, each
// case in a child whose accounts and groups are the test's own. A stopped token ends each trash
// that passes the check just before gio would start.
TEST_F(LinuxPlatformShellTest, TrashesOnlyWhereNoOtherUserCanRenameFolders)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making folders of other users needs root";
    if (!test::ChildProcess::CanStartThreads)
        GTEST_SKIP() << "the trash runs on a thread, which this build cannot start in a child";
    AddTool("gio", "exit 0");
    LinuxPlatformShell shell;
    const test::TempDir& scratch = m_tools.Scratch();
    fs::permissions(scratch.Path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path shared = scratch.MakeDir("shared");
    const fs::path sub = scratch.MakeDir("shared/sub");
    const std::string item = scratch.WriteFile("shared/sub/item", "x").string();
    const std::string refusal =
        "Refusing to delete: path '" + item + "' lies in '" + shared.string() +
        "', where another user can rename folders, so gio could be sent to another item.";
    const std::string passed = "Failed to run 'gio': The operation was canceled.";
    std::stop_source stopped;
    stopped.request_stop();

    // desk: a desktop user with a group of its own; lodger has the group "lodging" as its primary
    // group, in which desk is listed too; "empty" holds nobody.
    constexpr uid_t Desk = 4242;
    constexpr uid_t OtherUser = 4243;
    const std::string passwd =
        scratch
            .WriteFile("passwd", "root:x:0:0::/root:/bin/sh\n"
                                 "desk:x:4242:4242::/nonexistent:/bin/sh\n"
                                 "other:x:4243:4243::/nonexistent:/bin/sh\n"
                                 "lodger:x:4246:4245::/nonexistent:/bin/sh\n")
            .string();
    const std::string groups = scratch
                                   .WriteFile("group", "root:x:0:\ndesk:x:4242:\nother:x:4243:\n"
                                                       "team:x:4244:desk,other\n"
                                                       "lodging:x:4245:desk\nempty:x:4247:\n")
                                   .string();
    enum class Owner
    {
        Me,
        Other,
        Root
    };
    enum class Group
    {
        Mine, // root's for root, desk's for desk
        Others,
        Team,
        Lodging,
        Empty
    };
    const struct
    {
        Owner sharedOwner;
        Group sharedGroup;
        mode_t sharedMode;
        Owner subOwner;
        bool refused;
    } cases[] = {
        {Owner::Me, Group::Mine, 0755, Owner::Me, false},
        {Owner::Root, Group::Mine, 0755, Owner::Me, false},
        {Owner::Other, Group::Mine, 0755, Owner::Me, true},
        {Owner::Me, Group::Mine, 0775, Owner::Me, false}, // a desktop user's folder, umask 002
        {Owner::Root, Group::Mine, 0775, Owner::Me, false},
        {Owner::Other, Group::Mine, 0775, Owner::Me, true},
        {Owner::Me, Group::Others, 0775, Owner::Me, true},
        {Owner::Me, Group::Team, 0775, Owner::Me, true},
        {Owner::Me, Group::Lodging, 0775, Owner::Me, true},
        {Owner::Me, Group::Empty, 0775, Owner::Me, true},
        {Owner::Me, Group::Team, 0755, Owner::Me, false},
        {Owner::Me, Group::Team, 01775, Owner::Me, false},
        {Owner::Me, Group::Team, 01775, Owner::Other, true},
        {Owner::Me, Group::Mine, 0757, Owner::Me, true},
        {Owner::Root, Group::Mine, 01777, Owner::Me, false}, // as /tmp
        {Owner::Me, Group::Mine, 01777, Owner::Other, true},
        {Owner::Other, Group::Mine, 01777, Owner::Me, true},
        {Owner::Other, Group::Mine, 0777, Owner::Me, true},
    };
    for (const bool asRoot : {true, false}) {
        const uid_t me = asRoot ? 0 : Desk;
        const auto uidOf = [&](Owner owner) {
            return owner == Owner::Me ? me : owner == Owner::Other ? OtherUser : 0;
        };
        const auto gidOf = [&](Group group) -> gid_t {
            switch (group) {
            case Group::Mine:
                return me;
            case Group::Others:
                return OtherUser;
            case Group::Team:
                return 4244;
            case Group::Lodging:
                return 4245;
            case Group::Empty:
                return 4247;
            }
            return 0;
        };
        for (const auto& c : cases) {
            ASSERT_EQ(::chown(shared.c_str(), uidOf(c.sharedOwner), gidOf(c.sharedGroup)), 0);
            ASSERT_EQ(::chmod(shared.c_str(), c.sharedMode), 0);
            ASSERT_EQ(::chown(sub.c_str(), uidOf(c.subOwner), gidOf(Group::Mine)), 0);
            const std::optional<std::string> outcome =
                test::ChildProcess::Run([&]() -> std::string {
                    if (!test::ChildProcess::UseAccountsPrivately(passwd, groups))
                        return "no accounts";
                    if (!asRoot && !test::ChildProcess::DropToUnprivilegedUser(me))
                        return "skip";
                    return Outcome(shell.DeleteToTrashAsync(item, {}, stopped.get_token()))
                        .value_or("trashed");
                });
            ASSERT_TRUE(outcome) << "the child crashed";
            if (*outcome == "no accounts")
                GTEST_SKIP() << "cannot give a child accounts of its own here (needs a private "
                                "mount namespace)";
            if (*outcome == "skip")
                GTEST_SKIP() << "could not drop root rights";
            EXPECT_EQ(*outcome, c.refused ? refusal : passed)
                << (asRoot ? "root: " : "desk: ") << static_cast<int>(c.sharedOwner) << " "
                << static_cast<int>(c.sharedGroup) << " " << std::oct << c.sharedMode << " "
                << static_cast<int>(c.subOwner);
        }
    }
}

// gio names the path twice, once as a percent-encoded URI: both are quoted as every message
// quotes a path, a control character in it written out.
TEST_F(LinuxPlatformShellTest, QuotesThePathInGiosReportLikeAnyPath)
{
    const std::string file = m_tools.Scratch().WriteFile("a b\tc").string();
    const fs::path report = m_tools.Scratch().Path() / "report";
    std::string uri = "file://";
    for (const char c : file)
        uri += c == ' ' ? std::string("%20") : c == '\t' ? std::string("%09") : std::string(1, c);
    std::ofstream(report) << "gio: " << uri << ": Error trashing file " << file
                          << ": Permission denied\n";
    AddTool("gio", "/bin/cat '" + report.string() + "' >&2; exit 1");
    const std::string quoted = PathText::ForMessage(file);
    ASSERT_NE(quoted, file);
    EXPECT_EQ(Outcome(LinuxPlatformShell().DeleteToTrashAsync(file, {}, {})),
              "'gio' exited with code 1: gio: " + quoted + ": Error trashing file " + quoted +
                  ": Permission denied");
}

TEST_F(LinuxPlatformShellTest, ShowsPropertiesThroughNautilusOnly)
{
    EXPECT_EQ(Outcome(LinuxPlatformShell().ShowPropertiesAsync("/tmp", {})),
              "nautilus not available; properties unsupported");
    AddTool("nautilus");
    EXPECT_EQ(Outcome(LinuxPlatformShell().ShowPropertiesAsync("/tmp", {})), std::nullopt);
    EXPECT_EQ(Logged("nautilus"), "--properties\n/tmp\n");
}

TEST_F(LinuxPlatformShellTest, CancellingFailsTheOperationButTheToolRunsOn)
{
    const fs::path release = m_tools.Scratch().Path() / "release";
    const fs::path done = m_tools.Scratch().Path() / "done";
    AddTool("xdg-open", "while [ ! -e '" + release.string() + "' ]; do /bin/sleep 0.01; done\n" +
                            "echo > '" + done.string() + "'");
    LinuxPlatformShell shell;
    std::stop_source stop;
    const auto result = shell.OpenFileAsync("/tmp", stop.get_token());
    stop.request_stop();
    ASSERT_TRUE(result.WaitFor(30s));
    try {
        result.Get();
        ADD_FAILURE() << "not cancelled";
    } catch (const PlatformShellException& e) {
        EXPECT_STREQ(e.what(), "Failed to run 'xdg-open': The operation was canceled.");
        EXPECT_THROW(std::rethrow_exception(e.Inner()), OperationCanceled);
    }
    std::ofstream(release).put('\n');
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!fs::exists(done) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(fs::exists(done)) << "the tool was stopped";
}

TEST_F(LinuxPlatformShellTest, DeletesPermanentlyOffTheCallersThread)
{
    LinuxPlatformShell shell;
    const fs::path outside = m_tools.Scratch().MakeDir("outside");
    m_tools.Scratch().WriteFile("outside/keep", "x");
    const fs::path tree = m_tools.Scratch().MakeDir("tree/sub");
    fs::create_directory_symlink(outside, tree / "link");

    EXPECT_EQ(Outcome(shell.DeletePermanentAsync("//", {}, {})),
              "Refusing to delete: path '//' resolves to a filesystem root.");
    EXPECT_EQ(Outcome(shell.DeletePermanentAsync(tree.parent_path().string() + "/./", {}, {})),
              std::nullopt);
    EXPECT_FALSE(fs::exists(tree.parent_path()));
    EXPECT_TRUE(fs::exists(outside / "keep"));

    // Root may remove anything, so the failure comes from a name longer than the system allows.
    const std::string tooLong = outside.string() + "/" + std::string(300, 'n');
    const auto failure = Outcome(shell.DeletePermanentAsync(tooLong, {}, {}));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->rfind("Failed to permanently delete '" + tooLong + "': ", 0), 0u)
        << *failure;

    const std::string orphan = (outside / "gone" / "item").string();
    EXPECT_EQ(Outcome(shell.DeletePermanentAsync(orphan, {}, {})),
              "Failed to permanently delete '" + orphan + "': Cannot open '" +
                  (outside / "gone").string() + "': No such file or directory");
}

// With l a link to b/c, the kernel reads "a/l/../victim" as b/victim while the lexical form is
// a/victim: neither delete may guess, and both victims survive.
TEST_F(LinuxPlatformShellTest, DeletesNothingThroughAParentComponent)
{
    AddTool("gio");
    LinuxPlatformShell shell;
    const test::TempDir& scratch = m_tools.Scratch();
    scratch.WriteFile("a/victim", "a");
    scratch.WriteFile("b/victim", "b");
    const fs::path c = scratch.MakeDir("b/c");
    fs::create_directory_symlink(c, scratch.Path() / "a" / "l");
    const std::string path = (scratch.Path() / "a/l/../victim").string();
    const std::string refusal = "Refusing to delete: path '" + path + "' has a '..' component.";

    EXPECT_EQ(Outcome(shell.DeletePermanentAsync(path, {}, {})), refusal);
    EXPECT_EQ(Outcome(shell.DeleteToTrashAsync(path, {}, {})), refusal);
    EXPECT_TRUE(fs::exists(scratch.Path() / "a/victim"));
    EXPECT_TRUE(fs::exists(scratch.Path() / "b/victim"));
    EXPECT_FALSE(fs::exists(Log("gio")));
}

// A path longer than the system takes (a deep tree's entry, say) is quoted shortened, so the
// error dialog stays readable, though the failure names the path twice.
TEST_F(LinuxPlatformShellTest, ShortensPathsOverTheSystemLimitInFailures)
{
    LinuxPlatformShell shell;
    std::string deep = m_tools.Scratch().Path().string();
    int fd = ::open(deep.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (deep.size() <= 5000 && fd >= 0) {
        const std::string name(200, 'd');
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0700), 0);
        const int next = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        deep += "/" + name;
    }
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string path = deep + "/gone/item";
    const auto failure = Outcome(shell.DeletePermanentAsync(path, {}, {}));
    EXPECT_EQ(failure, "Failed to permanently delete '" + PathText::ForMessage(path) +
                           "': Cannot open '" + PathText::ForMessage(deep + "/gone") +
                           "': No such file or directory");
    EXPECT_LT(failure.value_or("").size(), 1000u);
    // Gone by descriptors: no path of it is ever handed to the system whole.
    EXPECT_EQ(Outcome(shell.DeletePermanentAsync(
                  (m_tools.Scratch().Path() / std::string(200, 'd')).string(), {}, {})),
              std::nullopt);
}

// An item that is the top of a mount (a bind mount of a folder of the same file system here),
// or a folder with one anywhere below it, is refused by both deletes before anything is touched:
// the trash would carry the mounted file system along, and emptying it would walk into it. Runs
// in a child with a private mount namespace.
TEST_F(LinuxPlatformShellTest, RefusesToDeleteAMountPointOrAFolderWithOneInside)
{
    if (!test::ChildProcess::CanStartThreads)
        GTEST_SKIP() << "the deletes run on threads, which this build cannot start in a child";
    AddTool("gio");
    const test::TempDir& scratch = m_tools.Scratch();
    const fs::path source = scratch.MakeDir("source");
    scratch.WriteFile("source/one", "1");
    scratch.WriteFile("source/two", "2");
    const fs::path anchor = scratch.MakeDir("anchor");
    const fs::path item = scratch.MakeDir("T/v/bindtop");
    const std::string itemPath = item.string();
    const std::string outer = (scratch.Path() / "T").string();
    scratch.WriteFile("T/kept", "k");
    // Made here: its probes need the process watcher, which a forked child lacks.
    LinuxPlatformShell shell;
    const auto report = test::ChildProcess::Run([&]() -> std::string {
        if (!test::ChildProcess::MountTmpfsPrivately(anchor.string()) ||
            ::mount(source.c_str(), item.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return "skip";
        const ScannedItem folder{ScannedItem::ItemKind::Folder, {}, {}};
        return Outcome(shell.DeletePermanentAsync(itemPath, {}, {})).value_or("deleted") + "\n" +
               Outcome(shell.DeleteToTrashAsync(itemPath + "/", {}, {})).value_or("trashed") +
               "\n" + Outcome(shell.DeleteToTrashAsync(outer, folder, {})).value_or("trashed") +
               "\n" + Outcome(shell.DeletePermanentAsync(outer, folder, {})).value_or("deleted");
    });
    ASSERT_TRUE(report) << "the child crashed";
    if (*report == "skip")
        GTEST_SKIP() << "cannot mount in a private mount namespace here (needs CAP_SYS_ADMIN)";
    const std::string inside = "Refusing to delete: path '" + outer +
                               "' has another file system mounted inside, at '" + itemPath + "'.";
    EXPECT_EQ(*report, "Refusing to delete: path '" + itemPath + "' is a mount point.\n" +
                           "Refusing to delete: path '" + itemPath + "/' is a mount point.\n" +
                           inside + "\n" + inside);
    EXPECT_TRUE(fs::exists(source / "one") && fs::exists(source / "two"));
    EXPECT_TRUE(fs::exists(scratch.Path() / "T/kept"));
    EXPECT_FALSE(fs::exists(Log("gio")));
}

// T/p/item, the item to delete, and O/item outside, both full of files; T/plink, a link to O,
// is exchanged with T/p by a thread of its own while a delete runs.
class ShellParentSwap
{
public:
    static constexpr int Files = 50;

    explicit ShellParentSwap(const test::TempDir& scratch)
        : m_t(scratch.MakeDir("T/p").parent_path()), m_outside(scratch.MakeDir("O/item"))
    {
        fs::create_directory_symlink(m_outside.parent_path(), m_t / "plink");
        m_fd = ::open(m_t.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    ~ShellParentSwap() { ::close(m_fd); }
    ShellParentSwap(const ShellParentSwap&) = delete;
    ShellParentSwap& operator=(const ShellParentSwap&) = delete;

    bool Exchange() const { return ::renameat2(m_fd, "p", m_fd, "plink", RENAME_EXCHANGE) == 0; }
    bool CanExchange() const { return m_fd >= 0 && Exchange() && Exchange(); }

    std::string Item() const { return (m_t / "p" / "item").string(); }
    bool ItemExists() const { return fs::exists(m_t / "p" / "item"); }
    const fs::path& T() const { return m_t; }
    long OutsideFiles() const
    {
        std::error_code missing;
        return static_cast<long>(std::distance(fs::directory_iterator(m_outside, missing), {}));
    }

    // Puts T/p back in its place, and both items back with all their files.
    void Reset() const
    {
        PutBack();
        fs::remove_all(m_t / "p" / "item");
        Fill(m_t / "p" / "item");
        if (OutsideFiles() != Files)
            Fill(m_outside);
    }
    void PutBack() const
    {
        if (fs::is_symlink(m_t / "p"))
            Exchange();
    }

    struct Round
    {
        std::optional<std::string> outcome; // the delete's failure, if any
        bool landed = false;                // a swap was made while the delete ran
    };
    // Starts the delete once the swapper runs, and stops the swapper when the delete has ended.
    Round Race(const std::function<AsyncResult<void>()>& start) const
    {
        std::atomic<bool> stop{false};
        std::atomic<long> swaps{0};
        std::thread swapper([&] {
            while (!stop.load(std::memory_order_relaxed))
                if (Exchange())
                    swaps.fetch_add(1, std::memory_order_relaxed);
        });
        while (swaps.load(std::memory_order_relaxed) == 0)
            std::this_thread::yield();
        const long before = swaps.load(std::memory_order_relaxed);
        Round round;
        round.outcome = Outcome(start());
        round.landed = swaps.load(std::memory_order_relaxed) > before;
        stop.store(true, std::memory_order_relaxed);
        swapper.join();
        PutBack();
        return round;
    }

private:
    static void Fill(const fs::path& folder)
    {
        fs::create_directories(folder);
        for (int i = 0; i < Files; ++i)
            std::ofstream(folder / ("f" + std::to_string(i))) << i;
    }

    fs::path m_t;
    fs::path m_outside;
    int m_fd = -1;
};

// Another process swaps a folder on the item's path with a link to a folder outside, over and
// over, while the delete runs: whatever each round's delete answers, the folder outside keeps
// every file, and a delete that reports success removed the item itself. The swaps must land
// while deletes run, or the test shows nothing.
TEST_F(LinuxPlatformShellTest, NeverDeletesOutsideTheItemWhileAFolderOnItsPathIsSwapped)
{
    constexpr int Rounds = 300;
    const ShellParentSwap swap(m_tools.Scratch());
    if (!swap.CanExchange())
        GTEST_SKIP() << "this file system cannot exchange two names (renameat2)";

    LinuxPlatformShell shell;
    int deleted = 0;
    int landed = 0;
    for (int round = 0; round < Rounds; ++round) {
        swap.Reset();
        const ShellParentSwap::Round r = swap.Race([&] {
            return shell.DeletePermanentAsync(swap.Item(), {ScannedItem::ItemKind::Folder, {}, {}},
                                              {});
        });
        landed += r.landed ? 1 : 0;
        ASSERT_EQ(swap.OutsideFiles(), ShellParentSwap::Files)
            << "round " << round << ": " << r.outcome.value_or("deleted");
        if (!r.outcome) {
            ASSERT_FALSE(swap.ItemExists()) << "round " << round;
            ++deleted;
        }
    }
    EXPECT_GT(landed, 0) << "no swap landed while a delete ran";
    RecordProperty("deleted", deleted);
    RecordProperty("landed", landed);
}

// The same for the trash, where gio looks the path up again after the check: the folder outside
// keeps every file, or the trash reports that something else may have gone; a trash that reports
// success moved the item itself. First gio itself swaps the folder for the link, the moment the
// check cannot see; then another thread swaps while each trash runs.
TEST_F(LinuxPlatformShellTest, NeverTrashesOutsideTheItemUnreportedWhileAFolderOnItsPathIsSwapped)
{
    constexpr int Rounds = 100;
    const ShellParentSwap swap(m_tools.Scratch());
    if (!swap.CanExchange())
        GTEST_SKIP() << "this file system cannot exchange two names (renameat2)";
    const fs::path trash = m_tools.Scratch().MakeDir("trash");
    const std::string t = swap.T().string();
    const ScannedItem folder{ScannedItem::ItemKind::Folder, {}, {}};
    const std::string reported = "'gio' reported success, but '" + swap.Item() +
                                 "' is still in place: a folder on its path was replaced while "
                                 "gio ran, so something else may have gone to the trash.";

    AddTool("gio", "/bin/mv '" + t + "/p' '" + t + "/held' && /bin/mv '" + t + "/plink' '" + t +
                       "/p' && /bin/mv \"$2\" '" + trash.string() + "/swapped'");
    swap.Reset();
    EXPECT_EQ(Outcome(LinuxPlatformShell().DeleteToTrashAsync(swap.Item(), folder, {})), reported);
    EXPECT_TRUE(fs::exists(trash / "swapped" / "f0"));
    fs::rename(swap.T() / "p", swap.T() / "plink");
    fs::rename(swap.T() / "held", swap.T() / "p");

    AddTool("gio", "/bin/mv \"$2\" '" + trash.string() + "/'$$");
    LinuxPlatformShell shell;
    int trashed = 0;
    int landed = 0;
    for (int round = 0; round < Rounds; ++round) {
        swap.Reset();
        const ShellParentSwap::Round r =
            swap.Race([&] { return shell.DeleteToTrashAsync(swap.Item(), folder, {}); });
        landed += r.landed ? 1 : 0;
        if (!r.outcome) {
            ASSERT_EQ(swap.OutsideFiles(), ShellParentSwap::Files) << "round " << round;
            ASSERT_FALSE(swap.ItemExists()) << "round " << round;
            ++trashed;
        }
    }
    EXPECT_GT(landed, 0) << "no swap landed while a trash ran";
    RecordProperty("trashed", trashed);
    RecordProperty("landed", landed);
}

TEST_F(LinuxPlatformShellTest, NeverRelaunchesElevated)
{
    LinuxPlatformShell shell;
    EXPECT_FALSE(shell.RelaunchElevated(std::nullopt).Get());
    EXPECT_FALSE(shell.RelaunchElevated("/home").Get());
    EXPECT_NE(PlatformShellFactory::Create(), nullptr);
}

} // namespace
} // namespace harkel::core
