// RealFileSystem on Windows: the directory is opened once and checked, its entries are read
// through that handle (the basic information in large batches), and each entry is opened relative
// to it for what the listing does not carry (allocation, links, file ids). No path is resolved
// again after the check, so a folder swapped for a junction while it is listed is not entered.
#include "Core/Scanning/RealFileSystem.h"

#include "Core/Platform/Windows/SystemFiles.h"
#include "Core/Platform/Windows/SystemText.h"
#include "Core/Platform/Windows/WindowsText.h"

#include <cstring>
#include <vector>
#include <winioctl.h>
#include <winternl.h>

namespace harkel::core {
namespace {

[[noreturn]] void ThrowListingError(DWORD error, const std::string& path)
{
    const auto kind = error == ERROR_ACCESS_DENIED ? FileSystemError::Kind::AccessDenied
                                                   : FileSystemError::Kind::IoError;
    throw FileSystemError(kind, "Cannot list '" + path + "': " + SystemErrorText(error),
                          static_cast<int>(error));
}

bool IsDotOrDotDot(std::wstring_view name)
{
    return name == L"." || name == L"..";
}

// Opens the entry `name` of the open directory to read its attributes, shared with everybody;
// without followLinks a reparse point (a link or a junction) is opened itself.
FileHandle OpenEntry(HANDLE directory, std::wstring_view name, bool followLinks)
{
    UNICODE_STRING objectName{};
    objectName.Buffer = const_cast<PWSTR>(name.data());
    objectName.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    objectName.MaximumLength = objectName.Length;
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, directory, nullptr);
    IO_STATUS_BLOCK status{};
    HANDLE handle = nullptr;
    const NTSTATUS result =
        ::NtCreateFile(&handle, FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes, &status, nullptr,
                       0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                       FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT |
                           (followLinks ? 0 : FILE_OPEN_REPARSE_POINT),
                       nullptr, 0);
    return result >= 0 ? FileHandle(handle) : FileHandle();
}

// The head of a mount-point reparse buffer (junctions and volume mount points share its tag).
struct MountPointReparseHead
{
    DWORD ReparseTag;
    WORD ReparseDataLength;
    WORD Reserved;
    WORD SubstituteNameOffset;
    WORD SubstituteNameLength;
    WORD PrintNameOffset;
    WORD PrintNameLength;
};

// A mount-point reparse point that leads to the root of a volume (a volume mounted in a folder)
// rather than to a folder (a junction).
bool IsVolumeMountPoint(HANDLE directory, std::wstring_view name)
{
    const FileHandle entry = OpenEntry(directory, name, false);
    if (!entry.IsValid())
        return false;
    std::vector<unsigned char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD returned = 0;
    if (!::DeviceIoControl(entry.Get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                           static_cast<DWORD>(buffer.size()), &returned, nullptr) ||
        returned < sizeof(MountPointReparseHead))
        return false;
    MountPointReparseHead head{};
    std::memcpy(&head, buffer.data(), sizeof head);
    const std::size_t start = sizeof head + head.SubstituteNameOffset;
    if (head.ReparseTag != IO_REPARSE_TAG_MOUNT_POINT ||
        start + head.SubstituteNameLength > returned)
        return false;
    const std::wstring_view target(reinterpret_cast<const wchar_t*>(buffer.data() + start),
                                   head.SubstituteNameLength / sizeof(wchar_t));
    return target.starts_with(L"\\??\\Volume{");
}

FILETIME ToFileTime(const LARGE_INTEGER& time)
{
    FILETIME result;
    result.dwLowDateTime = static_cast<DWORD>(time.QuadPart & 0xFFFFFFFF);
    result.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(time.QuadPart) >> 32);
    return result;
}

// Adds one entry of the open directory, read from its directory record and, opened relative to
// the directory, from the entry itself.
void AddEntry(HANDLE directory, const FILE_ID_BOTH_DIR_INFO& data, std::wstring_view wideName,
              std::vector<ListedFile>& files, std::vector<ListedDirectory>& directories)
{
    std::string name = FromWide(wideName);
    const bool reparse = (data.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (data.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Symbolic links and junctions are links; a volume mounted in a folder is a mount, told
        // by its volume; other reparse points (cloud placeholders) are plain folders. A reparse
        // point's tag stands in EaSize.
        const DWORD tag = reparse ? data.EaSize : 0;
        const bool link =
            reparse &&
            (tag == IO_REPARSE_TAG_SYMLINK ||
             (tag == IO_REPARSE_TAG_MOUNT_POINT && !IsVolumeMountPoint(directory, wideName)));
        const FileHandle target = OpenEntry(directory, wideName, true);
        const std::optional<FileFacts> facts =
            target.IsValid() ? QueryFacts(target.Get(), false) : std::nullopt;
        directories.push_back(ListedDirectory{
            std::move(name), link, facts ? std::optional(facts->VolumeSerial) : std::nullopt,
            facts ? std::optional(facts->FileIndex) : std::nullopt});
        return;
    }

    // Everything else is a file; a link to a file counts with its own allocation.
    ListedFile file{std::move(name), 0, std::nullopt, ToTicks(ToFileTime(data.LastWriteTime))};
    const FileHandle entry = OpenEntry(directory, wideName, false);
    const std::optional<FileFacts> facts =
        entry.IsValid() ? QueryFacts(entry.Get(), true) : std::nullopt;
    if (facts) {
        file.SizeBytes = facts->AllocatedBytes;
        if (facts->Links >= 2)
            file.FileId = facts->FileIndex;
    } else {
        file.SizeBytes = data.EndOfFile.QuadPart;
    }
    files.push_back(std::move(file));
}

// Lists the directory at the path. With an expected directory, the one opened there must be it:
// anything else (a junction or link put in its place, another folder) is refused.
DirectoryListing ListDirectory(const std::string& absolutePath,
                               const std::optional<ExpectedDirectory>& expected)
{
    const std::u16string base16 = WindowsText::ExtendedLengthPath(absolutePath);
    const std::wstring base(base16.begin(), base16.end());
    const FileHandle directory(
        ::CreateFileW(base.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!directory.IsValid())
        ThrowListingError(::GetLastError(), absolutePath);
    if (expected && expected->Identity) {
        const std::optional<FileFacts> facts = QueryFacts(directory.Get(), false);
        if (!facts || facts->VolumeSerial != expected->Identity->VolumeId ||
            facts->FileIndex != expected->Identity->FileId)
            throw FileSystemError::Replaced(absolutePath);
    }

    std::vector<ListedFile> files;
    std::vector<ListedDirectory> directories;
    // 64 KiB of entries per call, aligned for the records.
    std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));
    for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;;
         kind = FileIdBothDirectoryInfo) {
        if (!::GetFileInformationByHandleEx(directory.Get(), kind, buffer.data(),
                                            static_cast<DWORD>(buffer.size() * sizeof buffer[0]))) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_NO_MORE_FILES)
                break;
            ThrowListingError(error, absolutePath);
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        for (std::size_t offset = 0;;) {
            FILE_ID_BOTH_DIR_INFO data{};
            std::memcpy(&data, bytes + offset, offsetof(FILE_ID_BOTH_DIR_INFO, FileName));
            const std::wstring nameText(
                reinterpret_cast<const wchar_t*>(bytes + offset +
                                                 offsetof(FILE_ID_BOTH_DIR_INFO, FileName)),
                data.FileNameLength / sizeof(wchar_t));
            if (!IsDotOrDotDot(nameText))
                AddEntry(directory.Get(), data, nameText, files, directories);
            if (data.NextEntryOffset == 0)
                break;
            offset += data.NextEntryOffset;
        }
    }
    return DirectoryListing(std::move(files), std::move(directories));
}

} // namespace

DirectoryListing RealFileSystem::List(const std::string& absolutePath) const
{
    return ListDirectory(absolutePath, std::nullopt);
}

void RealFileSystem::ListInto(const std::string& absolutePath,
                              const std::optional<ExpectedDirectory>& expected,
                              ListingSink& sink) const
{
    // The listing is built whole here anyway: feed the sink from it.
    ListDirectory(absolutePath, expected).HandTo(sink);
}

std::optional<DirectoryIdentity> RealFileSystem::Identify(const std::string& absolutePath) const
{
    const FileHandle directory = OpenForAttributes(absolutePath, true);
    if (!directory.IsValid())
        return std::nullopt;
    const std::optional<FileFacts> facts = QueryFacts(directory.Get(), false);
    if (!facts)
        return std::nullopt;
    return DirectoryIdentity{facts->VolumeSerial, facts->FileIndex};
}

} // namespace harkel::core
