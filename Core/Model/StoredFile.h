#pragma once

#include "Core/Model/FileEntry.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace harkel::core {

// A file as the size tree stores it: 32 bytes. A name of up to 15 bytes is kept inline; a longer
// one is referred to where it lies (the tree's arena), which must outlive the record. Trivially
// copyable, so arrays of records move with memcpy.
class StoredFile
{
public:
    static constexpr std::size_t InlineLength = 15;

    StoredFile() = default;
    // A name longer than InlineLength must already lie where it stays.
    StoredFile(std::string_view name, std::int64_t sizeBytes, Ticks lastModified)
        : SizeBytes(sizeBytes), LastModified(lastModified)
    {
        if (name.size() <= InlineLength) {
            std::memcpy(m_name, name.data(), name.size());
            m_name[Tag] = static_cast<char>(name.size());
        } else {
            const char* const data = name.data();
            const auto length = static_cast<std::uint32_t>(name.size());
            std::memcpy(m_name, &data, sizeof data);
            std::memcpy(m_name + sizeof data, &length, sizeof length);
            m_name[Tag] = static_cast<char>(Outside);
        }
    }

    std::string_view Name() const
    {
        const auto tag = static_cast<unsigned char>(m_name[Tag]);
        if (tag != Outside)
            return {m_name, tag};
        const char* data = nullptr;
        std::uint32_t length = 0;
        std::memcpy(&data, m_name, sizeof data);
        std::memcpy(&length, m_name + sizeof data, sizeof length);
        return {data, length};
    }

    // Name() == other.Name(), with inline names compared as their 16 bytes.
    bool HasSameName(const StoredFile& other) const
    {
        if (m_name[Tag] != other.m_name[Tag])
            return false; // lengths differ, or one is inline and the other not
        if (static_cast<unsigned char>(m_name[Tag]) != Outside)
            return std::memcmp(m_name, other.m_name, sizeof m_name) == 0;
        return Name() == other.Name();
    }

    FileView View() const { return {Name(), SizeBytes, LastModified}; }
    FileEntry ToEntry() const { return {std::string(Name()), SizeBytes, LastModified}; }

    std::int64_t SizeBytes = 0;
    Ticks LastModified = 0;

private:
    static constexpr std::size_t Tag = 15;
    static constexpr unsigned char Outside = 0xFF;

    alignas(8) char m_name[16] = {};
};

static_assert(sizeof(StoredFile) == 32);

} // namespace harkel::core
