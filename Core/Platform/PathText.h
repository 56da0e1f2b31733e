#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace harkel::core {

// How failure messages quote a path. Stateless; any thread.
class PathText
{
public:
    // Paths up to this many bytes are quoted whole (the longest path the system takes at once).
    static constexpr std::size_t MaxQuotedBytes = 4096;
    // A longer one keeps this many bytes of its start and of its end.
    static constexpr std::size_t KeptBytes = 160;

    // The path unchanged when it is at most MaxQuotedBytes long; else its start and its end
    // with "…" between, cut at UTF-8 character boundaries. The shortened form is itself short
    // enough to be quoted whole, so shortening twice changes nothing.
    static std::string ForMessage(std::string_view path);

    // True when the path is empty or every character of it is Unicode white space (ASCII
    // blanks, no-break spaces, the ideographic space and the other separators). A path that is
    // not valid UTF-8 is never blank.
    static bool IsBlank(std::string_view path);
};

} // namespace harkel::core
