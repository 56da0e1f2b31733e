// RealFileSystem on Windows: FindFirstFileExW with the basic information and large fetches, then
// one open per entry for what the listing does not carry (allocation, links, file ids).
#include "Core/Scanning/RealFileSystem.h"

#include "Core/Platform/Windows/SystemFiles.h"
#include "Core/Platform/Windows/SystemText.h"
#include "Core/Platform/Windows/WindowsText.h"

#include <cstring>
#include <vector>
#include <winioctl.h>

namespace harkel::core {
namespace {

[[noreturn]] void ThrowListingError(DWORD error, const std::string& path)
{
    const auto kind = error == ERROR_ACCESS_DENIED ? FileSystemError::Kind::AccessDenied
                                                   : FileSystemError::Kind::IoError;
    throw FileSystemError(kind, "Cannot list '" + path + "': " + SystemErrorText(error),
                          static_cast<int>(error));
}

class FindHandle
{
public:
    explicit FindHandle(HANDLE handle) : m_handle(handle) {}
    ~FindHandle()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::FindClose(m_handle);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

bool IsDotOrDotDot(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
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
bool IsVolumeMountPoint(const std::wstring& longPath)
{
    const FileHandle entry = OpenForAttributes(longPath, false);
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

} // namespace

DirectoryListing RealFileSystem::List(const std::string& absolutePath) const
{
    const std::u16string base16 = WindowsText::ExtendedLengthPath(absolutePath);
    std::wstring base(base16.begin(), base16.end());
    if (!base.ends_with(L'\\'))
        base += L'\\';

    WIN32_FIND_DATAW data{};
    const FindHandle find(::FindFirstFileExW((base + L'*').c_str(), FindExInfoBasic, &data,
                                             FindExSearchNameMatch, nullptr,
                                             FIND_FIRST_EX_LARGE_FETCH));
    if (find.Get() == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A folder with no entries at all (the root of an empty drive).
        if (error == ERROR_FILE_NOT_FOUND)
            return DirectoryListing();
        ThrowListingError(error, absolutePath);
    }

    std::vector<ListedFile> files;
    std::vector<ListedDirectory> directories;
    do {
        if (IsDotOrDotDot(data.cFileName))
            continue;
        std::string name = FromWide(data.cFileName);
        const std::wstring entryPath = base + data.cFileName;
        const bool reparse = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;

        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Symbolic links and junctions are links; a volume mounted in a folder is a mount,
            // told by its volume; other reparse points (cloud placeholders) are plain folders.
            const bool link = reparse && (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                                          (data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT &&
                                           !IsVolumeMountPoint(entryPath)));
            const FileHandle target = OpenForAttributes(entryPath, true);
            const std::optional<FileFacts> facts =
                target.IsValid() ? QueryFacts(target.Get(), false) : std::nullopt;
            directories.push_back(ListedDirectory{
                std::move(name), link, facts ? std::optional(facts->VolumeSerial) : std::nullopt,
                facts ? std::optional(facts->FileIndex) : std::nullopt});
            continue;
        }

        // Everything else is a file; a link to a file counts with its own allocation.
        ListedFile file{std::move(name), 0, std::nullopt, ToTicks(data.ftLastWriteTime)};
        const FileHandle entry = OpenForAttributes(entryPath, false);
        const std::optional<FileFacts> facts =
            entry.IsValid() ? QueryFacts(entry.Get(), true) : std::nullopt;
        if (facts) {
            file.SizeBytes = facts->AllocatedBytes;
            if (facts->Links >= 2)
                file.FileId = facts->FileIndex;
        } else {
            file.SizeBytes = static_cast<std::int64_t>(
                (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
        }
        files.push_back(std::move(file));
    } while (::FindNextFileW(find.Get(), &data));

    const DWORD error = ::GetLastError();
    if (error != ERROR_NO_MORE_FILES)
        ThrowListingError(error, absolutePath);
    return DirectoryListing(std::move(files), std::move(directories));
}

void RealFileSystem::ListInto(const std::string& absolutePath, ListingSink& sink) const
{
    // The listing is built whole here anyway: feed the sink from it.
    IFileSystem::ListInto(absolutePath, sink);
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
