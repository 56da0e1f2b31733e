#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace harkel::core {

// The hard-linked files a scan has counted, keyed by (volume id, file id), so that a file with
// several names is counted once.
//
// Thread-safe: a set split into shards by key hash, each behind its own mutex, so workers that
// meet hard links at once rarely wait for each other. Starts empty, never shrinks.
class HardlinkTracker
{
public:
    // Adds the pair; true when it was absent. The check and the add are one step.
    bool TryAdd(std::int64_t volumeId, std::int64_t fileId);

    std::size_t Count() const;

private:
    struct Key
    {
        std::int64_t VolumeId;
        std::int64_t FileId;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key& key) const noexcept;
    };
    struct alignas(64) Shard
    {
        mutable std::mutex Mutex;
        std::unordered_set<Key, KeyHash> Keys; // guarded by Mutex
    };

    static constexpr std::size_t ShardCount = 32;
    std::array<Shard, ShardCount> m_shards;
};

} // namespace harkel::core
