/*
 * Table-driven checks of how two command-line options are parsed, and of the size text that one of
 * them takes. Each row of the first table pairs an argument list with the expected record and
 * error; both are absent when the options were not asked for. The second table feeds the size
 * parser directly, and the last test pins the record's equality and text form.
 */
#include "UI/Util/FakeScanArgs.h"

#include <gtest/gtest.h>
#include <limits>

namespace harkel::ui {
namespace {

const QString MissingPlan = "--fake-scan requires a plan file path.";
const QString CapacityAlone = "--fake-capacity only makes sense together with --fake-scan.";

QString Unparseable(const QString& value)
{
    return "--fake-capacity: unparseable size '" + value +
           "' (expected e.g. 2TB, 500GB, or a byte count).";
}

TEST(FakeScanArgsTest, WalksTheCommandLineForTheOptions)
{
    // Names match exactly, so another case or the form with = is not recognised. The argument
    // after an option is its value even when it looks like an option: --fake-scan --fake-capacity
    // 2TB gives a plan named --fake-capacity. A repeated option keeps its last value, and a
    // trailing --fake-capacity without a value leaves the earlier 1KB in force.
    const struct
    {
        std::vector<std::string> arguments;
        std::optional<FakeScanArgs> args;
        std::optional<QString> error;
    } cases[] = {
        {{}, std::nullopt, std::nullopt},
        {{"/home", "-x"}, std::nullopt, std::nullopt},
        {{"--Fake-Scan", "plan.txt"}, std::nullopt, std::nullopt},
        {{"--fake-scan=plan.txt"}, std::nullopt, std::nullopt},
        {{"--fake-scan", "plan.txt"}, FakeScanArgs{"plan.txt", std::nullopt}, std::nullopt},
        {{"/home", "--fake-scan", "p", "--fake-capacity", "2TB"},
         FakeScanArgs{"p", 2LL << 40},
         std::nullopt},
        {{"--fake-capacity", "1KB", "--fake-scan", "p"}, FakeScanArgs{"p", 1024}, std::nullopt},
        {{"--fake-scan", "--fake-capacity", "2TB"},
         FakeScanArgs{"--fake-capacity", std::nullopt},
         std::nullopt},
        {{"--fake-scan", "a.txt", "--fake-scan", "b.txt"},
         FakeScanArgs{"b.txt", std::nullopt},
         std::nullopt},
        {{"--fake-scan", "p", "--fake-capacity", "1KB", "--fake-capacity", "2KB"},
         FakeScanArgs{"p", 2048},
         std::nullopt},
        {{"--fake-scan", "p", "--fake-capacity", "1KB", "--fake-capacity"},
         FakeScanArgs{"p", 1024},
         std::nullopt},
        {{"--fake-scan"}, std::nullopt, MissingPlan},
        {{"--fake-capacity", "2TB", "--fake-scan"}, std::nullopt, MissingPlan},
        {{"--fake-capacity", "2TB"}, std::nullopt, CapacityAlone},
        {{"--fake-capacity"}, std::nullopt, CapacityAlone},
        {{"--fake-scan", "p", "--fake-capacity"}, std::nullopt, Unparseable("(missing)")},
        {{"--fake-scan", "p", "--fake-capacity", "lots"}, std::nullopt, Unparseable("lots")},
        // Bytes that are not UTF-8 stay as they were given.
        {{"--fake-scan", "/tmp/pl\xE9n.txt"},
         FakeScanArgs{"/tmp/pl\xE9n.txt", std::nullopt},
         std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = FakeScanArgs::TryParse(c.arguments);
        std::string line;
        for (const std::string& argument : c.arguments)
            line += argument + ' ';
        EXPECT_EQ(result.Args, c.args) << line;
        EXPECT_EQ(result.Error, c.error) << line;
    }
}

TEST(FakeScanArgsTest, ParsesSizesWithSuffixes)
{
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    // Suffixes are powers of 1024 in either case: 1.5GB is 1.5 * 2^30 = 3 * 2^29 bytes. The
    // fraction is cut after scaling, so .5KB gives 512 while 0.5B gives 0 and is refused.
    // 8388608TB is 2^23 * 2^40 = 2^63, one more than Max.
    const struct
    {
        QString text;
        bool valid;
        qint64 bytes;
    } cases[] = {
        {"2TB", true, 2LL << 40},
        {"500gb", true, 500LL << 30},
        {" 500 GB ", true, 500LL << 30},
        {"1.5GB", true, 3LL << 29},
        {"1e3KB", true, 1000 * 1024},
        {"1024", true, 1024},
        {"7b", true, 7},
        {"+3MB", true, 3LL << 20},
        {".5KB", true, 512},
        {"1.9", true, 1}, // truncated
        {"9e18", true, 9000000000000000000},
        {"8388608TB", true, Max}, // 2^63: clamped
        {"1e300TB", true, Max},
        {"0.5B", false, 0}, // truncates to 0
        {"-1GB", false, 0},
        {"0", false, 0},
        {"NaN", false, 0},
        {"Infinity", false, 0},
        {"1,000", false, 0},
        {"2PB", false, 0},
        {"5TiB", false, 0},
        {"0x10", false, 0},
        {"1e", false, 0},
        {"", false, 0},
        {"GB", false, 0},
        {"1 000", false, 0},
        {"5\u212AB", false, 0}, // Kelvin sign is not K
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that a refused text also sets the result, to 0.
        qint64 bytes = -1;
        EXPECT_EQ(FakeScanArgs::TryParseSize(c.text, bytes), c.valid) << c.text.toStdString();
        EXPECT_EQ(bytes, c.bytes) << c.text.toStdString();
    }
}

TEST(FakeScanArgsTest, ComparesAndPrintsAsARecord)
{
    EXPECT_EQ((FakeScanArgs{"p", 5}), (FakeScanArgs{"p", 5}));
    EXPECT_NE((FakeScanArgs{"p", 5}), (FakeScanArgs{"P", 5}));
    EXPECT_NE((FakeScanArgs{"p", 5}), (FakeScanArgs{"p", std::nullopt}));
    EXPECT_EQ((FakeScanArgs{"p", 5}).ToString(),
              "FakeScanArgs { PlanPath = p, CapacityBytes = 5 }");
    // An absent capacity prints as nothing, which leaves two spaces before the brace.
    EXPECT_EQ((FakeScanArgs{"p", std::nullopt}).ToString(),
              "FakeScanArgs { PlanPath = p, CapacityBytes =  }");
}

} // namespace
} // namespace harkel::ui
