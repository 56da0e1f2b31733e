#include "Core/Platform/DriveStatsResolver.h"

#include "Core/Platform/Windows/SystemText.h"
#include "Core/Platform/Windows/WindowsText.h"

#include <vector>
#include <windows.h>

namespace harkel::core {

std::optional<DriveStatsResolver::Result>
DriveStatsResolver::ResolveRoot(const std::string& absolutePath)
{
    try {
        std::wstring path = ToWide(absolutePath);
        for (wchar_t& c : path) {
            if (c == L'/')
                c = L'\\';
        }
        if (!path.ends_with(L'\\'))
            path += L'\\';
        // The root of the volume that holds the path: the path itself only when it is a drive
        // root or a folder a volume is mounted in.
        std::vector<wchar_t> root(path.size() + MAX_PATH + 1);
        if (!::GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size())))
            return std::nullopt;
        if (!WindowsText::EqualsIgnoreCase(FromWide(root.data()), FromWide(path)))
            return std::nullopt;
        ULARGE_INTEGER available{};
        ULARGE_INTEGER total{};
        if (!::GetDiskFreeSpaceExW(path.c_str(), &available, &total, nullptr))
            return std::nullopt;
        const auto totalBytes = static_cast<std::int64_t>(total.QuadPart);
        const auto freeBytes = static_cast<std::int64_t>(available.QuadPart);
        return Result{totalBytes - freeBytes, freeBytes, totalBytes};
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace harkel::core
