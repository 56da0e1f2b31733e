/*
 * Checks how a byte count becomes text: a unit in steps of 1024, one decimal, and the separator
 * and minus sign of a number format. That format is either passed in or taken from a shared
 * current one.
 */
#include "Core/Platform/ByteFormatter.h"

#include <gtest/gtest.h>

namespace harkel::core {
namespace {

TEST(ByteFormatterTest, FormatsWithOneDecimalOnBase1024)
{
    const ByteFormatter::NumberFormat invariant;
    // The unit is chosen before rounding, so 1048575 stays in KB and shows as 1024.0. Negative
    // counts stay in B, and TB is the largest unit.
    const struct
    {
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0.0 B"},
        {1023, "1023.0 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},
        {1073741824, "1.0 GB"},
        {1LL << 50, "1024.0 TB"},
        {-5, "-5.0 B"},
        {-2048, "-2048.0 B"},
        {INT64_MAX, "8388608.0 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByteFormatter::Format(c.bytes, invariant), c.text) << c.bytes;
}

TEST(ByteFormatterTest, UsesTheCurrentFormatsSymbols)
{
    const ByteFormatter::NumberFormat comma{",", "\xE2\x88\x92"}; // U+2212 minus sign
    EXPECT_EQ(ByteFormatter::Format(1536, comma), "1,5 KB");
    EXPECT_EQ(ByteFormatter::Format(-5, comma), "\xE2\x88\x92"
                                                "5,0 B");

    // The current format outlives this test, so it is put back for later ones.
    const auto saved = ByteFormatter::CurrentFormat();
    ByteFormatter::SetCurrentFormat(comma);
    EXPECT_EQ(ByteFormatter::Format(1536), "1,5 KB");
    ByteFormatter::SetCurrentFormat(saved);
}

} // namespace
} // namespace harkel::core
