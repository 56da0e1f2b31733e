// A settings file of any bytes: it reads as a record or fails with a format error; a record
// read is written and read back equal, and written again to the same text.
#include "UI/Util/JsonReader.h"
#include "UI/Util/UserConfig.h"
#include "UI/Util/UserConfigJsonContext.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace harkel::ui;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// A width JSON cannot hold is written as its default.
double Written(double width, double fallback)
{
    return std::isfinite(width) ? width : fallback;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<UserConfig> read;
    try {
        read = UserConfigJsonContext::Deserialize(bytes);
    } catch (const JsonFormatError&) {
        return 0;
    }
    if (!read)
        return 0;

    const UserConfig& defaults = UserConfig::Default();
    UserConfig expected = *read;
    expected.TreePaneWidth = Written(read->TreePaneWidth, defaults.TreePaneWidth);
    expected.ListPaneWidth = Written(read->ListPaneWidth, defaults.ListPaneWidth);
    const QByteArray text = UserConfigJsonContext::Serialize(*read);
    const std::optional<UserConfig> back = UserConfigJsonContext::Deserialize(text);
    Check(back && *back == expected);
    Check(UserConfigJsonContext::Serialize(*back) == text);
    return 0;
}
