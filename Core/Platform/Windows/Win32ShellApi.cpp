// The shell, COM and process calls of Windows behind IWindowsShellApi.
#include "Core/Platform/Windows/SystemText.h"
#include "Core/Platform/Windows/WindowsErrors.h"
#include "Core/Platform/Windows/WindowsShellApi.h"

#include <cstddef>
#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <thread>
#include <vector>
#include <windows.h>

namespace harkel::core {
namespace {

using namespace windows_sdk;

// These checks back the reinterpret_casts below: the project's own structures are handed to
// Windows as the SDK's, so size, field offsets and flag values must agree or the build stops.
static_assert(sizeof(windows_sdk::SHELLEXECUTEINFO) == sizeof(::SHELLEXECUTEINFOW));
static_assert(offsetof(windows_sdk::SHELLEXECUTEINFO, nShow) ==
              offsetof(::SHELLEXECUTEINFOW, nShow));
static_assert(offsetof(windows_sdk::SHELLEXECUTEINFO, hProcess) ==
              offsetof(::SHELLEXECUTEINFOW, hProcess));
static_assert(SeeMaskNoCloseProcess == SEE_MASK_NOCLOSEPROCESS &&
              SeeMaskInvokeIdList == SEE_MASK_INVOKEIDLIST);
static_assert(sizeof(Guid) == sizeof(GUID));
static_assert(FofSilent == FOF_SILENT && FofNoConfirmation == FOF_NOCONFIRMATION &&
              FofNoConfirmMkdir == FOF_NOCONFIRMMKDIR && FofNoErrorUi == FOF_NOERRORUI &&
              FofxRecycleOnDelete == FOFX_RECYCLEONDELETE);

// Reinterprets in place, so the result is valid only as long as the Guid passed in.
const GUID& AsGuid(const Guid& guid)
{
    return *reinterpret_cast<const GUID*>(&guid);
}

// Forwards each call to Windows, converting strings and structures on the way. It has no fields,
// so one instance can serve all callers.
class Win32ShellApi final : public IWindowsShellApi
{
public:
    // Runs the work on a new detached thread with its own single-threaded COM apartment and
    // returns without waiting. Whatever the work refers to must therefore outlive this call, and
    // it must not throw, since an exception leaving a thread ends the process.
    void RunInApartment(std::function<void()> work) const override
    {
        std::thread([work = std::move(work)] {
            const HRESULT initialized =
                ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
            // The work runs even if COM could not be initialized; CoUninitialize is called only to
            // balance a successful start.
            work();
            if (SUCCEEDED(initialized))
                ::CoUninitialize();
        }).detach();
    }

    void StartProcess(const std::u16string& program,
                      const std::u16string& commandLine) const override
    {
        std::wstring application(program.begin(), program.end());
        // A bare name is placed in the Windows folder: with Windows in C:\Windows, "explorer.exe"
        // becomes "C:\Windows\explorer.exe". A name holding a slash or backslash is used as given.
        if (application.find_first_of(L"\\/") == std::wstring::npos) {
            // Never from the current folder or the search path.
            wchar_t folder[MAX_PATH + 1] = {};
            const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH + 1);
            if (length == 0 || length > MAX_PATH)
                ThrowLastError();
            application = std::wstring(folder, length) + L"\\" + application;
        }
        // A mutable copy, because CreateProcessW may write into the command line.
        std::wstring line(commandLine.begin(), commandLine.end());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &process))
            ThrowLastError();
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }

    bool ShellExecuteExW(windows_sdk::SHELLEXECUTEINFO& info) const override
    {
        // The cast passes the caller's own structure, so fields that Windows fills in, such as
        // hProcess, reach the caller directly.
        return ::ShellExecuteExW(reinterpret_cast<::SHELLEXECUTEINFOW*>(&info)) != 0;
    }

    void CloseHandle(Handle handle) const override { ::CloseHandle(handle); }

    // Valid only on the thread of the failed call, and before another system call replaces it.
    std::uint32_t LastError() const override { return ::GetLastError(); }

    std::string ErrorMessage(std::uint32_t code) const override { return SystemErrorText(code); }

    // On success the caller owns the reference placed in object and must release it.
    HResult CoCreateInstance(const Guid& classId, void* outer, std::uint32_t context,
                             const Guid& interfaceId, void** object) const override
    {
        return ::CoCreateInstance(AsGuid(classId), static_cast<IUnknown*>(outer), context,
                                  AsGuid(interfaceId), object);
    }

    HResult SHCreateItemFromParsingName(const char16_t* path, void* bindContext,
                                        const Guid& interfaceId, void** item) const override
    {
        return ::SHCreateItemFromParsingName(reinterpret_cast<const wchar_t*>(path),
                                             static_cast<IBindCtx*>(bindContext),
                                             AsGuid(interfaceId), item);
    }

    // Grows the buffer until the path fits.
    std::optional<std::string> ExecutablePath() const override
    {
        std::vector<wchar_t> buffer(MAX_PATH);
        for (;;) {
            const DWORD length =
                ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
            if (length == 0)
                return std::nullopt;
            // A truncated path reports the full buffer size as its length, so only a smaller value
            // means it fits. The buffer goes from 260 to 520, then 1040 characters, and so on.
            if (length < buffer.size())
                return FromWide(std::wstring_view(buffer.data(), length));
            buffer.resize(buffer.size() * 2);
        }
    }

    std::string CurrentDirectory() const override
    {
        // Asked without a buffer, the call counts the terminating null; with one, it does not. For
        // "C:\Temp" needed is 8 and length is 7.
        const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
        if (needed == 0)
            return {};
        std::vector<wchar_t> buffer(needed);
        const DWORD length = ::GetCurrentDirectoryW(needed, buffer.data());
        // A length of needed or more means the directory changed to a longer one between the two
        // calls; that gives an empty string, as other failures do.
        if (length == 0 || length >= needed)
            return {};
        return FromWide(std::wstring_view(buffer.data(), length));
    }

private:
    // Reads the code before the message lookup, whose own system calls could change it.
    [[noreturn]] static void ThrowLastError()
    {
        const DWORD code = ::GetLastError();
        throw WindowsError(code, SystemErrorText(code));
    }
};

} // namespace

std::shared_ptr<const IWindowsShellApi> IWindowsShellApi::System()
{
    // Created on first use, which the language makes thread-safe, and shared by later callers.
    static const auto api = std::make_shared<const Win32ShellApi>();
    return api;
}

} // namespace harkel::core
