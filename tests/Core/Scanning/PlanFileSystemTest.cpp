/*
 * Checks a file system that exists only as the lines of a plan, each a size, a TAB and an absolute
 * path. Most tests parse a few lines, list directories and compare names, sizes and order; others
 * cover malformed lines, encodings, the depth limit and memory use. The last ones put the plan to
 * work, through a ScanSession and through several threads listing at once. DirectoryNames and
 * FileEntries reduce a listing to plain values and keep its order, so the comparisons test the
 * order too.
 */
#include "Core/Scanning/PlanFileSystem.h"

#include "Core/Scanning/PlanLineReader.h"
#include "Core/Scanning/ScanSession.h"
#include "Support/PeakMemory.h"
#include "Support/ScanTestHelpers.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace harkel::core {
namespace {

using Lines = std::vector<std::string>;

std::shared_ptr<const PlanFileSystem> ParseLines(const Lines& lines)
{
    return PlanFileSystem::Parse(std::span<const std::string>(lines));
}

std::vector<std::string> DirectoryNames(const DirectoryListing& listing)
{
    std::vector<std::string> names;
    for (const ListedDirectory& directory : listing.Directories())
        names.push_back(directory.Name);
    return names;
}

std::vector<std::pair<std::string, std::int64_t>> FileEntries(const DirectoryListing& listing)
{
    std::vector<std::pair<std::string, std::int64_t>> files;
    for (const ListedFile& file : listing.Files())
        files.emplace_back(file.Name, file.SizeBytes);
    return files;
}

// Ticks of a UTC time of day on a date given as days since the Unix epoch.
Ticks At(std::int64_t daysSinceEpoch, int hours, int minutes)
{
    // For example, At(20209, 18, 59) is 29,102,099 minutes after the epoch, multiplied by 60
    // seconds and then by the ticks in a second.
    return ((daysSinceEpoch * 24 + hours) * 60 + minutes) * 60 * TicksPerSecond;
}

TEST(PlanFileSystemTest, RejectsMalformedLinesNamingTheLine)
{
    const struct
    {
        Lines lines;
        std::string message;
    } cases[] = {
        {{"  # x"}, "Plan line 1: expected 'size<tab>path', got '  # x'."},
        {{"# c", "", "12 /a"}, "Plan line 3: expected 'size<tab>path', got '12 /a'."},
        {{"1\t/a", "-1\t/b"}, "Plan line 2: unparseable size '-1'."},
        {{"1,000\t/a"}, "Plan line 1: unparseable size '1,000'."},
        {{"1.5\t/a"}, "Plan line 1: unparseable size '1.5'."},
        {{"1e3\t/a"}, "Plan line 1: unparseable size '1e3'."},
        {{"0x10\t/a"}, "Plan line 1: unparseable size '0x10'."},
        {{"\t/a"}, "Plan line 1: unparseable size ''."},
        {{"9223372036854775808\t/a"}, "Plan line 1: unparseable size '9223372036854775808'."},
        {{"\xC2\xA0"
          "5\t/a"},
         "Plan line 1: unparseable size '\xC2\xA0"
         "5'."}, // no-break space
        {{"5\t/"}, "Plan line 1: '/' is not an absolute file path."},
        {{"5\t a/b "}, "Plan line 1: 'a/b' is not an absolute file path."},
        {{"5\t  "}, "Plan line 1: '' is not an absolute file path."},
        {{"5\t\\x\\y"}, "Plan line 1: '\\x\\y' is not an absolute file path."},
        {{}, "Plan contains no file lines."},
        {{"# only comments", "", " \t ", "\xE3\x80\x80"}, "Plan contains no file lines."},
    };
    for (const auto& c : cases) {
        try {
            ParseLines(c.lines);
            // Reached only if parsing did not throw; without it a wrongly accepted line would pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const PlanFormatError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(PlanFileSystemTest, ReadsSizesAndTrimsPaths)
{
    // White space around the size is trimmed as well, but there a no-break space is an error, as
    // the cases above show. Repeated slashes count as one and '..' is kept as an ordinary name. A
    // path that ends in a slash gives a file with an empty name in that directory.
    const struct
    {
        std::string line;
        std::string directory;
        std::string name;
        std::int64_t size;
    } cases[] = {
        {" 42 \t /x/y ", "/x", "y", 42},
        {"+7\t/x/y", "/x", "y", 7},
        {"-0\t/x/y", "/x", "y", 0},
        {"\v3\f\t/x/y\r", "/x", "y", 3},
        {"9223372036854775807\t/x/y", "/x", "y", std::numeric_limits<std::int64_t>::max()},
        {"1\t\xC2\xA0/x/y\xE3\x80\x80", "/x", "y", 1}, // Unicode white space trimmed
        {"1\t/x/a\tb", "/x", "a\tb", 1},               // later TABs belong to the path
        {"1\t/x/a\\b", "/x", "a\\b", 1},               // a backslash is an ordinary character
        {"1\t/x/../y", "/x/..", "y", 1},
        {"3\t/d/", "/d", "", 3},
        {"1\t/a//b///c", "/a/b", "c", 1},
        {"1\t//x", "/", "x", 1},
    };
    for (const auto& c : cases) {
        const auto plan = ParseLines({c.line});
        using Entries = std::vector<std::pair<std::string, std::int64_t>>;
        // Each plan has a single line, so its directory must list exactly one file and the total
        // must equal that file's size.
        EXPECT_EQ(FileEntries(plan->List(c.directory)), (Entries{{c.name, c.size}})) << c.line;
        EXPECT_EQ(plan->TotalBytes(), c.size) << c.line;
        EXPECT_EQ(plan->Root(), "/");
    }
}

TEST(PlanFileSystemTest, BuildsEveryDirectoryOnTheWayAndNamesItInItsParent)
{
    // Only the two files are given; the directories "/a", "/a/c" and "/a/c/d" have to follow from
    // their paths, the doubled slash notwithstanding.
    const auto plan = ParseLines({"# comment", "", "12\t/a/b", "1\t/a//c/d/e"});
    EXPECT_EQ(DirectoryNames(plan->List("/")), Lines{"a"});
    EXPECT_TRUE(FileEntries(plan->List("/")).empty());
    EXPECT_EQ(DirectoryNames(plan->List("/a")), Lines{"c"});
    EXPECT_EQ(FileEntries(plan->List("/a")).size(), 1u);
    EXPECT_EQ(DirectoryNames(plan->List("/a/c")), Lines{"d"});
    EXPECT_EQ(FileEntries(plan->List("/a/c/d")).front().first, "e");
    EXPECT_EQ(plan->TotalBytes(), 13);

    const DirectoryListing root = plan->List("/");
    for (const ListedDirectory& directory : root.Directories()) {
        EXPECT_FALSE(directory.IsSymlink);
        // A plan says nothing about volumes or file identities, so these stay empty, as does the
        // FileId below.
        EXPECT_FALSE(directory.VolumeId);
    }
    const ListedFile file = plan->List("/a").Files().front();
    EXPECT_FALSE(file.FileId);
    // The time is derived from the file's full path, not from its name alone.
    EXPECT_EQ(file.LastModified, PlanFileSystem::SynthesizeTimestamp("/a/b"));
}

TEST(PlanFileSystemTest, MatchesDirectoriesIgnoringCaseFirstSpellingWins)
{
    const auto plan = ParseLines({
        "5\t/A/x",
        "7\t/a/y",
        "1\t/\xC3\xA9t\xC3\xA9/p", // "été"
        "1\t/\xC3\x89T\xC3\x89/q", // "ÉTÉ": the same directory
        "1\t/\xC4\xB1/r",          // dotless i: not the same as "I" or "i"
        "1\t/I/s",
        "1\t/\xC3\x9F/t", // sharp s: one code unit, no single-unit capital, so not "SS"
        "1\t/SS/u",
    });
    // Each name keeps the spelling of the first line that used it, while the order follows the
    // capitals: É is 00C9 and so comes before 00DF and 0131.
    EXPECT_EQ(DirectoryNames(plan->List("/")),
              (Lines{"A", "I", "SS", "\xC3\xA9t\xC3\xA9", "\xC3\x9F", "\xC4\xB1"}));
    using Entries = std::vector<std::pair<std::string, std::int64_t>>;
    EXPECT_EQ(FileEntries(plan->List("/a")), (Entries{{"x", 5}, {"y", 7}}));
    // A slash at the end of the path asked for makes no difference.
    EXPECT_EQ(FileEntries(plan->List("/A/")), (Entries{{"x", 5}, {"y", 7}}));
    EXPECT_EQ(FileEntries(plan->List("/\xC3\x89t\xC3\xA9")).size(), 2u);
    EXPECT_EQ(FileEntries(plan->List("/i")), (Entries{{"s", 1}}));
}

TEST(PlanFileSystemTest, SortsSubdirectoriesByUtf16CodeUnitsIgnoringCase)
{
    const auto plan = ParseLines({
        "1\t/d/f", "1\t/C/f", "1\t/b/f",
        "1\t/\xEF\xBC\xA1/f",     // U+FF21, fullwidth A
        "1\t/\xF0\x9F\x98\x80/f", // U+1F600: its surrogates (D83D) sort before U+FF21
        "1\t/_/f",                // '_' (5F) sorts after the upper-cased letters
    });
    // The last two would change places if the UTF-8 bytes were compared, as F0 is greater than EF,
    // while the surrogate D83D is less than FF21.
    EXPECT_EQ(DirectoryNames(plan->List("/")),
              (Lines{"b", "C", "d", "_", "\xF0\x9F\x98\x80", "\xEF\xBC\xA1"}));
}

TEST(PlanFileSystemTest, ListsFilesInLineOrderRepeatsIncluded)
{
    // The lines of "/d" are interrupted by one for "/e", so the order must hold across the gap. A
    // repeated path is listed again with its own size.
    const auto plan = ParseLines({"5\t/d/f", "1\t/e/x", "7\t/d/f", "2\t/d/g", "3\t/e/y"});
    using Entries = std::vector<std::pair<std::string, std::int64_t>>;
    EXPECT_EQ(FileEntries(plan->List("/d")), (Entries{{"f", 5}, {"f", 7}, {"g", 2}}));
    EXPECT_EQ(FileEntries(plan->List("/e")), (Entries{{"x", 1}, {"y", 3}}));
    EXPECT_EQ(plan->TotalBytes(), 18);
    EXPECT_EQ(plan->List("/d").Files(), plan->List("/d").Files()); // listing leaves it unchanged
}

// Every line in another directory than the one before: each file starts a run of its own, so
// the runs of a directory are chained over many run blocks. Directories of the same names in
// another order or under another parent stay apart.
TEST(PlanFileSystemTest, KeepsLineOrderWhenEveryLineChangesDirectory)
{
    const Lines directories = {"/a/x",   "/b/x",   "/x/a",
                               "/a/b/x", "/b/a/x", "/A/B/X"}; // the last: "/a/b/x" again
    using Entries = std::vector<std::pair<std::string, std::int64_t>>;
    // There are six spellings but only five directories, so the last one shares the list at index
    // 3. Of the first twelve lines, 3, 5, 9 and 11 end up there, in that order.
    std::vector<Entries> expected(5);
    Lines lines;
    for (std::int64_t i = 0; i < 100'000; ++i) {
        const std::size_t d = static_cast<std::size_t>(i) % directories.size();
        lines.push_back(std::to_string(i) + "\t" + directories[d] + "/f" + std::to_string(i));
        expected[d == 5 ? 3 : d].emplace_back("f" + std::to_string(i), i);
    }
    const auto plan = ParseLines(lines);

    EXPECT_EQ(DirectoryNames(plan->List("/")), (Lines{"a", "b", "x"}));
    EXPECT_EQ(DirectoryNames(plan->List("/a")), (Lines{"b", "x"}));
    EXPECT_EQ(DirectoryNames(plan->List("/b")), (Lines{"a", "x"}));
    EXPECT_EQ(DirectoryNames(plan->List("/x")), (Lines{"a"}));
    // Compared inside EXPECT_TRUE, so that a mismatch names the directory without printing
    // thousands of entries.
    for (std::size_t d = 0; d < expected.size(); ++d)
        EXPECT_TRUE(FileEntries(plan->List(directories[d])) == expected[d]) << directories[d];
}

TEST(PlanFileSystemTest, KeepsNamesOfAnyLength)
{
    // Names are stored back to back in blocks of at most 2 MiB: these cross and outgrow them.
    const std::string longName(1536 * 1024, 'a');
    const std::string longerName(3 * 1024 * 1024, 'b');
    const auto plan = ParseLines(
        {"1\t/d/" + longName, "2\t/d/" + longerName, "3\t/d/c", "4\t/d/" + longName, "5\t/d/"});
    const DirectoryListing listing = plan->List("/d");
    ASSERT_EQ(listing.Files().size(), 5u);
    // Null marks the two short names, which are checked on their own after the loop. The sizes 1
    // to 5 prove the order for all five files.
    const std::string* expected[] = {&longName, &longerName, nullptr, &longName, nullptr};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(listing.Files()[i].SizeBytes, static_cast<std::int64_t>(i + 1));
        if (expected[i]) {
            // A failed EXPECT_EQ would print names that are megabytes long.
            EXPECT_TRUE(listing.Files()[i].Name == *expected[i]) << i;
        }
    }
    EXPECT_EQ(listing.Files()[2].Name, "c");
    EXPECT_EQ(listing.Files()[4].Name, "");
}

TEST(PlanFileSystemTest, ListsUnknownPathsEmpty)
{
    const auto plan = ParseLines({"1\t/a/b/c"});
    // "/a/b/c" is a file, not a directory, and "a" lacks the leading slash. A doubled slash inside
    // the path is not reduced in a lookup, unlike when a plan is parsed; only slashes at the end
    // are dropped, as the last check shows.
    for (const char* unknown : {"/x", "/a/b/c", "/a//b", "a"}) {
        const DirectoryListing listing = plan->List(unknown);
        EXPECT_TRUE(listing.Files().empty() && listing.Directories().empty()) << unknown;
    }
    EXPECT_EQ(DirectoryNames(plan->List("")), Lines{"a"}); // the root's key
    EXPECT_EQ(FileEntries(plan->List("/A/B//")).size(), 1u);
}

// "/d/d/…/d" below the root: levels directories deep.
std::string DeepPath(std::size_t levels, const std::string& top = "d")
{
    // The top name counts as the first level, so DeepPath(3, "t0") gives "/t0/d/d". Different top
    // names yield trees that share no directory.
    std::string path = "/" + top;
    for (std::size_t i = 1; i < levels; ++i)
        path += "/d";
    return path;
}

TEST(PlanFileSystemTest, RefusesPathsDeeperThanTheLimitNamingTheLine)
{
    // The limit counts directories only, so a file directly inside the deepest one is still
    // accepted.
    const std::string deepest = DeepPath(PlanFileSystem::MaxDepth);
    const auto plan = ParseLines({"1\t" + deepest + "/f"});
    EXPECT_EQ(FileEntries(plan->List(deepest)).size(), 1u);
    // Cutting off the last two characters, "/d", gives the parent, which exists but holds no
    // files.
    EXPECT_TRUE(FileEntries(plan->List(deepest.substr(0, deepest.size() - 2))).empty());

    try {
        // The valid first line makes sure that the message names the offending line and not merely
        // the first.
        ParseLines({"1\t/a/f", "1\t" + deepest + "/d/f"});
        ADD_FAILURE() << "no error";
    } catch (const PlanFormatError& error) {
        EXPECT_EQ(error.what(), std::string("Plan line 2: the path lies more than 4096 "
                                            "directories deep."));
    }
}

// Directories hold their own names, not their paths: deep plans cost memory in proportion to
// their size, not to the square of their depth.
TEST(PlanFileSystemTest, DeepPlansTakeMemoryInProportionToTheirSize)
{
    Lines lines;
    for (int i = 0; i < 100; ++i)
        lines.push_back("1\t" + DeepPath(2048, "t" + std::to_string(i)) + "/f");
    // The peak only ever rises, so it has to be reset once the lines are built; otherwise an
    // earlier peak could hide what parsing adds.
    if (!test::PeakMemory::Reset())
        GTEST_SKIP() << "the peak resident memory cannot be measured here";
    const long before = test::PeakMemory::KiB();
    const auto plan = ParseLines(lines);
    const long peak = test::PeakMemory::KiB();

    // Using the plan after the measurement also confirms that all 100 lines were read.
    EXPECT_EQ(plan->TotalBytes(), 100);
    // The capital T finds the tree "t99", so the lookup ignores case in deep plans too.
    EXPECT_EQ(FileEntries(plan->List(DeepPath(2048, "T99"))).size(), 1u);
    // 400 KiB of plan, 200,000 directories: about 60 MiB under AddressSanitizer, where keeping
    // every directory's path took ten times as much.
    EXPECT_LT(peak - before, 160 * 1024) << "KiB";
}

TEST(PlanFileSystemTest, SynthesizesRepeatableTimestampsFromUtf16CodeUnits)
{
    // Days since 1970-01-01: 2025-05-01 is day 20209, 2024-10-28 is day 20024.
    EXPECT_EQ(PlanFileSystem::SynthesizeTimestamp("/a"), At(20209, 18, 59));
    EXPECT_EQ(PlanFileSystem::SynthesizeTimestamp("/\xC3\xA9"), At(20024, 20, 59));

    // The two limits lie 1825 days less one minute apart, which leaves 2,628,000 whole minutes for
    // a time to fall on.
    const Ticks latest = At(20666, 0, 0);   // 2026-08-01
    const Ticks earliest = At(18841, 0, 1); // 2021-08-02T00:01
    // The last path is not valid UTF-8 and must still get a time within the limits.
    for (const char* path : {"/", "/x/y", "/\xF0\x9F\x98\x80", "/\xFF"}) {
        const Ticks time = PlanFileSystem::SynthesizeTimestamp(path);
        EXPECT_LE(time, latest) << path;
        EXPECT_GE(time, earliest) << path;
        EXPECT_EQ(time % (60 * TicksPerSecond), 0) << path;
    }
}

TEST(PlanFileSystemTest, ParsesAFileInAnyEncodingAndPassesReadErrorsThrough)
{
    const test::TempDir dir;
    // UTF-16 in little-endian order: a byte order mark and six characters of two bytes each make
    // 14 bytes. The length is given because the text contains zero bytes, which would otherwise
    // end it early.
    const auto path = dir.WriteFile("plan.txt", std::string("\xFF\xFE"
                                                            "1\0\t\0/\0a\0\r\0\n\0",
                                                            14));
    const auto plan = PlanFileSystem::ParseFile(path.string());
    EXPECT_EQ(plan->TotalBytes(), 1);
    EXPECT_EQ(FileEntries(plan->List("/")).front().first, "a");

    // A file that cannot be read is reported as a FileSystemError, not as a PlanFormatError, so
    // callers can tell it from a malformed plan.
    EXPECT_THROW(PlanFileSystem::ParseFile((dir.Path() / "missing.txt").string()), FileSystemError);
}

TEST(PlanFileSystemTest, ScansToThePlansTotals)
{
    // "/D/e/g" differs from "/d" in case, so it belongs to the same directory and adds its 3 bytes
    // there.
    const auto plan = ParseLines({"5\t/d/f", "7\t/d/f", "0\t/d/empty", "3\t/D/e/g", "1\t/x"});
    ScanOptions options;
    options.WorkerCount = 3;
    ScanSession session(plan->Root(), plan, options);
    const ScanResult result = test::ScanTestHelpers::Run(session);

    EXPECT_EQ(result.FinalState, ScanState::Complete);
    const DirectoryNode& root = *session.Root();
    EXPECT_EQ(root.TotalBytes(), plan->TotalBytes());
    EXPECT_EQ(root.TotalItems(), 4); // every line but the empty file
    const DirectoryNode* d = root.FindSubdirectory("d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->FileCount(), 2u);             // the repeated path is stored once ...
    EXPECT_EQ(d->FindFile("f")->SizeBytes, 5); // ... as its first line
    // 5 + 7 + 3: the repeated line still counts towards the total, although only its first size is
    // kept with the file.
    EXPECT_EQ(d->TotalBytes(), 15);
    EXPECT_EQ(d->FindFile("f")->LastModified, PlanFileSystem::SynthesizeTimestamp("/d/f"));
}

TEST(PlanFileSystemTest, ListsFromManyThreadsAtOnce)
{
    Lines lines;
    for (int d = 0; d < 50; ++d)
        for (int f = 0; f < 20; ++f)
            lines.push_back("1\t/d" + std::to_string(d) + "/f" + std::to_string(f));
    const auto plan = ParseLines(lines);

    std::vector<std::jthread> workers;
    std::atomic<std::int64_t> listed{0};
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            // The threads share one plan without a lock, which works only as long as listing
            // leaves the plan unchanged.
            const DirectoryListing root = plan->List("/");
            for (const ListedDirectory& d : root.Directories()) {
                const DirectoryListing listing = plan->List("/" + d.Name);
                for (const ListedFile& f : listing.Files())
                    listed.fetch_add(f.SizeBytes, std::memory_order_relaxed);
            }
        });
    }
    // Destroying the threads joins them, so all additions are finished and visible before the sum
    // is read; that is why relaxed order is enough above. Each thread lists 50 directories of 20
    // one-byte files, so four of them add up to 4000.
    workers.clear();
    EXPECT_EQ(listed.load(), 4 * plan->TotalBytes());
}

} // namespace
} // namespace harkel::core
