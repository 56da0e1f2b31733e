/*
 * Performs desktop actions on files through the Windows shell: opening, showing properties,
 * deleting and restarting with elevated rights. Each action captures what it needs by value and
 * passes it to Run, which executes it through RunInApartment and delivers the value or exception
 * in an AsyncResult. Deletions are checked on the calling thread first and then carried out by a
 * COM file operation, whose methods are called by table slot. Apart from the elevated restart, the
 * queued actions run inside Described, which puts the failed action in front of the error text.
 */
#include "Core/Platform/Windows/WindowsPlatformShell.h"

#include "Core/Platform/PathSafety.h"
#include "Core/Platform/PathText.h"
#include "Core/Platform/PlatformShellException.h"
#include "Core/Platform/Windows/WindowsErrors.h"
#include "Core/Platform/Windows/WindowsText.h"

#include <cstdio>
#include <type_traits>

namespace harkel::core {
namespace {

using namespace windows_sdk;

// Calls a method of a COM object by its slot in the object's method table.
template <typename Result, typename... Args> Result CallSlot(void* object, int slot, Args... args)
{
    using Method = Result(HARKEL_COM_CALL*)(void*, Args...);
    // A COM object begins with a pointer to its method table, and each method takes the object
    // itself as first argument. The compiler cannot check the call, so the result and argument
    // types must match the slot exactly.
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Method>(table[slot])(object, args...);
}

// Null is accepted, so cleanup can run before an object was created. Every COM interface starts
// with the same three methods, so the slot number taken from IFileOperation also fits the shell
// item.
void ReleaseObject(void* object)
{
    if (object)
        CallSlot<std::uint32_t>(object, WindowsPlatformShell::IFileOperation::Release);
}

std::string Hex(HResult code)
{
    char text[16];
    // A negative code prints as its unsigned bits: access denied gives 0x80070005, ten characters
    // and a NUL, which fits the buffer.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

ComError ComFailure(const IWindowsShellApi& api, HResult code)
{
    return ComError(code,
                    api.ErrorMessage(static_cast<std::uint32_t>(code)) + " (" + Hex(code) + ")");
}

void Check(const IWindowsShellApi& api, HResult code)
{
    // Failing COM codes are negative. Zero and positive codes are successes, so 1 (S_FALSE)
    // passes.
    if (code < 0)
        throw ComFailure(api, code);
}

WindowsError LastWindowsError(const IWindowsShellApi& api)
{
    // Fetched before the message lookup, which might change the last error.
    const std::uint32_t code = api.LastError();
    return WindowsError(code, api.ErrorMessage(code));
}

// Runs work, turning any failure but a PlatformShellException into one that says what failed.
template <typename Work> void Described(const std::string& failure, Work&& work)
{
    try {
        work();
    } catch (const PlatformShellException&) {
        // Must come before the general handler, or a message that already names the action would
        // get the prefix twice.
        throw;
    } catch (const std::exception& e) {
        // The original exception travels along as the cause, so its type and code are not lost.
        throw PlatformShellException(failure + e.what(), std::current_exception());
    }
}

std::string Quoted(const std::string& path)
{
    return "'" + PathText::ForMessage(path) + "'";
}

} // namespace

WindowsPlatformShell::WindowsPlatformShell(std::shared_ptr<const IWindowsShellApi> api)
    : m_api(std::move(api))
{}

// The three ids are parsed on first use and then kept, so the returned references stay valid.
const Guid& WindowsPlatformShell::FileOperationClassId()
{
    static const Guid id = Guid::Parse("3AD05575-8857-4850-9277-11B85BDB8E09").value();
    return id;
}

const Guid& WindowsPlatformShell::FileOperationInterfaceId()
{
    static const Guid id = Guid::Parse("947aab5f-0a5c-4c13-b4d6-4bf7836fc9f8").value();
    return id;
}

const Guid& WindowsPlatformShell::ShellItemInterfaceId()
{
    static const Guid id = Guid::Parse("43826d1e-e718-42ee-bc55-a1e261c37bfe").value();
    return id;
}

std::uint32_t WindowsPlatformShell::OperationFlags(bool recycle)
{
    // These flags suppress progress, confirmation and error windows, so problems must be learned
    // from result codes. Recycling and permanent deletion differ only in the flag added below.
    const std::uint32_t flags = FofSilent | FofNoConfirmation | FofNoConfirmMkdir | FofNoErrorUi;
    return recycle ? flags | FofxRecycleOnDelete : flags;
}

// Quotes an argument so that the usual Windows command line parsing gives it back unchanged.
std::string WindowsPlatformShell::QuoteArgument(const std::string& argument)
{
    // An empty argument needs quotes too, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        // Backslashes are held back until the next character shows how to write them. One
        // backslash before a quote becomes 1 * 2 + 1 = 3 backslashes and the quote; one before a
        // letter stays single.
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only before a quote.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

// Failures do not leave this method through the work or its start; they are stored in the result,
// where the caller meets them.
template <typename T> AsyncResult<T> WindowsPlatformShell::Run(std::function<T()> work) const
{
    AsyncResultSource<T> source;
    AsyncResult<T> result = source.Result();
    try {
        // The callback holds its own copy of the source, which settles the same result that is
        // returned below.
        m_api->RunInApartment([source, work = std::move(work)]() mutable {
            try {
                // A void action has no value to pass on, so it is run first and then reported as
                // complete.
                if constexpr (std::is_void_v<T>) {
                    work();
                    source.SetValue();
                } else {
                    source.SetValue(work());
                }
            } catch (...) {
                source.SetException(std::current_exception());
            }
        });
    } catch (...) {
        // Reached when the work could not be handed over, so the caller is not left waiting for a
        // result that never settles.
        source.SetException(std::current_exception());
    }
    return result;
}

AsyncResult<void> WindowsPlatformShell::OpenFolderAsync(const std::string& path, std::stop_token)
{
    // Capturing the API pointer by value keeps it alive even if this shell object is destroyed
    // before the work runs.
    return Run<void>([api = m_api, path] {
        Described("Failed to open " + Quoted(path) + " in Explorer: ", [&] {
            // The path is quoted after the comma, as in explorer.exe /select,"C:\My Files\a.txt",
            // which selects the item in its folder.
            api->StartProcess(u"explorer.exe",
                              WindowsText::ToUtf16("explorer.exe /select,\"" + path + "\""));
        });
    });
}

AsyncResult<void> WindowsPlatformShell::OpenFileAsync(const std::string& path, std::stop_token)
{
    return Run<void>([api = m_api, path] {
        Described("Failed to open " + Quoted(path) + ": ", [&] {
            // The structure stores only a pointer to this text, so the string must live until the
            // call returns.
            const std::u16string file = WindowsText::ToUtf16(path);
            SHELLEXECUTEINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SeeMaskNoCloseProcess;
            info.lpFile = file.c_str();
            info.nShow = SwShowNormal;
            if (!api->ShellExecuteExW(info))
                throw LastWindowsError(*api);
            // A successful start may give no process, for instance when a running program takes
            // over the file. A handle that is returned belongs to this code and must be closed.
            if (info.hProcess)
                api->CloseHandle(info.hProcess);
        });
    });
}

AsyncResult<void> WindowsPlatformShell::DeleteToTrashAsync(const std::string& path,
                                                           const ScannedItem&, std::stop_token)
{
    return Delete(path, true, "Failed to move " + Quoted(path) + " to recycle bin: ");
}

AsyncResult<void> WindowsPlatformShell::DeletePermanentAsync(const std::string& path,
                                                             const ScannedItem&, std::stop_token)
{
    return Delete(path, false, "Failed to permanently delete " + Quoted(path) + ": ");
}

AsyncResult<void> WindowsPlatformShell::Delete(const std::string& path, bool recycle,
                                               const std::string& failure)
{
    std::string checked;
    try {
        // Runs before anything is queued. A refusal comes back as an already failed result with
        // its own message, without the failure prefix.
        checked = PathSafety::EnsureSafeToDeleteOnWindows(path, m_api->CurrentDirectory());
    } catch (...) {
        AsyncResultSource<void> refused;
        refused.SetException(std::current_exception());
        return refused.Result();
    }
    // The work receives the path returned by the check, not the one originally passed in.
    return Run<void>([api = m_api, checked, recycle, failure] {
        Described(failure, [&] { DeleteViaFileOperation(*api, checked, recycle); });
    });
}

// Follows the order the COM operation needs: set the flags, create a shell item for the path,
// queue its deletion, then perform it.
void WindowsPlatformShell::DeleteViaFileOperation(const IWindowsShellApi& api,
                                                  const std::string& path, bool recycle)
{
    void* operation = nullptr;
    const HResult created =
        api.CoCreateInstance(FileOperationClassId(), nullptr, ClsctxInprocServer,
                             FileOperationInterfaceId(), &operation);
    // Success without an object counts as failure too, since the calls below would go through a
    // null pointer.
    if (created != 0 || !operation)
        throw ComError(created, "CoCreateInstance failed for IFileOperation");
    // Stays null until the item is created, so the handler below can release it whichever step
    // failed.
    void* item = nullptr;
    try {
        Check(api, CallSlot<HResult>(operation, IFileOperation::SetOperationFlags,
                                     OperationFlags(recycle)));
        const std::u16string wide = WindowsText::ToUtf16(path);
        Check(api, api.SHCreateItemFromParsingName(wide.c_str(), nullptr, ShellItemInterfaceId(),
                                                   &item));
        // This only queues the deletion. The cast gives the unused progress sink a real pointer
        // type, because a bare nullptr would deduce a different argument type for the slot call.
        Check(api, CallSlot<HResult>(operation, IFileOperation::DeleteItem, item,
                                     static_cast<void*>(nullptr)));
        // Nothing is deleted before this call.
        Check(api, CallSlot<HResult>(operation, IFileOperation::PerformOperations));
    } catch (...) {
        ReleaseObject(item);
        ReleaseObject(operation);
        throw;
    }
    ReleaseObject(item);
    ReleaseObject(operation);
}

AsyncResult<void> WindowsPlatformShell::ShowPropertiesAsync(const std::string& path,
                                                            std::stop_token)
{
    return Run<void>([api = m_api, path] {
        Described("Failed to open properties for " + Quoted(path) + ": ", [&] {
            const std::u16string file = WindowsText::ToUtf16(path);
            SHELLEXECUTEINFO info{};
            info.cbSize = sizeof info;
            // Lets the shell find the verb among the item's context menu handlers, where
            // "properties" is provided.
            info.fMask = SeeMaskInvokeIdList;
            info.lpVerb = u"properties";
            info.lpFile = file.c_str();
            info.nShow = SwShow;
            if (!api->ShellExecuteExW(info))
                throw PlatformShellException("Failed to open properties for " + Quoted(path) +
                                             " (Win32 error " + std::to_string(api->LastError()) +
                                             ")");
        });
    });
}

// True means that a new process was started; this one keeps running, and ending it is left to the
// caller.
AsyncResult<bool> WindowsPlatformShell::RelaunchElevated(std::optional<std::string> argument)
{
    return Run<bool>([api = m_api, argument]() -> bool {
        const std::optional<std::string> program = api->ExecutablePath();
        if (!program)
            return false;
        const std::u16string file = WindowsText::ToUtf16(*program);
        const std::u16string parameters =
            argument ? WindowsText::ToUtf16(QuoteArgument(*argument)) : std::u16string();
        SHELLEXECUTEINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SeeMaskNoCloseProcess;
        // This verb asks Windows to start the program with elevated rights.
        info.lpVerb = u"runas";
        info.lpFile = file.c_str();
        // No argument gives null, while an empty one still arrives as a quoted empty string.
        info.lpParameters = argument ? parameters.c_str() : nullptr;
        info.nShow = SwShowNormal;
        // A start the system refuses, the declined elevation prompt among them, is no failure.
        if (!api->ShellExecuteExW(info) || !info.hProcess)
            return false;
        // Gives up only the handle; the new process runs on.
        api->CloseHandle(info.hProcess);
        return true;
    });
}

} // namespace harkel::core
