/*
 * Turns a byte count into text by dividing down to a unit, printing one decimal and putting in the
 * symbols of a number format. The process-wide format is an immutable object behind one mutex; a
 * writer replaces it whole, so a call never mixes the symbols of two formats.
 */
#include "Core/Platform/ByteFormatter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <locale>
#include <memory>
#include <mutex>

namespace harkel::core {
namespace {

ByteFormatter::NumberFormat UserLocaleFormat()
{
    ByteFormatter::NumberFormat format;
    try {
        const std::locale user("");
        format.DecimalSeparator =
            std::string(1, std::use_facet<std::numpunct<char>>(user).decimal_point());
    } catch (const std::exception&) {
        // An unknown locale name in the environment: keep the invariant point.
    }
    return format;
}

std::mutex& FormatMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hold FormatMutex for as long as the returned reference is used. The first call reads the user's
// locale.
std::shared_ptr<const ByteFormatter::NumberFormat>& CurrentFormatSlot()
{
    static std::shared_ptr<const ByteFormatter::NumberFormat> current =
        std::make_shared<const ByteFormatter::NumberFormat>(UserLocaleFormat());
    return current;
}

} // namespace

std::string ByteFormatter::Format(std::int64_t bytes)
{
    // This shared copy keeps the format alive after the unlock, even if SetCurrentFormat swaps in
    // another meanwhile.
    std::shared_ptr<const NumberFormat> format;
    {
        std::lock_guard lock(FormatMutex());
        format = CurrentFormatSlot();
    }
    return Format(bytes, *format);
}

std::string ByteFormatter::Format(std::int64_t bytes, const NumberFormat& format)
{
    static constexpr std::array<const char*, 5> Units = {"B", "KB", "MB", "GB", "TB"};
    double x = static_cast<double>(bytes);
    std::size_t unit = 0;
    // 1536 becomes 1.5 with unit 1, KB. The bound on unit stops at TB, so 2048 TB stays "2048.0
    // TB".
    while (x >= 1024.0 && unit < Units.size() - 1) {
        x /= 1024.0;
        ++unit;
    }

    std::array<char, 64> buffer{};
    // to_chars ignores the locale, so the separator to look for is '.'; fabs leaves the sign to
    // NegativeSign.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                            std::fabs(x), std::chars_format::fixed, 1);
    std::string digits(buffer.data(), error == std::errc() ? end : buffer.data());

    std::string text;
    // -0.0 cannot occur: negative inputs are whole numbers of at least one byte.
    if (x < 0)
        text += format.NegativeSign;
    const std::size_t point = digits.find('.');
    text += digits.substr(0, point);
    if (point != std::string::npos) {
        text += format.DecimalSeparator;
        text += digits.substr(point + 1);
    }
    text += ' ';
    text += Units[unit];
    return text;
}

ByteFormatter::NumberFormat ByteFormatter::CurrentFormat()
{
    std::lock_guard lock(FormatMutex());
    return *CurrentFormatSlot();
}

void ByteFormatter::SetCurrentFormat(NumberFormat format)
{
    // Made before locking, so the allocation does not hold up readers.
    auto made = std::make_shared<const NumberFormat>(std::move(format));
    std::lock_guard lock(FormatMutex());
    CurrentFormatSlot() = std::move(made);
}

} // namespace harkel::core
