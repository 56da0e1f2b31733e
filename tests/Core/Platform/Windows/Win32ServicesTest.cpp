// Windows only: the system's own drive list, media queries, process starts and shell objects,
// as far as the machine (or Wine) offers them.
#include "Core/Platform/DriveStatsResolver.h"
#include "Core/Platform/PlatformShellException.h"
#include "Core/Platform/PlatformShellFactory.h"
#include "Core/Platform/ProcessRunner.h"
#include "Core/Platform/Windows/WindowsErrors.h"
#include "Core/Platform/Windows/WindowsPlatformShell.h"
#include "Core/Platform/Windows/WindowsText.h"
#include "Core/Scanning/MountEnumeratorFactory.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <shobjidl.h>
#include <system_error>
#include <windows.h>

namespace harkel::core {
namespace {

// Wine's ntdll exports this function and the one of Windows does not. The module is loaded in
// every process, so the handle needs neither loading nor release.
bool RunningUnderWine()
{
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(Win32ServicesTest, ListsTheSystemDrive)
{
    const auto enumerator = MountEnumeratorFactory::Create();
    std::vector<MountInfo> all;
    ASSERT_NO_THROW(all = enumerator->EnumerateAll());
    const auto system = std::find_if(all.begin(), all.end(), [](const MountInfo& m) {
        return m.Path == "C:\\" || m.Path == "c:\\";
    });
    ASSERT_NE(system, all.end());
    EXPECT_GT(system->SizeBytes, 0);
    EXPECT_FALSE(system->FilesystemType.empty());
    EXPECT_TRUE(system->Label.has_value());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const MountInfo& a, const MountInfo& b) {
        return a.Path < b.Path;
    }));
    // Usually no volume is mounted there and the list is empty. If there is one, the backslash at
    // the end of the prefix makes sure that the folder itself is not listed.
    EXPECT_TRUE(enumerator->EnumerateUnder("C:\\Windows").empty() ||
                enumerator->EnumerateUnder("C:\\Windows")[0].Path.starts_with("C:\\Windows\\"));
}

TEST(Win32ServicesTest, DriveSpaceOnlyForTheRootOfAVolume)
{
    const auto root = DriveStatsResolver::ResolveRoot("C:\\");
    ASSERT_TRUE(root.has_value());
    EXPECT_GT(root->TotalBytes, 0);
    EXPECT_EQ(root->UsedBytes + root->FreeBytes, root->TotalBytes);
    // The same volume; its free space moves with whatever else writes to the disk meanwhile.
    const auto again = DriveStatsResolver::ResolveRoot("c:");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->TotalBytes, root->TotalBytes);
    // Neither an existing folder inside the volume nor a missing one is answered with the figures
    // of the volume around it.
    EXPECT_EQ(DriveStatsResolver::ResolveRoot("C:\\windows"), std::nullopt);
    EXPECT_EQ(DriveStatsResolver::ResolveRoot("C:\\no such folder"), std::nullopt);
}

TEST(Win32ServicesTest, IdentifiersAreTheSdksOwn)
{
    // The two types are unrelated to the compiler, so they are compared byte by byte over the size
    // of the SDK's GUID.
    const auto same = [](const windows_sdk::Guid& ours, const GUID& theirs) {
        return std::memcmp(&ours, &theirs, sizeof theirs) == 0;
    };
    EXPECT_TRUE(same(WindowsPlatformShell::FileOperationClassId(), CLSID_FileOperation));
    EXPECT_TRUE(same(WindowsPlatformShell::FileOperationInterfaceId(), IID_IFileOperation));
    EXPECT_TRUE(same(WindowsPlatformShell::ShellItemInterfaceId(), IID_IShellItem));
}

TEST(Win32ServicesTest, RunsProgramsAndReportsTheirEnd)
{
    // cmd sends the echo to standard error and then ends with 3. The text is searched for and not
    // compared whole, since echo adds a line end.
    const ProcessExit exit =
        ProcessRunner::Start("cmd.exe", {"/c", "echo trouble 1>&2 & exit 3"}).Get();
    EXPECT_EQ(exit.ExitCode, 3);
    EXPECT_NE(exit.StandardError.find("trouble"), std::string::npos) << exit.StandardError;
    EXPECT_EQ(ProcessRunner::Start("cmd.exe", {"/c", "exit 0"}).Get().ExitCode, 0);
    // A program that cannot be found fails in Start itself; Get is not reached.
    EXPECT_THROW(ProcessRunner::Start("no-such-program-here.exe", {}), std::system_error);
}

TEST(Win32ServicesTest, DeletesAFileThroughTheShell)
{
    wchar_t folder[MAX_PATH + 1] = {};
    ASSERT_GT(::GetTempPathW(MAX_PATH + 1, folder), 0u);
    // GetTempPathW returns the folder with a backslash at its end, so the name follows directly.
    const std::wstring path = std::wstring(folder) + L"harkel-shell-delete.txt";
    // CREATE_ALWAYS accepts a file left by an earlier run. The handle shares nothing, so it must
    // be closed before the shell can delete the file.
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
    // wchar_t has 16 bits on Windows, which lets the same characters be viewed as UTF-16.
    const std::string utf8 = WindowsText::ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), path.size()));
    const auto shell = PlatformShellFactory::Create();
    try {
        shell->DeletePermanentAsync(utf8, {}, {}).Get();
    } catch (const PlatformShellException& e) {
        try {
            // The cause is held as an exception pointer; throwing it again is the way to learn its
            // type and code.
            std::rethrow_exception(e.Inner());
        } catch (const ComError& inner) {
            // Both conditions must hold. E_NOTIMPL on Windows, or another error under Wine, goes
            // on to the failure below.
            if (RunningUnderWine() && inner.Code() == static_cast<HRESULT>(E_NOTIMPL)) {
                ::DeleteFileW(path.c_str());
                // The skip returns from the test, so the file has to be removed before it and FAIL
                // is not reached.
                GTEST_SKIP() << "Wine's shell file-operation object does not perform deletes "
                                "(E_NOTIMPL)";
            }
        } catch (...) {
        }
        FAIL() << e.what();
    }
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
} // namespace harkel::core
