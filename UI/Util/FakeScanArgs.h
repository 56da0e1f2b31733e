#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace harkel::ui {

struct FakeScanArgsResult;

// The test options that replace the disk by a plan file: "--fake-scan <plan>" and
// "--fake-capacity <size>" (the pretend drive's size), anywhere on the command line.
// Option names match exactly; "--fake-scan=x" is not recognised. Arguments are the command
// line's bytes: a plan path that is not valid UTF-8 is kept as it was given.
struct FakeScanArgs
{
    std::string PlanPath;                // as given, not made absolute nor tested
    std::optional<qint64> CapacityBytes; // absent without --fake-capacity

    bool operator==(const FakeScanArgs&) const = default;

    // For diagnostics: "FakeScanArgs { PlanPath = p, CapacityBytes = 5 }".
    QString ToString() const;

    // arguments: the command line after the program's own path.
    static FakeScanArgsResult TryParse(const std::vector<std::string>& arguments);

    // A size such as "2TB", "500 gb", "1.5GB", "1e3KB" or "1024" (suffixes TB, GB, MB, KB and B
    // on base 1024, any case; the number in the invariant form, fractions truncated, clamped to
    // the largest 64-bit value). False, with 0, unless the result is at least one byte.
    static bool TryParseSize(const QString& text, qint64& sizeBytes);
};

// What TryParse found. Neither option: no result and no error. Otherwise either the options or
// an error text.
struct FakeScanArgsResult
{
    std::optional<FakeScanArgs> Args;
    std::optional<QString> Error;
};

} // namespace harkel::ui
