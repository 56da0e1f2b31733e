#pragma once

#include "Core/Platform/IPlatformShell.h"
#include "Core/Platform/Windows/WindowsShellApi.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace harkel::core {

// The platform shell of Windows: Explorer reveals items, the shell opens files and shows their
// properties, the shell's file-operation object recycles and deletes, and "runas" relaunches
// the program elevated.
//
// Called from the UI thread; keeps no state. Every operation returns at once and does its work
// on a thread of its own with COM set up for the shell; the cancellation tokens are not used.
class WindowsPlatformShell final : public IPlatformShell
{
public:
    explicit WindowsPlatformShell(std::shared_ptr<const IWindowsShellApi> api);

    bool SupportsTrash() const override { return true; }
    bool SupportsNativeProperties() const override { return true; }
    bool SupportsElevation() const override { return true; }

    AsyncResult<void> OpenFolderAsync(const std::string& path, std::stop_token token) override;
    AsyncResult<void> OpenFileAsync(const std::string& path, std::stop_token token) override;
    // The shell's file operation looks the path up itself: what the scan saw is not checked.
    AsyncResult<void> DeleteToTrashAsync(const std::string& path, const ScannedItem& scanned,
                                         std::stop_token token) override;
    AsyncResult<void> DeletePermanentAsync(const std::string& path, const ScannedItem& scanned,
                                           std::stop_token token) override;
    AsyncResult<void> ShowPropertiesAsync(const std::string& path, std::stop_token token) override;
    // False when the program's path is unknown or the system refused the start (the user
    // declined the elevation prompt, say); true once the new instance was started.
    AsyncResult<bool> RelaunchElevated(std::optional<std::string> argument) override;

    // The shell's published interfaces, with only the methods used, by their table slot (the
    // three of IUnknown are slots 0 to 2).
    struct IFileOperation
    {
        static constexpr int Release = 2;
        static constexpr int SetOperationFlags = 5;
        static constexpr int DeleteItem = 18;
        static constexpr int PerformOperations = 21;
    };
    struct IShellItem
    {
        static constexpr int Release = 2; // only passed on, then released
    };

    static const windows_sdk::Guid& FileOperationClassId();
    static const windows_sdk::Guid& FileOperationInterfaceId();
    static const windows_sdk::Guid& ShellItemInterfaceId();

    // Flags given to the file-operation object: silent, no confirmations, no error dialog, and
    // recycling when asked.
    static std::uint32_t OperationFlags(bool recycle);

    // One argument as a Windows program's command line takes it: as it is when it has no blank
    // or quote, else in double quotes with its quotes escaped and the backslashes before a quote
    // or the closing quote doubled.
    static std::string QuoteArgument(const std::string& argument);

private:
    // Runs the work through the seam's apartment thread; its value or failure completes the result.
    template <typename T> AsyncResult<T> Run(std::function<T()> work) const;
    AsyncResult<void> Delete(const std::string& path, bool recycle, const std::string& failure);
    static void DeleteViaFileOperation(const IWindowsShellApi& api, const std::string& path,
                                       bool recycle);

    std::shared_ptr<const IWindowsShellApi> m_api;
};

} // namespace harkel::core
