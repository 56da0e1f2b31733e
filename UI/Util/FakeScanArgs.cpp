/*
 * Turns the command line's bytes into a plan path with an optional capacity, or into an error text
 * for the user. One pass over the arguments collects both options, and only afterwards is their
 * combination judged, so their order does not matter. The capacity text then goes through the size
 * parser, which strips a suffix, checks the rest against a fixed number grammar and scales it.
 */
#include "UI/Util/FakeScanArgs.h"

#include <QFile>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace harkel::ui {
namespace {

constexpr std::string_view FakeScanOption = "--fake-scan";
constexpr std::string_view FakeCapacityOption = "--fake-capacity";

// Ignoring case, ordinally: only ASCII letters upper-case to the ASCII letters of a suffix.
bool EndsWithIgnoringCase(const QString& text, QLatin1StringView suffix)
{
    // A shorter text would give a negative start below.
    if (text.size() < suffix.size())
        return false;
    const qsizetype start = text.size() - suffix.size();
    for (qsizetype i = 0; i < suffix.size(); ++i) {
        const char16_t c = text[start + i].unicode();
        // The Kelvin sign U+212A, which Unicode case folding equates with k, stays as it is and so
        // does not pass for the K of "KB".
        const char16_t upper = c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c;
        if (upper != static_cast<char16_t>(suffix[i].unicode()))
            return false;
    }
    return true;
}

// [sign] (digits [. digits] | . digits) [e [sign] digits]: the invariant number form, without
// grouping, hexadecimal or named values.
bool TryParseInvariantNumber(const QString& text, double& value)
{
    // The grammar is checked by hand first, because from_chars alone would also accept "inf" and
    // "nan" and would stop quietly before trailing text.
    const std::string s = text.toStdString();
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - start;
    };
    const bool positiveSign = !s.empty() && s[0] == '+';
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
        ++i;
    // Digits on both sides of the point count together: "1." and ".5" pass this check, "." alone
    // does not.
    std::size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    if (i != s.size())
        return false;
    const char* first = s.data() + (positiveSign ? 1 : 0); // from_chars takes no '+'
    const auto [end, error] = std::from_chars(first, s.data() + s.size(), value);
    // A number beyond the range of double, such as "1e999", comes back with an error code and is
    // refused.
    return error == std::errc() && end == s.data() + s.size();
}

} // namespace

QString FakeScanArgs::ToString() const
{
    return QStringLiteral("FakeScanArgs { PlanPath = ") +
           QFile::decodeName(QByteArray::fromStdString(PlanPath)) +
           QStringLiteral(", CapacityBytes = ") +
           (CapacityBytes ? QString::number(*CapacityBytes) : QString()) + QStringLiteral(" }");
}

FakeScanArgsResult FakeScanArgs::TryParse(const std::vector<std::string>& arguments)
{
    std::optional<std::string> planPath;
    std::optional<QString> capacityText;
    bool capacitySeen = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == FakeScanOption) {
            if (i + 1 == arguments.size())
                return {std::nullopt, QStringLiteral("--fake-scan requires a plan file path.")};
            // Stepping over the value keeps it from being read as an option: "--fake-scan
            // --fake-capacity 5" names a plan called "--fake-capacity" and sets no capacity. A
            // repeated option replaces the earlier path.
            planPath = arguments[++i]; // whatever follows, even an option
        } else if (arguments[i] == FakeCapacityOption) {
            // Kept apart from the text, so that an option standing last without its size is still
            // told from no option at all.
            capacitySeen = true;
            if (i + 1 < arguments.size())
                capacityText = QFile::decodeName(QByteArray::fromStdString(arguments[++i]));
        }
    }

    if (!planPath) {
        if (!capacitySeen)
            return {};
        return {std::nullopt,
                QStringLiteral("--fake-capacity only makes sense together with --fake-scan.")};
    }
    if (!capacitySeen)
        return {FakeScanArgs{*planPath, std::nullopt}, std::nullopt};
    qint64 capacity = 0;
    if (!capacityText || !TryParseSize(*capacityText, capacity)) {
        return {std::nullopt, QStringLiteral("--fake-capacity: unparseable size '") +
                                  capacityText.value_or(QStringLiteral("(missing)")) +
                                  QStringLiteral("' (expected e.g. 2TB, 500GB, or a byte count).")};
    }
    return {FakeScanArgs{*planPath, capacity}, std::nullopt};
}

bool FakeScanArgs::TryParseSize(const QString& text, qint64& sizeBytes)
{
    sizeBytes = 0;
    // "B" must stay last: the other suffixes end in it too, so "2TB" would otherwise lose only its
    // B and leave the unreadable "2T".
    static constexpr struct
    {
        QLatin1StringView suffix;
        double multiplier;
    } Suffixes[] = {
        {QLatin1StringView("TB"), 1099511627776.0},
        {QLatin1StringView("GB"), 1073741824.0},
        {QLatin1StringView("MB"), 1048576.0},
        {QLatin1StringView("KB"), 1024.0},
        {QLatin1StringView("B"), 1.0},
    };

    QString number = text.trimmed();
    double multiplier = 1.0;
    for (const auto& s : Suffixes) {
        if (EndsWithIgnoringCase(number, s.suffix)) {
            // The second trim drops the space between number and suffix, as in "500 gb".
            number = number.chopped(s.suffix.size()).trimmed();
            multiplier = s.multiplier;
            break;
        }
    }

    double value = 0;
    if (!TryParseInvariantNumber(number, value) || !(value > 0) || !std::isfinite(value))
        return false;
    // Truncated toward zero; 2^63 and beyond clamp to the largest value.
    const double product = value * multiplier;
    // The comparison is made in double before the cast, since casting a value outside the range of
    // qint64 is undefined. "1.5GB" gives 1610612736; "8388608TB" is exactly 2^63 and clamps.
    const qint64 bytes = product >= 9223372036854775808.0 ? std::numeric_limits<qint64>::max()
                                                          : static_cast<qint64>(product);
    // A positive number can still truncate to nothing: "0.5B" ends here.
    if (bytes <= 0)
        return false;
    sizeBytes = bytes;
    return true;
}

} // namespace harkel::ui
