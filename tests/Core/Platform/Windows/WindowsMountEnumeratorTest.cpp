/*
 * Checks the Windows mount list and the media probe against a made-up machine, so the results do
 * not depend on the one running the tests. Path, label and classification rules are compared with
 * plain tables; the other tests fill the fake's public lists, pass it in and compare what comes
 * back. Volume folders are found through the volume search, which moves a cursor kept in the fake,
 * and drives through the drive calls. The fake also checks many of the arguments it receives and
 * counts open handles and closed searches, so a handle left open shows in the counts.
 */
#include "Core/Platform/Windows/WindowsMountEnumerator.h"

#include "Core/Platform/Windows/WindowsMediaKindResolver.h"
#include "Core/Platform/Windows/WindowsText.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace harkel::core {
namespace {

using namespace windows_sdk;

// The volume calls of a made-up machine.
class FakeVolumeApi : public IWindowsVolumeApi
{
public:
    // A drive in working order unless a test says otherwise, except that its label cannot be read
    // until one is set.
    struct DriveDetails
    {
        Drive Info;
        bool Exists = true;
        std::string Format = "NTFS";
        std::int64_t Total = 1000;
        std::optional<std::string> Label; // absent: reading it fails
        // Absent makes the call throw, which is different from a full drive with 0 bytes free.
        std::optional<std::int64_t> Free = 400;
        bool FormatFails = false;
    };
    // Tests fill this struct and Disk by position, so the order of the fields matters and a new
    // one belongs at the end.
    struct Volume
    {
        std::u16string Name;
        std::u16string PathNames; // NUL-separated, as the system lists them
        bool PathNamesFail = false;
        std::optional<std::string> Label = std::string(); // absent: the information call fails
        std::string FileSystem = "NTFS";
        // Available bytes first, then the total.
        std::optional<std::pair<std::uint64_t, std::uint64_t>> Space = std::pair(10u, 50u);
    };
    // An absent value makes the query for it fail, as with a device that does not answer; the
    // other query still works.
    struct Disk
    {
        std::optional<std::uint8_t> BusType;
        std::optional<bool> SeekPenalty;
    };

    std::vector<DriveDetails> DriveList;
    std::vector<Volume> Volumes;
    std::map<std::string, std::vector<std::uint32_t>> VolumeDisks; // "C:" → disk numbers
    std::map<std::uint32_t, Disk> Disks;
    // Goes up with each successful CreateFileW and down with each CloseHandle, so 0 after a call
    // means that nothing was left open. The counters are mutable because the interface's methods
    // are const.
    mutable int OpenHandles = 0;
    mutable int FindCloses = 0;
    // The buffer length of every path-names call in order, failed calls included, which lets a
    // test see the second, larger attempt.
    mutable std::vector<std::uint32_t> PathNameBufferLengths;

    std::vector<Drive> Drives() const override
    {
        std::vector<Drive> drives;
        for (const auto& d : DriveList)
            drives.push_back(d.Info);
        return drives;
    }
    bool DirectoryExists(const std::string& path) const override { return Find(path).Exists; }
    std::string DriveFormat(const std::string& root) const override
    {
        if (Find(root).FormatFails)
            throw std::runtime_error("The device is not ready.");
        return Find(root).Format;
    }
    std::int64_t DriveTotalSize(const std::string& root) const override { return Find(root).Total; }
    std::string DriveVolumeLabel(const std::string& root) const override
    {
        if (!Find(root).Label)
            throw std::runtime_error("Access is denied.");
        return *Find(root).Label;
    }
    std::int64_t DriveAvailableFreeSpace(const std::string& root) const override
    {
        if (!Find(root).Free)
            throw std::runtime_error("Access is denied.");
        return *Find(root).Free;
    }

    // Starts the search afresh and already delivers the first volume, so a caller must use that
    // name before asking for the next. The handle value only has to differ from InvalidHandle,
    // since the calls that take it ignore it.
    Handle FindFirstVolumeW(char16_t* name, std::uint32_t length) const override
    {
        if (Volumes.empty())
            return InvalidHandle;
        m_next = 0;
        return Copy(name, length) ? reinterpret_cast<Handle>(0x1000) : InvalidHandle;
    }
    bool FindNextVolumeW(Handle, char16_t* name, std::uint32_t length) const override
    {
        return Copy(name, length);
    }
    void FindVolumeClose(Handle) const override { ++FindCloses; }
    // Answers in two steps like the system: a buffer that is too short fails with ErrorMoreData
    // and the needed length, and a second call with enough room gets the list.
    bool GetVolumePathNamesForVolumeNameW(const char16_t* volume, char16_t* names,
                                          std::uint32_t length,
                                          std::uint32_t* returnLength) const override
    {
        PathNameBufferLengths.push_back(length);
        const Volume& v = FindVolume(volume);
        if (v.PathNamesFail) {
            // A code other than ErrorMoreData, so that the failure is not taken for a short
            // buffer.
            m_lastError = 5;
            return false;
        }
        const std::u16string list = v.PathNames + u'\0'; // the empty string that ends the list
        *returnLength = static_cast<std::uint32_t>(list.size());
        // The needed length, counted in characters with the final NUL, is stored before this
        // check, so the caller has it even when the call fails.
        if (list.size() > length) {
            m_lastError = ErrorMoreData;
            return false;
        }
        std::copy(list.begin(), list.end(), names);
        return true;
    }
    bool GetVolumeInformationW(const char16_t* root, char16_t* label, std::uint32_t labelLength,
                               char16_t* fileSystem, std::uint32_t fileSystemLength) const override
    {
        const Volume& v = FindVolume(root);
        if (!v.Label)
            return false;
        // Widens byte by byte, which is right for ASCII only; labels and file system names of the
        // fake must stay within it.
        const std::u16string l(v.Label->begin(), v.Label->end());
        const std::u16string f(v.FileSystem.begin(), v.FileSystem.end());
        // Lengths are in characters, and the one added is the NUL that the copies below take
        // along.
        EXPECT_LE(l.size() + 1, labelLength);
        EXPECT_LE(f.size() + 1, fileSystemLength);
        std::copy(l.c_str(), l.c_str() + l.size() + 1, label);
        std::copy(f.c_str(), f.c_str() + f.size() + 1, fileSystem);
        return true;
    }
    bool GetDiskFreeSpaceExW(const char16_t* directory, std::uint64_t* available,
                             std::uint64_t* total) const override
    {
        // Looked up by volume name, so the caller has to ask for space with the \\?\Volume name; a
        // mount folder would throw.
        const Volume& v = FindVolume(directory);
        if (!v.Space)
            return false;
        *available = v.Space->first;
        *total = v.Space->second;
        return true;
    }
    std::uint32_t LastError() const override { return m_lastError; }

    Handle CreateFileW(const char16_t* name, std::uint32_t access, std::uint32_t share,
                       std::uint32_t creation, std::uint32_t flags) const override
    {
        // Access 0 is enough to query a device and does not need the rights that reading a disk
        // would.
        EXPECT_EQ(access, 0u);
        EXPECT_EQ(share, FileShareRead | FileShareWrite);
        EXPECT_EQ(creation, OpenExisting);
        EXPECT_EQ(flags, 0u);
        const std::string path(name, name + std::char_traits<char16_t>::length(name));
        if (path.starts_with("\\\\.\\PhysicalDrive")) {
            // The prefix has 17 characters, so "\\.\PhysicalDrive3" leaves "3" and gives the
            // handle 0x2003.
            const auto number = static_cast<std::uint32_t>(std::stoul(path.substr(17)));
            if (!Disks.contains(number))
                return InvalidHandle;
            ++OpenHandles;
            return reinterpret_cast<Handle>(std::uintptr_t{0x2000} + number);
        }
        // After the four characters of "\\.\" the rest must match a key exactly, case included:
        // "C:" with no backslash.
        if (path.starts_with("\\\\.\\") && VolumeDisks.contains(path.substr(4))) {
            ++OpenHandles;
            // All volumes share the handle 0x3000, so the name is kept here for DeviceIoControl.
            // It holds for one open volume at a time.
            m_openVolume = path.substr(4);
            return reinterpret_cast<Handle>(0x3000);
        }
        return InvalidHandle;
    }
    bool DeviceIoControl(Handle device, std::uint32_t code, const void* input,
                         std::uint32_t inputSize, void* output, std::uint32_t outputSize,
                         std::uint32_t* returned) const override
    {
        // The handle value tells what was opened: 0x3000 is the volume, anything else a disk at
        // 0x2000 plus its number. Disk numbers therefore have to stay below 0x1000.
        const auto id = reinterpret_cast<std::uintptr_t>(device);
        if (id == 0x3000) {
            EXPECT_EQ(code, IoctlVolumeGetVolumeDiskExtents);
            const auto& disks = VolumeDisks.at(m_openVolume);
            VOLUME_DISK_EXTENTS extents{};
            // The count is the true number of disks although the structure has room for one
            // extent. With two disks the caller gets the count 2 and a failed call; with none, a
            // successful call and no extent to use.
            extents.NumberOfDiskExtents = static_cast<std::uint32_t>(disks.size());
            if (!disks.empty())
                extents.Extents[0].DiskNumber = disks[0];
            EXPECT_EQ(outputSize, sizeof extents);
            std::memcpy(output, &extents, sizeof extents);
            *returned = sizeof extents;
            return disks.size() <= 1; // more would not fit
        }
        EXPECT_EQ(code, IoctlStorageQueryProperty);
        EXPECT_EQ(inputSize, sizeof(STORAGE_PROPERTY_QUERY));
        STORAGE_PROPERTY_QUERY query{};
        // Copied out because the input is untyped memory; the copy needs no assumption about its
        // alignment.
        std::memcpy(&query, input, sizeof query);
        EXPECT_EQ(query.QueryType, PropertyStandardQuery);
        const Disk& disk = Disks.at(static_cast<std::uint32_t>(id - 0x2000));
        // The bus type and the seek penalty are asked for in separate calls, and each can fail
        // without the other.
        if (query.PropertyId == StorageAdapterProperty) {
            if (!disk.BusType)
                return false;
            STORAGE_ADAPTER_DESCRIPTOR adapter{};
            adapter.BusType = *disk.BusType;
            EXPECT_EQ(outputSize, sizeof adapter);
            std::memcpy(output, &adapter, sizeof adapter);
        } else {
            EXPECT_EQ(query.PropertyId, StorageDeviceSeekPenaltyProperty);
            if (!disk.SeekPenalty)
                return false;
            DEVICE_SEEK_PENALTY_DESCRIPTOR penalty{};
            penalty.IncursSeekPenalty = *disk.SeekPenalty ? 1 : 0;
            EXPECT_EQ(outputSize, sizeof penalty);
            std::memcpy(output, &penalty, sizeof penalty);
        }
        *returned = outputSize;
        return true;
    }
    void CloseHandle(Handle) const override { --OpenHandles; }

private:
    // Matches the root exactly, case and backslash included. An unknown root throws instead of
    // giving a default, so a query for a path that no test set up does not go unnoticed.
    const DriveDetails& Find(const std::string& root) const
    {
        for (const auto& d : DriveList) {
            if (d.Info.RootDirectory == root)
                return d;
        }
        throw std::logic_error("no drive " + root);
    }
    // Compares the characters, not the pointers, and throws for a name that the search did not
    // hand out.
    const Volume& FindVolume(const char16_t* name) const
    {
        for (const auto& v : Volumes) {
            if (v.Name == name)
                return v;
        }
        throw std::logic_error("no such volume");
    }
    // Delivers the name at the cursor and moves on; false means that the volumes are used up. The
    // name must be shorter than the buffer to leave room for its NUL.
    bool Copy(char16_t* name, std::uint32_t length) const
    {
        if (m_next >= Volumes.size())
            return false;
        const std::u16string& n = Volumes[m_next++].Name;
        EXPECT_LT(n.size(), length);
        std::copy(n.c_str(), n.c_str() + n.size() + 1, name);
        return true;
    }

    // Shared by the first and next calls, so two searches on the same fake at once would disturb
    // each other.
    mutable std::size_t m_next = 0;
    // Set only by the path-names call, and not cleared by a success; after another failed call it
    // says nothing about that call.
    mutable std::uint32_t m_lastError = 0;
    mutable std::string m_openVolume;
};

// The default label is blank, while nullopt makes reading it fail. Both lead to the name for a
// fixed drive, but by different ways.
FakeVolumeApi::DriveDetails FixedDrive(std::string root, std::optional<std::string> label = "")
{
    FakeVolumeApi::DriveDetails drive;
    drive.Info = {std::move(root), DriveFixed};
    drive.Label = std::move(label);
    return drive;
}

// Keeps the order of the mounts, so comparing the result checks the sorting too.
std::vector<std::string> VolumePathsOf(const std::vector<MountInfo>& mounts)
{
    std::vector<std::string> paths;
    for (const auto& m : mounts)
        paths.push_back(m.Path);
    return paths;
}

TEST(WindowsMountEnumeratorTest, NormalizesAndTellsStrictDescendants)
{
    // Trailing separators of both kinds go, and a bare drive letter gets one backslash back, since
    // "C:" alone would mean the current folder on that drive. A lone backslash leaves nothing.
    const struct
    {
        std::string In;
        std::string Out;
    } normal[] = {{"", ""},
                  {"C:", "C:\\"},
                  {"C:\\\\//", "C:\\"},
                  {"C:\\Data\\", "C:\\Data"},
                  {"C:\\Data/", "C:\\Data"},
                  {"\\\\srv\\share\\", "\\\\srv\\share"},
                  {"\\", ""}};
    for (const auto& c : normal)
        EXPECT_EQ(WindowsMountEnumerator::NormalizeWindows(c.In), c.Out) << c.In;

    // A path is not below itself, in whatever case it is written, and a shared beginning has to
    // end at a separator: "C:\MountsX" starts with "C:\Mounts" but lies beside it.
    const struct
    {
        std::string Candidate;
        std::string Root;
        bool Below;
    } descendant[] = {
        {"C:\\Mounts\\Data", "C:\\", true},
        {"c:\\mounts\\data", "C:\\Mounts", true},
        {"C:\\", "C:\\", false},
        {"C:\\MOUNTS", "c:\\mounts", false},
        {"C:\\MountsX", "C:\\Mounts", false},
        {"D:\\", "C:\\", false},
        {"C:\\Mounts", "C:\\Mounts\\Data", false},
        {"C:\\Ünï\\Data", "c:\\üNÏ", true}, // non-ASCII letters compare without case too
    };
    for (const auto& c : descendant)
        EXPECT_EQ(WindowsMountEnumerator::IsStrictDescendant(c.Candidate, c.Root), c.Below)
            << c.Candidate << " under " << c.Root;
}

TEST(WindowsMountEnumeratorTest, LabelsTrimmedOrNamedByDriveType)
{
    // A label that is blank after trimming, or absent, gives way to a name for the drive type.
    // Remote drives and type 6 have no such name and get no label, not an empty one.
    const struct
    {
        std::optional<std::string> Label;
        std::uint32_t Type;
        std::optional<std::string> Expected;
    } cases[] = {
        {"  Data  ", DriveFixed, "Data"},
        {"   ", DriveFixed, "Local Disk"},
        {std::nullopt, DriveFixed, "Local Disk"},
        {"", DriveRemovable, "Removable Disk"},
        {"", DriveCdRom, "CD Drive"},
        {"", DriveRemote, std::nullopt},
        {"\xE3\x80\x80", 6, std::nullopt}, // an ideographic space is blank too
        {"Share", DriveRemote, "Share"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowsMountEnumerator::LabelFor(c.Label, c.Type), c.Expected)
            << c.Label.value_or("(absent)") << " " << c.Type;
}

TEST(WindowsMountEnumeratorTest, UnderListsVolumeFoldersBelowTheRootOnly)
{
    auto api = std::make_shared<FakeVolumeApi>();
    api->DriveList = {FixedDrive("C:\\"), FixedDrive("D:\\")};
    // The lengths 4 and 15 count the NUL within each literal; without them the string would end
    // before it and the two paths would run together.
    api->Volumes = {
        {u"\\\\?\\Volume{a}\\", std::u16string(u"C:\\\0", 4) + u"C:\\Mounts\\Data\\", false,
         std::string("  "), "NTFS", std::pair(7u, 70u)},
        {u"\\\\?\\Volume{b}\\", std::u16string(u"C:\\Mounts\\Two\\\0", 15) + u"C:\\Other\\Two\\",
         false, std::string("Backup"), "ReFS", std::nullopt},
        {u"\\\\?\\Volume{c}\\", u"C:\\Broken\\", true},
        {u"\\\\?\\Volume{d}\\", u"C:\\Quiet\\", false, std::nullopt},
    };
    const WindowsMountEnumerator enumerator(api);

    // Of the six paths that can match, "C:\" is the root itself and "C:\Broken" belongs to the
    // volume whose path names fail, which leaves four. They come back without the trailing
    // backslash.
    const std::vector<MountInfo> mounts = enumerator.EnumerateUnder("C:");
    ASSERT_EQ(VolumePathsOf(mounts),
              (std::vector<std::string>{"C:\\Mounts\\Data", "C:\\Mounts\\Two", "C:\\Other\\Two",
                                        "C:\\Quiet"}));
    // An unlabelled volume is a local disk; sizes from the free-space call.
    EXPECT_EQ(mounts[0], (MountInfo{"C:\\Mounts\\Data", "NTFS", 70, false, "Local Disk", 7,
                                    MediaKind::Unknown}));
    // Two folders of one volume share its type, sizes and label; no free space read, size 0.
    EXPECT_EQ(mounts[1], (MountInfo{"C:\\Mounts\\Two", "ReFS", 0, false, "Backup", std::nullopt,
                                    MediaKind::Unknown}));
    EXPECT_EQ(mounts[2].Label, "Backup");
    // The information call failed: type unknown, default label.
    EXPECT_EQ(mounts[3].FilesystemType, "unknown");
    EXPECT_EQ(mounts[3].Label, "Local Disk");
    // One search, one close, even though a volume failed on the way.
    EXPECT_EQ(api->FindCloses, 1);

    EXPECT_TRUE(enumerator.EnumerateUnder("C:\\Mounts\\Data").empty());
    // Nothing is excluded automatically, although four mounts lie below this root.
    EXPECT_TRUE(enumerator.EnumerateAutoExcludedUnder("C:\\").empty());
}

TEST(WindowsMountEnumeratorTest, UnderAsksAgainWithTheReportedLengthAndKeepsTheFirstOfEqualPaths)
{
    auto api = std::make_shared<FakeVolumeApi>();
    std::u16string many;
    // Makes 40 different names: i = 0 gives MountAa, 26 gives MountAb and 39 gives MountNb. Each
    // takes 15 characters with its NUL, 600 in all, which is more than the first buffer holds.
    for (int i = 0; i < 40; ++i)
        many += u"C:\\Far\\Mount" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                std::u16string(1, static_cast<char16_t>(u'a' + i / 26)) + u'\0';
    // The fake adds the last NUL itself, so this leaves 599 characters here and 600 in the list it
    // reports.
    many.pop_back();
    api->Volumes = {
        {u"\\\\?\\Volume{big}\\", many, false, std::string("Big")},
        {u"\\\\?\\Volume{dup}\\", u"c:\\far\\mountaa", false, std::string("Dup")},
    };
    const WindowsMountEnumerator enumerator(api);

    const std::vector<MountInfo> mounts = enumerator.EnumerateUnder("C:\\Far");
    // 41 paths are found, but the one of the second volume differs from MountAa only in case.
    EXPECT_EQ(mounts.size(), 40u);
    // The first two calls are both for the big volume: 512 characters, then 601.
    ASSERT_GE(api->PathNameBufferLengths.size(), 2u);
    EXPECT_EQ(api->PathNameBufferLengths[0], 512u);
    EXPECT_EQ(api->PathNameBufferLengths[1], many.size() + 2); // reported length + 1
    // The two spellings of MountAa are one entry: the first found.
    const auto aa = std::find_if(mounts.begin(), mounts.end(), [](const MountInfo& m) {
        return WindowsText::EqualsIgnoreCase(m.Path, "C:\\Far\\MountAa");
    });
    ASSERT_NE(aa, mounts.end());
    EXPECT_EQ(aa->Path, "C:\\Far\\MountAa");
    EXPECT_EQ(aa->Label, "Big");
}

TEST(WindowsMountEnumeratorTest, AllListsDrivesWithMediaAndPassesFormatFailuresOn)
{
    auto api = std::make_shared<FakeVolumeApi>();
    FakeVolumeApi::DriveDetails network;
    network.Info = {"Z:\\", DriveRemote};
    network.Label = "Team";
    FakeVolumeApi::DriveDetails card;
    card.Info = {"E:\\", DriveRemovable};
    card.Free = std::nullopt;
    FakeVolumeApi::DriveDetails emptyReader;
    // A reader without a disc must be passed over before its format is asked for, because that
    // call would throw.
    emptyReader.Info = {"F:\\", DriveCdRom};
    emptyReader.Exists = false;
    emptyReader.FormatFails = true;
    api->DriveList = {FixedDrive("d:\\", std::nullopt), network, FixedDrive("C:\\", " System "),
                      card, emptyReader};
    // The network drive gets a disk as well, so its unknown media below can only come from not
    // being probed.
    api->VolumeDisks = {{"C:", {0}}, {"d:", {1, 2}}, {"E:", {3}}, {"Z:", {4}}};
    // Disk 0 reports a seek penalty and still has to come out as NVMe. Disks 1 and 2 are left out,
    // as a volume on two disks gives no single answer.
    api->Disks = {{0, {BusTypeNvme, true}}, {3, {7, false}}, {4, {7, true}}};
    const WindowsMountEnumerator enumerator(api);

    const std::vector<MountInfo> all = enumerator.EnumerateAll();
    // Sorted without regard to case; by plain character values "d:\" would come last, after "Z:\".
    EXPECT_EQ(VolumePathsOf(all), (std::vector<std::string>{"C:\\", "d:\\", "E:\\", "Z:\\"}));
    EXPECT_EQ(all[0], (MountInfo{"C:\\", "NTFS", 1000, false, "System", 400, MediaKind::Nvme}));
    EXPECT_EQ(all[1].Media, MediaKind::Unknown); // spread over two disks
    EXPECT_EQ(all[1].Label, "Local Disk");       // the label could not be read
    EXPECT_EQ(all[2].Media, MediaKind::Ssd);
    EXPECT_EQ(all[2].FreeBytes, std::nullopt);
    EXPECT_EQ(all[3].Media, MediaKind::Unknown); // network drives are not probed
    EXPECT_TRUE(all[3].IsNetworkMount);
    // The probes of three drives opened volumes and disks, and "d:" gave up halfway; each handle
    // must be closed again.
    EXPECT_EQ(api->OpenHandles, 0);

    api->DriveList[4].Exists = true; // a drive whose format cannot be read ends the call
    EXPECT_THROW(enumerator.EnumerateAll(), std::runtime_error);
}

TEST(WindowsMediaKindResolverTest, ClassifiesAndProbesOnlyDriveLetters)
{
    using K = MediaKind;
    // The NVMe bus decides by itself, even against a seek penalty. For other buses, or none, the
    // penalty decides between Hdd and Ssd, and without it the kind stays unknown.
    const struct
    {
        std::optional<std::uint8_t> Bus;
        std::optional<bool> Penalty;
        MediaKind Expected;
    } cases[] = {{BusTypeNvme, true, K::Nvme},
                 {BusTypeNvme, std::nullopt, K::Nvme},
                 {11, true, K::Hdd},
                 {11, false, K::Ssd},
                 {std::nullopt, false, K::Ssd},
                 {11, std::nullopt, K::Unknown},
                 {std::nullopt, std::nullopt, K::Unknown}};
    for (const auto& c : cases)
        EXPECT_EQ(WindowsMediaKindResolver::Classify(c.Bus, c.Penalty), c.Expected);

    FakeVolumeApi api;
    // "D:" exists but lies on no disk, and "G:" names disk 9, which is not in the list below, so
    // each stops the probe at a different step.
    api.VolumeDisks = {{"C:", {2}}, {"D:", {}}, {"G:", {9}}};
    api.Disks = {{2, {3, true}}};
    EXPECT_EQ(WindowsMediaKindResolver::Probe(api, "C:\\\\"), MediaKind::Hdd);
    EXPECT_EQ(WindowsMediaKindResolver::Probe(api, "C:"), MediaKind::Hdd);
    // A folder is not traced back to its drive, although "C:" itself would give Hdd.
    EXPECT_EQ(WindowsMediaKindResolver::Probe(api, "C:\\Users"), MediaKind::Unknown);
    EXPECT_EQ(WindowsMediaKindResolver::Probe(api, "\\\\srv\\share"), MediaKind::Unknown);
    EXPECT_EQ(WindowsMediaKindResolver::Probe(api, "D:\\"), MediaKind::Unknown); // no extent
    EXPECT_EQ(WindowsMediaKindResolver::Probe(api, "G:\\"), MediaKind::Unknown); // no such disk
    EXPECT_EQ(WindowsMediaKindResolver::Probe(api, "H:\\"), MediaKind::Unknown); // no volume
    // Includes "G:", where the volume opens and the disk does not: the volume's handle must be
    // closed on that way out too.
    EXPECT_EQ(api.OpenHandles, 0);
}

} // namespace
} // namespace harkel::core
