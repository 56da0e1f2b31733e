/*
 * Remembers pairs of volume and file id in hashed shards, locking one shard at a time.
 */
#include "Core/Scanning/HardlinkTracker.h"

namespace harkel::core {

std::size_t HardlinkTracker::KeyHash::operator()(const Key& key) const noexcept
{
    // Inode numbers are dense and devices few: mix both so shards and buckets fill evenly.
    std::uint64_t h = static_cast<std::uint64_t>(key.FileId) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<std::uint64_t>(key.VolumeId) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
    h ^= h >> 31;
    return static_cast<std::size_t>(h);
}

bool HardlinkTracker::TryAdd(std::int64_t volumeId, std::int64_t fileId)
{
    const Key key{volumeId, fileId};
    // Bits 7 to 11 of the hash pick one of the 32 shards, so keys sharing a shard can still differ
    // in their lowest bits.
    Shard& shard = m_shards[(KeyHash{}(key) >> 7) % ShardCount];
    std::lock_guard lock(shard.Mutex);
    return shard.Keys.insert(key).second;
}

// While other threads add, the sum may match no single moment.
std::size_t HardlinkTracker::Count() const
{
    std::size_t count = 0;
    for (const Shard& shard : m_shards) {
        std::lock_guard lock(shard.Mutex);
        count += shard.Keys.size();
    }
    return count;
}

} // namespace harkel::core
