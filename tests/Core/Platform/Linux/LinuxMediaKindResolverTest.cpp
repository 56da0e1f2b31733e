/*
 * Checks how a device path is turned into a kind of drive through a fake file reader, so no real
 * /sys is needed. The name after "/dev/" is looked up first and then the name without its
 * partition suffix, while NVMe names are settled without reading. The fake logs its requests,
 * which lets the tests check their order as well as the answer.
 */
#include "Core/Platform/Linux/LinuxMediaKindResolver.h"

#include <gtest/gtest.h>
#include <map>

namespace harkel::core {
namespace {

// A fake /sys that remembers what was asked of it.
struct FakeSys
{
    std::map<std::string, std::string> files;
    std::vector<std::string> reads;

    LinuxMediaKindResolver::FileReader Reader()
    {
        // The lambda holds a pointer to this object, so the FakeSys must outlive the reader. A
        // path is logged before the lookup, so misses are recorded too.
        return [this](const std::string& path) -> std::optional<std::string> {
            reads.push_back(path);
            const auto it = files.find(path);
            if (it == files.end())
                return std::nullopt;
            return it->second;
        };
    }
};

TEST(LinuxMediaKindResolverTest, ResolvesFromTheRotationalAttribute)
{
    FakeSys sys;
    // sdb1 and sdb hold opposite values to show which one wins. Blanks around a digit are ignored,
    // while "yes" and an empty file give Unknown.
    sys.files = {
        {"/sys/block/sda/queue/rotational", "1\n"},
        {"/sys/block/mmcblk0/queue/rotational", " 0 "},
        {"/sys/block/sdb1/queue/rotational", "0\n"},
        {"/sys/block/sdb/queue/rotational", "1\n"},
        {"/sys/block/sdc/queue/rotational", "yes\n"},
        {"/sys/block/vda/queue/rotational", ""},
    };
    const struct
    {
        std::optional<std::string> device;
        MediaKind expected;
    } cases[] = {
        {"/dev/sda1", MediaKind::Hdd}, // partition has none, its disk does
        {"/dev/sda", MediaKind::Hdd},
        {"/dev/mmcblk0p1", MediaKind::Ssd},
        {"/dev/sdb1", MediaKind::Ssd},     // the name itself is asked first
        {"/dev/sdc1", MediaKind::Unknown}, // neither "0" nor "1"
        {"/dev/vda", MediaKind::Unknown},
        {"/dev/sdz9", MediaKind::Unknown},
        {"/dev/mapper/root", MediaKind::Unknown},
        {"/dev/", MediaKind::Unknown},
        {"/DEV/sda1", MediaKind::Unknown},
        {"host:/export", MediaKind::Unknown},
        {"tmpfs", MediaKind::Unknown},
        {std::nullopt, MediaKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxMediaKindResolver::Resolve(c.device, sys.Reader()), c.expected)
            << c.device.value_or("(absent)");
}

TEST(LinuxMediaKindResolverTest, AsksTheNameThenItsDiskAndNothingForNvme)
{
    FakeSys sys;
    EXPECT_EQ(LinuxMediaKindResolver::Resolve("/dev/nvme0n1p2", sys.Reader()), MediaKind::Nvme);
    EXPECT_TRUE(sys.reads.empty());

    // The fake has no files, so both lookups miss and the full order of requests shows up in the
    // log.
    EXPECT_EQ(LinuxMediaKindResolver::Resolve("/dev/sda1", sys.Reader()), MediaKind::Unknown);
    EXPECT_EQ(sys.reads, (std::vector<std::string>{"/sys/block/sda1/queue/rotational",
                                                   "/sys/block/sda/queue/rotational"}));
    // Cleared so that the last check sees only the reads of the mapper path.
    sys.reads.clear();
    EXPECT_EQ(LinuxMediaKindResolver::Resolve("/dev/mapper/root", sys.Reader()),
              MediaKind::Unknown);
    EXPECT_TRUE(sys.reads.empty());
}

TEST(LinuxMediaKindResolverTest, StripsPartitionSuffixes)
{
    // Trailing digits go first, then a "p" if a digit stands before it: mmcblk0p1 becomes
    // mmcblk0p, then mmcblk0, but ap1 keeps its "p". Names such as md127 lose digits that are no
    // partition number, which is why the full name has to be tried first.
    const struct
    {
        const char* name;
        const char* disk;
    } cases[] = {
        {"sda1", "sda"},
        {"mmcblk0p1", "mmcblk0"},
        {"nvme0n1p2", "nvme0n1"},
        {"loop0", "loop"},
        {"md127", "md"},
        {"sda", "sda"},
        {"123", ""},
        {"ap1", "ap"},
        {"p1", "p"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxMediaKindResolver::StripPartitionSuffix(c.name), c.disk) << c.name;

    EXPECT_EQ(LinuxMediaKindResolver::Candidates("sda1"),
              (std::vector<std::string>{"sda1", "sda"}));
    // A stripped name that is unchanged or empty adds no second candidate.
    EXPECT_EQ(LinuxMediaKindResolver::Candidates("sda"), std::vector<std::string>{"sda"});
    EXPECT_EQ(LinuxMediaKindResolver::Candidates("123"), std::vector<std::string>{"123"});
}

} // namespace
} // namespace harkel::core
