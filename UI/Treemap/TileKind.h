#pragma once

#include <cstdint>

namespace harkel::ui {

// What a treemap tile stands for.
enum class TileKind : std::int32_t
{
    Directory = 0,
    File = 1,
    Aggregation = 2, // several items of one directory, each too small to draw
    FreeSpace = 3,   // the free space of the scanned drive
};

// The enumerator's name ("Directory", "File", "Aggregation", "FreeSpace").
constexpr const char* TileKindName(TileKind kind)
{
    switch (kind) {
    case TileKind::Directory:
        return "Directory";
    case TileKind::File:
        return "File";
    case TileKind::Aggregation:
        return "Aggregation";
    case TileKind::FreeSpace:
        return "FreeSpace";
    }
    return "Unknown";
}

} // namespace harkel::ui
