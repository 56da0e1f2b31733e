#pragma once

#include "Core/Platform/Windows/WindowsSdk.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace harkel::core {

// The Windows calls behind the platform shell, one method per call with the system's own
// arguments, so that the shell's logic is tested with a fake.
//
// Thread-safe: the system implementation holds no state.
class IWindowsShellApi
{
public:
    using Handle = windows_sdk::Handle;
    using HResult = windows_sdk::HResult;
    using Guid = windows_sdk::Guid;

    virtual ~IWindowsShellApi() = default;

    // Runs the work on a thread of its own that has COM set up as the shell's objects need it
    // (a single-threaded apartment), and returns at once. Throws when no thread can be made.
    virtual void RunInApartment(std::function<void()> work) const = 0;

    // Starts a program directly, not through the shell, with a whole command line, and releases
    // the process at once. A bare program name is taken from the Windows folder. Throws
    // WindowsError.
    virtual void StartProcess(const std::u16string& program,
                              const std::u16string& commandLine) const = 0;
    virtual bool ShellExecuteExW(windows_sdk::SHELLEXECUTEINFO& info) const = 0;
    virtual void CloseHandle(Handle handle) const = 0;
    // The calling thread's last error code, and the system's text for an error or result code.
    virtual std::uint32_t LastError() const = 0;
    virtual std::string ErrorMessage(std::uint32_t code) const = 0;

    virtual HResult CoCreateInstance(const Guid& classId, void* outer, std::uint32_t context,
                                     const Guid& interfaceId, void** object) const = 0;
    virtual HResult SHCreateItemFromParsingName(const char16_t* path, void* bindContext,
                                                const Guid& interfaceId, void** item) const = 0;

    // The full path of this program's executable, when known.
    virtual std::optional<std::string> ExecutablePath() const = 0;
    // The process's current folder; empty when unknown.
    virtual std::string CurrentDirectory() const = 0;

    // The system's own calls; on Windows only.
    static std::shared_ptr<const IWindowsShellApi> System();
};

} // namespace harkel::core
