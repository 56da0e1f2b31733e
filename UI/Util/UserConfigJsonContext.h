#pragma once

#include "UI/Util/UserConfig.h"

#include <QByteArray>
#include <optional>

namespace harkel::ui {

// The mapping between UserConfig and the text of "settings.json": keys spelled as the member
// names, in declaration order.
//
// Stateless; any thread.
class UserConfigJsonContext
{
public:
    // The file's exact text: "{", one "  \"Key\": value" line per member (a comma after all but
    // the last), "}", lines joined by a line feed, none at the end. Numbers in their shortest
    // round-trip form; strings in printable ASCII with every other character and " & ' + < > `
    // as \uXXXX. A width that is not finite, which JSON cannot hold, is written as its default.
    static QByteArray Serialize(const UserConfig& config);

    // The record the text holds, not sanitised; none for the literal null. Accepts a leading
    // byte-order mark and skips unknown keys whatever their value. Throws JsonFormatError for
    // anything else that is not a record: malformed JSON, a value of the wrong type for its key,
    // a worker count that is not an integer in the 32-bit range.
    static std::optional<UserConfig> Deserialize(const QByteArray& utf8);
};

} // namespace harkel::ui
