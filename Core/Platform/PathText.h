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

    // The path as a message shows it: unchanged when it is at most MaxQuotedBytes long, else its
    // start and its end with "…" between, cut at UTF-8 character boundaries; then every control
    // character written out (EscapeControls), so that a NUL cannot end the message early and a
    // line break or a reordering mark cannot disguise the path. A shortened path is short enough
    // to be quoted whole, so shortening twice changes nothing.
    static std::string ForMessage(std::string_view path);

    // A tool's own report quoted in a message: every mention of the path, plain or as a file URI
    // (percent-encoded, as desktop tools write it), becomes ForMessage(path); the rest keeps its
    // line breaks and tabs but has its other control characters written out; and the whole is
    // shortened like a path when it is still longer than MaxQuotedBytes.
    static std::string ToolReportForMessage(std::string_view report, std::string_view path);

    // The text with control characters written out: "\t", "\n", "\r", "\xHH" for the other
    // ASCII controls and DEL, "\uHHHH" for the C1 controls and the marks that reorder text
    // (bidirectional embeddings, overrides, isolates and marks). Bytes that are not UTF-8 stay.
    static std::string EscapeControls(std::string_view text);

    // True when the path is empty or every character of it is Unicode white space (ASCII
    // blanks, no-break spaces, the ideographic space and the other separators). A path that is
    // not valid UTF-8 is never blank.
    static bool IsBlank(std::string_view path);
};

} // namespace harkel::core
