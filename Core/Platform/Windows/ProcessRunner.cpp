/*
 * Starts a child process without a window and delivers its exit code and standard error through an
 * AsyncResult. Start sets up a pipe for standard error and NUL for the other two streams, then
 * hands over to two detached threads. The reader drains the pipe into the shared ChildState, while
 * the waiter waits for the exit, gives the reader a short grace period and settles the result.
 * Failures before the child runs are thrown from Start; later ones arrive through the result.
 */
#include "Core/Platform/ProcessRunner.h"

#include "Core/Platform/OperationCanceled.h"
#include "Core/Platform/Windows/SystemText.h"
#include "Core/Platform/Windows/WindowsPlatformShell.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <windows.h>

namespace harkel::core {
namespace {

// What a child's reader and waiter share.
struct ChildState
{
    // Guards error and errorClosed, which the reader writes and the waiter reads.
    std::mutex mutex;
    std::condition_variable readerDone;
    bool errorClosed = false;
    std::string error;
    AsyncResultSource<ProcessExit> source;
    std::optional<std::stop_callback<std::function<void()>>> stopCallback;
};

[[noreturn]] void ThrowLastError()
{
    // Taken first, because the calls that build the exception could overwrite the thread's last
    // error.
    const DWORD code = ::GetLastError();
    throw std::system_error(static_cast<int>(code), std::system_category(), SystemErrorText(code));
}

// Closes whatever is still held when Start returns or throws. A handle that is closed early or
// given away must be set to null here, or it would be closed twice.
struct Handles
{
    HANDLE errorRead = nullptr;
    HANDLE errorWrite = nullptr;
    HANDLE nul = INVALID_HANDLE_VALUE;
    ~Handles()
    {
        for (HANDLE handle : {errorRead, errorWrite, nul}) {
            if (handle && handle != INVALID_HANDLE_VALUE)
                ::CloseHandle(handle);
        }
    }
};

// How long a reader may still deliver what the child wrote after it exited (a program it
// started may hold standard error open for good).
constexpr DWORD LateErrorMilliseconds = 200;

} // namespace

AsyncResult<ProcessExit> ProcessRunner::Start(const std::string& program,
                                              const std::vector<std::string>& arguments,
                                              std::stop_token token)
{
    if (token.stop_requested()) {
        AsyncResultSource<ProcessExit> canceled;
        canceled.SetException(std::make_exception_ptr(OperationCanceled()));
        return canceled.Result();
    }
    std::string line = WindowsPlatformShell::QuoteArgument(program);
    for (const std::string& argument : arguments)
        line += " " + WindowsPlatformShell::QuoteArgument(argument);
    std::wstring commandLine = ToWide(line);

    Handles handles;
    // TRUE makes both pipe ends inheritable; the read end loses that again below, as it belongs to
    // this process alone.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(&handles.errorRead, &handles.errorWrite, &inherit, 0))
        ThrowLastError();
    ::SetHandleInformation(handles.errorRead, HANDLE_FLAG_INHERIT, 0);
    handles.nul =
        ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherit, OPEN_EXISTING, 0, nullptr);
    if (handles.nul == INVALID_HANDLE_VALUE)
        ThrowLastError();

    // Only these two handles pass to the child, whatever other threads create meanwhile.
    HANDLE inherited[] = {handles.nul, handles.errorWrite};
    // The first call, with no list, fails by design and only reports the size needed.
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributeMemory(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeMemory.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size))
        ThrowLastError();
    // Declared after attributeMemory and so destroyed before it: the list is deleted while its
    // memory still exists.
    struct AttributeList
    {
        LPPROC_THREAD_ATTRIBUTE_LIST list;
        ~AttributeList() { ::DeleteProcThreadAttributeList(list); }
    } attributeList{attributes};
    if (!::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                     sizeof inherited, nullptr, nullptr))
        ThrowLastError();

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = handles.nul;
    startup.StartupInfo.hStdOutput = handles.nul;
    startup.StartupInfo.hStdError = handles.errorWrite;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the mutable buffer. Handle inheritance
    // must be TRUE for the handle list to take effect.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                          EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup.StartupInfo, &process))
        ThrowLastError();
    ::CloseHandle(process.hThread);
    ::CloseHandle(handles.errorWrite);
    // With the write end still open here, the reader would never see the end of the pipe, even
    // after the child exits.
    handles.errorWrite = nullptr;

    auto state = std::make_shared<ChildState>();
    AsyncResult<ProcessExit> result = state->source.Result();
    // Cancelling settles the result but does not end the child, which runs on. The callback holds
    // a copy of the source rather than state, since state owns the callback and would otherwise
    // keep itself alive.
    if (token.stop_possible()) {
        state->stopCallback.emplace(token, [source = state->source]() mutable {
            source.SetException(std::make_exception_ptr(OperationCanceled()));
        });
    }

    // From here the reader thread owns the read end and closes it.
    HANDLE errorRead = std::exchange(handles.errorRead, nullptr);
    std::thread([state, errorRead] {
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(errorRead, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            std::lock_guard lock(state->mutex);
            // Reading goes on past the limit and drops the excess, because a full pipe would block
            // the child. With 100 bytes of room left and 4096 read, 100 are appended.
            if (state->error.size() < StandardErrorLimit)
                state->error.append(
                    buffer, std::min<std::size_t>(got, StandardErrorLimit - state->error.size()));
        }
        ::CloseHandle(errorRead);
        std::lock_guard lock(state->mutex);
        state->errorClosed = true;
        state->readerDone.notify_all();
    }).detach();

    std::thread([state, child = process.hProcess] {
        ::WaitForSingleObject(child, INFINITE);
        DWORD code = 0;
        const bool known = ::GetExitCodeProcess(child, &code) != 0;
        ::CloseHandle(child);
        std::string error;
        {
            std::unique_lock lock(state->mutex);
            // Returns as soon as the reader has finished, or after 200 ms with whatever has
            // arrived by then.
            state->readerDone.wait_for(lock, std::chrono::milliseconds(LateErrorMilliseconds),
                                       [&] { return state->errorClosed; });
            // Copied, not moved: after a timeout the reader may still be appending to it.
            error = state->error;
        }
        // Destroying the callback waits for one running on another thread, so cancellation cannot
        // fire once the lines below settle the result.
        state->stopCallback.reset();
        // The cast keeps the bits of the exit code: 0xC0000005 arrives as -1073741819.
        if (known)
            state->source.SetValue(ProcessExit{static_cast<int>(code), std::move(error)});
        else
            state->source.SetException(std::make_exception_ptr(
                std::system_error(std::make_error_code(std::errc::no_child_process))));
    }).detach();
    return result;
}

} // namespace harkel::core
