/*
 * Runs WindowsPlatformShell against a fake set of shell calls, so that deleting, opening, showing
 * properties and relaunching elevated are checked without touching a real desktop. A test builds a
 * Fixture, sets the result fields of the FakeShellApi it shares with the shell, calls an operation
 * and then reads what the fake recorded. FailureOf waits for the operation and turns a
 * PlatformShellException into its text, so an empty string stands for success. For deletes the
 * fake also hands out objects laid out like COM objects, whose function tables lead back to the
 * same records.
 */
#include "Core/Platform/Windows/WindowsPlatformShell.h"

#include "Core/Platform/PlatformShellException.h"
#include "Core/Platform/Windows/WindowsErrors.h"

#include <gtest/gtest.h>
#include <map>

namespace harkel::core {
namespace {

using namespace windows_sdk;

// Turning a null pointer into "(null)" lets a test tell an argument that was left out from one
// that was passed as an empty string.
std::u16string Copy(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string(u"(null)");
}

// The shell calls of a made-up desktop, with file-operation and shell-item objects that record
// the methods called through their tables.
class FakeShellApi : public IWindowsShellApi
{
public:
    // What one ShellExecuteExW call carried. The texts are copied because the caller's pointers
    // need to stay valid only during the call.
    struct Executed
    {
        std::uint32_t Size = 0;
        std::uint32_t Mask = 0;
        std::u16string Verb, File, Parameters;
        int Show = 0;
    };
    // A COM caller finds the function table through the first pointer of the object, so Table has
    // to stay the first member. Api leads the static table functions back to the fake, and IsItem
    // tells Release which of the two counters to raise.
    struct ComObject
    {
        void* const* Table;
        FakeShellApi* Api;
        bool IsItem;
    };

    // Results to give.
    HResult CreateResult = 0;
    HResult ParseResult = 0;
    HResult PerformResult = 0;
    bool ExecuteSucceeds = true;
    // An arbitrary non-null value that is only stored and compared, never followed. Null stands
    // for a start that yields no process handle.
    Handle ProcessGiven = reinterpret_cast<Handle>(0x77);
    std::uint32_t Error = 0;
    // The code StartProcess throws a WindowsError with; while it is empty, starting succeeds.
    std::optional<std::uint32_t> StartFailure;
    std::optional<std::string> Executable = "C:\\Program Files\\Harkel\\harkel.exe";

    // What was asked.
    std::vector<std::pair<std::u16string, std::u16string>> Started;
    std::vector<Executed> Executions;
    std::vector<Handle> Closed;
    int Creations = 0;
    Guid CreatedClass, CreatedInterface, ParsedInterface;
    std::uint32_t CreatedContext = 0;
    std::u16string ParsedPath;
    // Gets one entry per SetOperationFlags call, so comparing it with a one-element vector also
    // proves that the flags were set exactly once.
    std::vector<std::uint32_t> Flags;
    std::vector<void*> DeletedItems, DeleteSinks;
    int Performed = 0;
    int OperationReleases = 0;
    int ItemReleases = 0;

    // Runs the work at once on the calling thread, so an exception thrown by it goes straight back
    // to the caller.
    void RunInApartment(std::function<void()> work) const override { work(); }
    void StartProcess(const std::u16string& program,
                      const std::u16string& commandLine) const override
    {
        // The attempt is recorded before the failure is thrown, so Started holds failed starts
        // too.
        Self().Started.emplace_back(program, commandLine);
        if (StartFailure)
            throw WindowsError(*StartFailure, ErrorMessage(*StartFailure));
    }
    bool ShellExecuteExW(SHELLEXECUTEINFO& info) const override
    {
        // Recorded before the outcome is chosen, so a refused call can be inspected as well.
        Self().Executions.push_back({info.cbSize, info.fMask, Copy(info.lpVerb), Copy(info.lpFile),
                                     Copy(info.lpParameters), info.nShow});
        if (!ExecuteSucceeds)
            return false;
        // As with the real call, a process handle comes back only if the mask asked for one;
        // otherwise hProcess keeps what the caller put there.
        if (info.fMask & SeeMaskNoCloseProcess)
            info.hProcess = ProcessGiven;
        return true;
    }
    void CloseHandle(Handle handle) const override { Self().Closed.push_back(handle); }
    std::uint32_t LastError() const override { return Error; }
    std::string ErrorMessage(std::uint32_t code) const override
    {
        // Codes without an entry fall back to their decimal value. The parameter is unsigned, so a
        // failing HRESULT prints as a positive number: 0x80270000 gives "Error 2150039552".
        const std::map<std::uint32_t, std::string> texts = {
            {2, "The system cannot find the file specified."},
            {5, "Access is denied."},
            {0x80070002u, "The system cannot find the file specified."}};
        return texts.contains(code) ? texts.at(code) : "Error " + std::to_string(code);
    }
    HResult CoCreateInstance(const Guid& classId, void* outer, std::uint32_t context,
                             const Guid& interfaceId, void** object) const override
    {
        FakeShellApi& self = Self();
        // Counted before the result is known, so a count of 0 means that creation was not even
        // attempted.
        ++self.Creations;
        self.CreatedClass = classId;
        self.CreatedInterface = interfaceId;
        self.CreatedContext = context;
        EXPECT_EQ(outer, nullptr);
        *object = CreateResult == 0 ? &self.m_operation : nullptr;
        return CreateResult;
    }
    HResult SHCreateItemFromParsingName(const char16_t* path, void* bindContext,
                                        const Guid& interfaceId, void** item) const override
    {
        FakeShellApi& self = Self();
        // Kept even when parsing is set to fail, which lets a test see the exact path the shell
        // was given. Failing HRESULTs are negative, hence the test for ">= 0" below before the
        // item is handed out.
        self.ParsedPath = path;
        self.ParsedInterface = interfaceId;
        EXPECT_EQ(bindContext, nullptr);
        *item = ParseResult >= 0 ? &self.m_item : nullptr;
        return ParseResult;
    }
    std::optional<std::string> ExecutablePath() const override { return Executable; }
    std::string CurrentDirectory() const override { return "D:\\Work"; }

    // The address SHCreateItemFromParsingName gives out, for comparison with the pointers in
    // DeletedItems.
    void* Item() { return &m_item; }

private:
    // The overridden methods are const but have to record their calls. Casting const away is
    // allowed because the fixture creates the fake as a non-const object. Nothing is locked here,
    // so a test must wait for its operation before it reads the records.
    FakeShellApi& Self() const { return const_cast<FakeShellApi&>(*this); }

    // Works because the only objects handed out are m_operation and m_item, both of type
    // ComObject.
    static FakeShellApi& Of(void* object) { return *static_cast<ComObject*>(object)->Api; }
    // Only counts. The objects are members of the fake and live as long as it does, so releasing
    // one frees nothing and an extra release shows up as a wrong count instead of a crash.
    static std::uint32_t HARKEL_COM_CALL Release(void* object)
    {
        auto* com = static_cast<ComObject*>(object);
        ++(com->IsItem ? com->Api->ItemReleases : com->Api->OperationReleases);
        return 0;
    }
    static HResult HARKEL_COM_CALL SetOperationFlags(void* object, std::uint32_t flags)
    {
        Of(object).Flags.push_back(flags);
        return 0;
    }
    static HResult HARKEL_COM_CALL DeleteItem(void* object, void* item, void* sink)
    {
        // Item and sink are stored by the same call, so equal positions in the two vectors belong
        // together.
        Of(object).DeletedItems.push_back(item);
        Of(object).DeleteSinks.push_back(sink);
        return 0;
    }
    static HResult HARKEL_COM_CALL PerformOperations(void* object)
    {
        ++Of(object).Performed;
        return Of(object).PerformResult;
    }
    // Brings functions of different signatures to the one pointer type of the table. The caller
    // has to cast each slot back to the exact signature and calling convention, so a function here
    // must match the slot it is put in.
    template <typename F> static void* Slot(F function)
    {
        return reinterpret_cast<void*>(function);
    }

    // Slots not listed stay empty: calling one would crash the test.
    void* m_operationTable[23] = {nullptr,
                                  nullptr,
                                  Slot(&Release),
                                  nullptr,
                                  nullptr,
                                  Slot(&SetOperationFlags),
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  Slot(&DeleteItem),
                                  nullptr,
                                  nullptr,
                                  Slot(&PerformOperations),
                                  nullptr};
    // COM tables begin with QueryInterface, AddRef and Release, which puts Release at index 2 in
    // both tables. In the operation's table the flags are at index 5, the delete at 18 and the
    // start of the work at 21; moving an entry would make the shell call the wrong function.
    void* m_itemTable[3] = {nullptr, nullptr, Slot(&Release)};
    // Both objects point back into this very fake, so a copy of it would go on reporting to the
    // original. The fixture therefore shares one instance through a shared_ptr.
    ComObject m_operation{m_operationTable, this, false};
    ComObject m_item{m_itemTable, this, true};
};

// Members are initialized in the order of their declaration, so Api has to come before Shell,
// which is built from it. As both refer to the same fake, a test can change its results between
// two calls.
struct Fixture
{
    std::shared_ptr<FakeShellApi> Api = std::make_shared<FakeShellApi>();
    WindowsPlatformShell Shell{Api};
};

// The message of the failure the operation completed with; empty when it succeeded.
template <typename T> std::string FailureOf(const AsyncResult<T>& result)
{
    result.Wait();
    // Exceptions of other types are not caught, so they fail the test instead of passing for a
    // message.
    try {
        result.Get();
    } catch (const PlatformShellException& e) {
        return e.what();
    }
    return {};
}

TEST(WindowsPlatformShellTest, OffersEverythingAndKnowsTheShellIdentifiers)
{
    Fixture f;
    EXPECT_TRUE(f.Shell.SupportsTrash());
    EXPECT_TRUE(f.Shell.SupportsNativeProperties());
    EXPECT_TRUE(f.Shell.SupportsElevation());

    const Guid& fileOperation = WindowsPlatformShell::FileOperationClassId();
    // Compared field by field with literals, so that a mistyped digit in the identifier is caught
    // here and not only when a real object is asked for.
    EXPECT_EQ(fileOperation.Data1, 0x3AD05575u);
    EXPECT_EQ(fileOperation.Data2, 0x8857u);
    EXPECT_EQ(fileOperation.Data3, 0x4850u);
    const std::uint8_t tail[8] = {0x92, 0x77, 0x11, 0xB8, 0x5B, 0xDB, 0x8E, 0x09};
    EXPECT_TRUE(std::equal(tail, tail + 8, fileOperation.Data4));
    EXPECT_EQ(WindowsPlatformShell::FileOperationInterfaceId().Data1, 0x947aab5fu);
    EXPECT_EQ(WindowsPlatformShell::ShellItemInterfaceId().Data1, 0x43826d1eu);
    // The first text is one hexadecimal digit short, the second has a '+' where the last hyphen
    // belongs; both must yield no value.
    EXPECT_EQ(Guid::Parse("43826d1e-e718-42ee-bc55-a1e261c37bf"), std::nullopt);
    EXPECT_EQ(Guid::Parse("43826d1e-e718-42ee-bc55+a1e261c37bfe"), std::nullopt);
}

TEST(WindowsPlatformShellTest, DeletesThroughTheFileOperationObject)
{
    const struct
    {
        bool Recycle;
        // The two flag sets differ only in the bit 0x80000, which is set when the item is to go to
        // the recycle bin: 0x80614 against 0x614.
        std::uint32_t Flags;
    } cases[] = {{true, 0x80614}, {false, 0x614}};
    for (const auto& c : cases) {
        // A new fixture for each case starts the counters at zero, so the exact counts below hold
        // for one delete.
        Fixture f;
        const std::string path = "C:\\Users\\Ann\\Big file.iso";
        const AsyncResult<void> done = c.Recycle ? f.Shell.DeleteToTrashAsync(path, {}, {})
                                                 : f.Shell.DeletePermanentAsync(path, {}, {});
        EXPECT_EQ(FailureOf(done), "");
        EXPECT_EQ(f.Api->Creations, 1);
        EXPECT_EQ(f.Api->CreatedClass, WindowsPlatformShell::FileOperationClassId());
        EXPECT_EQ(f.Api->CreatedInterface, WindowsPlatformShell::FileOperationInterfaceId());
        EXPECT_EQ(f.Api->CreatedContext, 1u);
        EXPECT_EQ(f.Api->Flags, std::vector<std::uint32_t>{c.Flags});
        EXPECT_EQ(f.Api->ParsedPath, u"C:\\Users\\Ann\\Big file.iso");
        EXPECT_EQ(f.Api->ParsedInterface, WindowsPlatformShell::ShellItemInterfaceId());
        EXPECT_EQ(f.Api->DeletedItems, std::vector<void*>{f.Api->Item()});
        EXPECT_EQ(f.Api->DeleteSinks, std::vector<void*>{nullptr});
        EXPECT_EQ(f.Api->Performed, 1);
        // Exactly one release for each object: 0 would mean a leak, 2 a use after the object is
        // gone.
        EXPECT_EQ(f.Api->OperationReleases, 1);
        EXPECT_EQ(f.Api->ItemReleases, 1);
    }
}

TEST(WindowsPlatformShellTest, RefusesRootsBeforeAnyShellObjectIsMade)
{
    // The check for a root comes out ahead of the one for '..': "C:/Windows/.." resolves to the
    // drive's root and is reported as such, while "C:\a\..\b" resolves to an ordinary folder and
    // is still refused for its '..' component. The messages quote the path as it was given, not as
    // it was resolved.
    const struct
    {
        std::string Path;
        std::string Message;
    } cases[] = {
        {"C:\\", "Refusing to delete: path 'C:\\' resolves to a filesystem root."},
        {"c:", "Refusing to delete: path 'c:' resolves to a filesystem root."},
        {"C:/Windows/..",
         "Refusing to delete: path 'C:/Windows/..' resolves to a filesystem root."},
        {"\\", "Refusing to delete: path '\\' resolves to a filesystem root."},
        {"\\\\server\\share\\", "Refusing to delete: path '\\\\server\\share\\' resolves to a "
                                "filesystem root."},
        {"\\\\?\\D:\\", "Refusing to delete: path '\\\\?\\D:\\' resolves to a filesystem root."},
        {"C:\\a\\..\\b", "Refusing to delete: path 'C:\\a\\..\\b' has a '..' component."},
        {"   ", "Refusing to delete: path is empty."},
    };
    for (const auto& c : cases) {
        Fixture f;
        // The refusal has to arrive through the result. If the call itself threw, the exception
        // would bypass FailureOf and fail the test.
        EXPECT_EQ(FailureOf(f.Shell.DeleteToTrashAsync(c.Path, {}, {})), c.Message);
        EXPECT_EQ(FailureOf(f.Shell.DeletePermanentAsync(c.Path, {}, {})), c.Message);
        EXPECT_EQ(f.Api->Creations, 0) << c.Path;
    }
}

TEST(WindowsPlatformShellTest, DeleteFailuresNameTheItemAndTheReason)
{
    {
        Fixture f;
        f.Api->CreateResult = static_cast<HResult>(0x80040154);
        const AsyncResult<void> done = f.Shell.DeleteToTrashAsync("C:\\x", {}, {});
        // When no operation object can be made, the message has a fixed ending without system text
        // or code; the code is kept in the inner exception.
        EXPECT_EQ(FailureOf(done), "Failed to move 'C:\\x' to recycle bin: CoCreateInstance "
                                   "failed for IFileOperation");
        // FailureOf gives only the text, so the result is asked a second time to reach the
        // ComError inside the exception.
        try {
            done.Get();
        } catch (const PlatformShellException& e) {
            try {
                std::rethrow_exception(e.Inner());
            } catch (const ComError& inner) {
                EXPECT_EQ(inner.Code(), static_cast<HResult>(0x80040154));
            }
        }
    }
    {
        Fixture f; // the shell cannot parse the path
        f.Api->ParseResult = static_cast<HResult>(0x80070002);
        EXPECT_EQ(FailureOf(f.Shell.DeleteToTrashAsync("relative\\gone", {}, {})),
                  "Failed to move 'relative\\gone' to recycle bin: The system cannot find the "
                  "file specified. (0x80070002)");
        EXPECT_EQ(f.Api->ParsedPath, u"D:\\Work\\relative\\gone"); // made absolute
        EXPECT_EQ(f.Api->Performed, 0);
        // The operation object was made before the path was parsed, so it has to be released on
        // this early way out too.
        EXPECT_EQ(f.Api->OperationReleases, 1);
    }
    {
        Fixture f;
        // The fake has no text for this code, so the message shows the fallback followed by the
        // code in hexadecimal.
        f.Api->PerformResult = static_cast<HResult>(0x80270000);
        EXPECT_EQ(FailureOf(f.Shell.DeletePermanentAsync("D:\\old", {}, {})),
                  "Failed to permanently delete 'D:\\old': Error 2150039552 (0x80270000)");
        // A failure while the work is performed must still release both objects.
        EXPECT_EQ(f.Api->OperationReleases, 1);
        EXPECT_EQ(f.Api->ItemReleases, 1);
    }
}

TEST(WindowsPlatformShellTest, OpensFoldersInExplorerAndFilesThroughTheShell)
{
    Fixture f;
    EXPECT_EQ(FailureOf(f.Shell.OpenFolderAsync("C:\\My Files\\a.txt", {})), "");
    ASSERT_EQ(f.Api->Started.size(), 1u);
    EXPECT_EQ(f.Api->Started[0].first, u"explorer.exe");
    // The command line repeats the program name because a Windows program takes the first word as
    // its own name. The quotes enclose only the path, after "/select,", so the space in it does
    // not split the argument.
    EXPECT_EQ(f.Api->Started[0].second, u"explorer.exe /select,\"C:\\My Files\\a.txt\"");

    EXPECT_EQ(FailureOf(f.Shell.OpenFileAsync("C:\\My Files\\a.txt", {})), "");
    ASSERT_EQ(f.Api->Executions.size(), 1u);
    EXPECT_EQ(f.Api->Executions[0].File, u"C:\\My Files\\a.txt");
    // No verb is passed, which leaves the choice of the default action to the shell.
    EXPECT_EQ(f.Api->Executions[0].Verb, u"(null)");
    EXPECT_EQ(f.Api->Closed, std::vector<Handle>{f.Api->ProcessGiven}); // released at once

    // The fixture is reused, so its records go on growing from here; only the messages are checked
    // below.
    f.Api->StartFailure = 5;
    EXPECT_EQ(FailureOf(f.Shell.OpenFolderAsync("C:\\secret", {})),
              "Failed to open 'C:\\secret' in Explorer: Access is denied.");
    f.Api->ExecuteSucceeds = false;
    f.Api->Error = 2;
    EXPECT_EQ(FailureOf(f.Shell.OpenFileAsync("C:\\gone.txt", {})),
              "Failed to open 'C:\\gone.txt': The system cannot find the file specified.");
}

TEST(WindowsPlatformShellTest, ShowsPropertiesThroughTheItemsVerb)
{
    Fixture f;
    EXPECT_EQ(FailureOf(f.Shell.ShowPropertiesAsync("C:\\data", {})), "");
    ASSERT_EQ(f.Api->Executions.size(), 1u);
    const auto& executed = f.Api->Executions[0];
    // The real call relies on this field to recognize the structure, so it must hold the full
    // size.
    EXPECT_EQ(executed.Size, sizeof(SHELLEXECUTEINFO));
    EXPECT_EQ(executed.Mask, 12u);
    EXPECT_EQ(executed.Verb, u"properties");
    EXPECT_EQ(executed.File, u"C:\\data");
    EXPECT_EQ(executed.Parameters, u"(null)");
    EXPECT_EQ(executed.Show, 5);

    f.Api->ExecuteSucceeds = false;
    f.Api->Error = 2;
    // This message carries only the error number, not the system's text that a failed
    // OpenFileAsync shows for the same code.
    EXPECT_EQ(FailureOf(f.Shell.ShowPropertiesAsync("C:\\missing.txt", {})),
              "Failed to open properties for 'C:\\missing.txt' (Win32 error 2)");
}

TEST(WindowsPlatformShellTest, RelaunchesElevatedWithTheRootAsItsOneArgument)
{
    {
        Fixture f;
        EXPECT_TRUE(f.Shell.RelaunchElevated("C:\\My Data\\").Get());
        ASSERT_EQ(f.Api->Executions.size(), 1u);
        EXPECT_EQ(f.Api->Executions[0].Verb, u"runas");
        EXPECT_EQ(f.Api->Executions[0].File, u"C:\\Program Files\\Harkel\\harkel.exe");
        // The space forces quotes, and the backslash at the end is doubled so that it does not
        // escape the closing quote.
        EXPECT_EQ(f.Api->Executions[0].Parameters, u"\"C:\\My Data\\\\\"");
        EXPECT_EQ(f.Api->Closed, std::vector<Handle>{f.Api->ProcessGiven});
    }
    {
        Fixture f;
        EXPECT_TRUE(f.Shell.RelaunchElevated(std::nullopt).Get());
        // Without a root no parameters are passed at all, rather than an empty quoted argument.
        EXPECT_EQ(f.Api->Executions[0].Parameters, u"(null)");
    }
    {
        Fixture f; // the user declined the prompt
        f.Api->ExecuteSucceeds = false;
        f.Api->Error = 1223;
        // Declining is an ordinary answer of false; were it reported as a failure, Get would
        // throw.
        EXPECT_FALSE(f.Shell.RelaunchElevated("C:\\").Get());
    }
    {
        Fixture f; // started, but no process to show for it
        f.Api->ProcessGiven = nullptr;
        EXPECT_FALSE(f.Shell.RelaunchElevated("C:\\").Get());
    }
    {
        Fixture f;
        f.Api->Executable = std::nullopt;
        EXPECT_FALSE(f.Shell.RelaunchElevated("C:\\").Get());
        // Without the path of the executable there is nothing to start, so the shell is not
        // called.
        EXPECT_TRUE(f.Api->Executions.empty());
    }
}

TEST(WindowsPlatformShellTest, QuotesArgumentsAsProgramsReadThem)
{
    // Quotes are added only for an empty argument, white space or a quote inside; "C:\" stays bare
    // because backslashes alone need none. Backslashes are doubled only in front of a quote: a\"b
    // has one before its quote, which becomes two, plus one more to escape the quote itself.
    const struct
    {
        std::string In;
        std::string Out;
    } cases[] = {
        {"", R"("")"},
        {"plain", "plain"},
        {R"(C:\a b\)", R"("C:\a b\\")"},
        {R"(C:\)", R"(C:\)"},
        {"tab\there", "\"tab\there\""},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(a\"b)", R"("a\\\"b")"},
        {R"(\\server\share)", R"(\\server\share)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowsPlatformShell::QuoteArgument(c.In), c.Out) << c.In;
}

} // namespace
} // namespace harkel::core
