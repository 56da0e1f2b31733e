#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The published Windows SDK structures, identifiers and constants that the Windows services
// exchange with the system, declared here so that the code filling and reading them builds and
// is tested on any system. On Windows, Win32 code checks them against the SDK's own headers.
namespace harkel::core::windows_sdk {

using Handle = void*;
inline Handle const InvalidHandle = reinterpret_cast<Handle>(static_cast<std::intptr_t>(-1));

// COM method calls: the system's convention (only 32-bit Windows tells it apart).
#if defined(_WIN32) && !defined(_WIN64)
#define HARKEL_COM_CALL __stdcall
#else
#define HARKEL_COM_CALL
#endif

using HResult = std::int32_t;

struct Guid
{
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    bool operator==(const Guid&) const = default;

    // "3AD05575-8857-4850-9277-11B85BDB8E09" (any letter case); absent when malformed.
    static std::optional<Guid> Parse(std::string_view text);
};

// Drive types of the drive list.
constexpr std::uint32_t DriveRemovable = 2;
constexpr std::uint32_t DriveFixed = 3;
constexpr std::uint32_t DriveRemote = 4;
constexpr std::uint32_t DriveCdRom = 5;

constexpr std::uint32_t ErrorMoreData = 234;

// Storage queries.
constexpr std::uint32_t IoctlVolumeGetVolumeDiskExtents = 0x560000;
constexpr std::uint32_t IoctlStorageQueryProperty = 0x2D1400;
constexpr std::uint32_t StorageAdapterProperty = 1;
constexpr std::uint32_t StorageDeviceSeekPenaltyProperty = 7;
constexpr std::uint32_t PropertyStandardQuery = 0;
constexpr std::uint8_t BusTypeNvme = 17;

constexpr std::uint32_t FileShareRead = 0x1;
constexpr std::uint32_t FileShareWrite = 0x2;
constexpr std::uint32_t OpenExisting = 3;

struct STORAGE_PROPERTY_QUERY
{
    std::uint32_t PropertyId;
    std::uint32_t QueryType;
    std::uint8_t AdditionalParameters[1];
};

struct STORAGE_ADAPTER_DESCRIPTOR
{
    std::uint32_t Version;
    std::uint32_t Size;
    std::uint32_t MaximumTransferLength;
    std::uint32_t MaximumPhysicalPages;
    std::uint32_t AlignmentMask;
    std::uint8_t AdapterUsesPio;
    std::uint8_t AdapterScansDown;
    std::uint8_t CommandQueueing;
    std::uint8_t AcceleratedTransfer;
    std::uint8_t BusType;
    std::uint16_t BusMajorVersion;
    std::uint16_t BusMinorVersion;
    std::uint8_t SrbType;
    std::uint8_t AddressType;
};

struct DEVICE_SEEK_PENALTY_DESCRIPTOR
{
    std::uint32_t Version;
    std::uint32_t Size;
    std::uint8_t IncursSeekPenalty; // a BOOLEAN
};

struct DISK_EXTENT
{
    std::uint32_t DiskNumber;
    std::int64_t StartingOffset;
    std::int64_t ExtentLength;
};

struct VOLUME_DISK_EXTENTS
{
    std::uint32_t NumberOfDiskExtents;
    DISK_EXTENT Extents[1];
};

// Shell execution.
constexpr std::uint32_t SeeMaskNoCloseProcess = 0x40;
constexpr std::uint32_t SeeMaskInvokeIdList = 0xC;
constexpr int SwShow = 5;
constexpr int SwShowNormal = 1;

struct SHELLEXECUTEINFO
{
    std::uint32_t cbSize;
    std::uint32_t fMask;
    Handle hwnd;
    const char16_t* lpVerb;
    const char16_t* lpFile;
    const char16_t* lpParameters;
    const char16_t* lpDirectory;
    int nShow;
    Handle hInstApp;
    void* lpIDList;
    const char16_t* lpClass;
    Handle hkeyClass;
    std::uint32_t dwHotKey;
    Handle hIconOrMonitor;
    Handle hProcess;
};

// COM.
constexpr std::uint32_t ClsctxInprocServer = 1;

// IFileOperation flags.
constexpr std::uint32_t FofSilent = 0x4;
constexpr std::uint32_t FofNoConfirmation = 0x10;
constexpr std::uint32_t FofNoConfirmMkdir = 0x200;
constexpr std::uint32_t FofNoErrorUi = 0x400;
constexpr std::uint32_t FofxRecycleOnDelete = 0x80000;

} // namespace harkel::core::windows_sdk
