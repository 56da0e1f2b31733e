// A theme file of any bytes, decoded as the theme manager decodes it: it parses or fails with a
// theme error, never a crash, a hang or unbounded memory.
#include "UI/Theming/ThemeDictionaryParser.h"
#include "UI/Theming/ThemeException.h"

#include <QStringDecoder>
#include <cstdint>

using namespace harkel::ui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringDecoder decoder(
        QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    try {
        ThemeDictionaryParser::Parse(text);
    } catch (const ThemeException& error) {
        if (error.Message().isEmpty())
            std::abort();
    }
    return 0;
}
