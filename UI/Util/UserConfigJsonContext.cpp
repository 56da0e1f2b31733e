/*
 * Converts between the record and its JSON text by way of one table, Keys, which ties each key's
 * name to a pointer to its member. Serialize walks the table in order and visits each entry with
 * ValueWriter; Deserialize looks up each key the reader reports and visits its entry with
 * ValueReader. A new setting of a type already in Member needs a row here and a larger array size;
 * a new type also needs an alternative in Member and an overload in both visitors. A bad value
 * throws, and the partly filled record is dropped with the call.
 */
#include "UI/Util/UserConfigJsonContext.h"

#include "UI/Util/JsonReader.h"

#include <QStringDecoder>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <variant>

namespace harkel::ui {
namespace {

using Member = std::variant<bool UserConfig::*, double UserConfig::*,
                            std::optional<QString> UserConfig::*, std::optional<int> UserConfig::*>;

// The alternative held in Field selects the visitor's overload, so the table alone decides which
// JSON type a key takes.
struct Key
{
    const char* Name; // plain ASCII
    Member Field;
};

// Declaration order, which is also the file's order.
const std::array<Key, 13> Keys{{
    {"TreePaneVisible", &UserConfig::TreePaneVisible},
    {"MiddlePaneVisible", &UserConfig::MiddlePaneVisible},
    {"ListPaneVisible", &UserConfig::ListPaneVisible},
    {"TreePaneWidth", &UserConfig::TreePaneWidth},
    {"ListPaneWidth", &UserConfig::ListPaneWidth},
    {"ThemeName", &UserConfig::ThemeName},
    {"ListSortColumn", &UserConfig::ListSortColumn},
    {"ListSortDescending", &UserConfig::ListSortDescending},
    {"WorkerCountOverride", &UserConfig::WorkerCountOverride},
    {"FollowSymlinks", &UserConfig::FollowSymlinks},
    {"CrossFilesystemBoundaries", &UserConfig::CrossFilesystemBoundaries},
    {"DensityPreset", &UserConfig::DensityPreset},
    {"FreeSpaceVisible", &UserConfig::FreeSpaceVisible},
}};

// ---- writing -------------------------------------------------------------------------------

// The shortest digits that read back to the same double, laid out as fixed notation when the
// decimal exponent lies in [-4, 15) (240, 312.5, 0.0001) and as d.dddE+XX otherwise (1E+15,
// 1E-05).
void AppendNumber(QByteArray& out, double value)
{
    char buffer[64];
    // The value must be finite, since the steps below rely on an exponent part being there.
    // Without a precision to_chars gives the shortest digits that round-trip: 312.5 becomes
    // "3.125e+02", which is split into the mantissa "3.125" and the exponent 2. The longest such
    // text fits the buffer easily.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    int exponent = 0;
    // from_chars accepts a minus sign but no plus sign, so a plus is stepped over first.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), result.ptr, exponent);

    if (!mantissa.empty() && mantissa.front() == '-') {
        out.append('-');
        mantissa.remove_prefix(1);
    }
    // The digits without the point, "3125" for 312.5; the exponent alone now says where the point
    // belongs.
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;

    // Scientific layout, with the exponent padded to two digits: 1.5e-7 gives "1.5E-07", and a
    // single digit gets no point, as in "1E+15".
    if (exponent >= 15 || exponent < -4) {
        out.append(digits[0]);
        if (digits.size() > 1)
            out.append('.').append(digits.data() + 1, static_cast<qsizetype>(digits.size() - 1));
        out.append('E').append(exponent < 0 ? '-' : '+');
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            out.append('0');
        out.append(QByteArray::number(magnitude));
        return;
    }
    // For 0.0001 the exponent is -4, so three zeros follow "0." before the digit 1.
    if (exponent < 0) {
        out.append("0.").append(QByteArray(-exponent - 1, '0')).append(digits.c_str());
        return;
    }
    const size_t integerDigits = static_cast<size_t>(exponent) + 1;
    // No fraction is left: 240 has the digits "24" and three integer places, so one zero is added.
    // Zero itself has one digit and one place and comes out as "0".
    if (digits.size() <= integerDigits) {
        out.append(digits.c_str())
            .append(QByteArray(static_cast<qsizetype>(integerDigits - digits.size()), '0'));
        return;
    }
    // 312.5 has three integer places, so "3125" is split into "312" and "5".
    out.append(digits.data(), static_cast<qsizetype>(integerDigits))
        .append('.')
        .append(digits.data() + integerDigits,
                static_cast<qsizetype>(digits.size() - integerDigits));
}

void AppendUnicodeEscape(QByteArray& out, char16_t unit)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    out.append("\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        out.append(Hex[(unit >> shift) & 0xF]);
}

void AppendString(QByteArray& out, const QString& text)
{
    out.append('"');
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        // Inside this switch continue goes on to the next character of the text, while break
        // leaves the switch for the range tests below.
        switch (c) {
        case u'\\':
            out.append("\\\\");
            continue;
        case u'\n':
            out.append("\\n");
            continue;
        case u'\r':
            out.append("\\r");
            continue;
        case u'\t':
            out.append("\\t");
            continue;
        case u'\b':
            out.append("\\b");
            continue;
        case u'\f':
            out.append("\\f");
            continue;
        case u'"':
        case u'&':
        case u'\'':
        case u'+':
        case u'<':
        case u'>':
        case u'`':
            AppendUnicodeEscape(out, c);
            continue;
        default:
            break;
        }
        if (c >= 0x20 && c <= 0x7E) {
            out.append(static_cast<char>(c));
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            AppendUnicodeEscape(out, c);
            AppendUnicodeEscape(out, text[++i].unicode());
        } else if (QChar::isSurrogate(c)) {
            // A lone half would make a file the reader rejects whole.
            AppendUnicodeEscape(out, 0xFFFD);
        } else {
            AppendUnicodeEscape(out, c);
        }
    }
    out.append('"');
}

// Appends the JSON form of one member to the caller's buffer. DefaultWidth matters to the double
// overload alone.
struct ValueWriter
{
    QByteArray& Out;
    const UserConfig& Config;
    double DefaultWidth;

    void operator()(bool UserConfig::*field) const { Out.append(Config.*field ? "true" : "false"); }
    void operator()(double UserConfig::*field) const
    {
        const double width = Config.*field;
        AppendNumber(Out, std::isfinite(width) ? width : DefaultWidth);
    }
    void operator()(std::optional<QString> UserConfig::*field) const
    {
        if (const auto& text = Config.*field)
            AppendString(Out, *text);
        else
            Out.append("null");
    }
    void operator()(std::optional<int> UserConfig::*field) const
    {
        if (const auto& count = Config.*field)
            Out.append(QByteArray::number(*count));
        else
            Out.append("null");
    }
};

// ---- reading -------------------------------------------------------------------------------

[[noreturn]] void Reject(const char* key, const char* what)
{
    throw JsonFormatError(std::string(key) + ": " + what);
}

// Stores one JSON value in the member its key names, after checking its type. Null is accepted
// only for the optional members: "ThemeName": null clears the theme, whereas a null TreePaneWidth
// makes the whole text rejected. A key that is missing never gets here, so its member keeps the
// default.
struct ValueReader
{
    UserConfig& Config;
    const JsonValue& Value;
    const char* Key;

    void operator()(bool UserConfig::*field) const
    {
        if (Value.Type != JsonValue::Kind::Bool)
            Reject(Key, "true or false expected");
        Config.*field = Value.Boolean;
    }
    void operator()(double UserConfig::*field) const
    {
        if (Value.Type != JsonValue::Kind::Number)
            Reject(Key, "number expected");
        Config.*field = Value.ToDouble(); // too large: an infinity, sanitised later
    }
    void operator()(std::optional<QString> UserConfig::*field) const
    {
        if (Value.Type == JsonValue::Kind::Null)
            Config.*field = std::nullopt;
        else if (Value.Type == JsonValue::Kind::String)
            Config.*field = Value.Text;
        else
            Reject(Key, "string or null expected");
    }
    void operator()(std::optional<int> UserConfig::*field) const
    {
        if (Value.Type == JsonValue::Kind::Null) {
            Config.*field = std::nullopt;
            return;
        }
        if (!Value.IsIntegerNumber())
            Reject(Key, "integer or null expected");
        const QByteArray digits = Value.Text.toLatin1();
        int count = 0;
        // from_chars reports overflow instead of wrapping, so 3000000000 is rejected. The check on
        // ptr demands that the whole text was used, so a number is never accepted for its leading
        // digits alone.
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), count);
        if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
            Reject(Key, "integer out of range");
        Config.*field = count;
    }
};

} // namespace

QByteArray UserConfigJsonContext::Serialize(const UserConfig& config)
{
    const UserConfig& defaults = UserConfig::Default();
    QByteArray out("{\n");
    for (size_t i = 0; i < Keys.size(); ++i) {
        const Key& key = Keys[i];
        out.append("  \"").append(key.Name).append("\": ");
        // Each width falls back to its own default, 320 for ListPaneWidth; the 0 for other types
        // is never written.
        const double defaultWidth = std::holds_alternative<double UserConfig::*>(key.Field)
                                        ? defaults.*std::get<double UserConfig::*>(key.Field)
                                        : 0;
        std::visit(ValueWriter{out, config, defaultWidth}, key.Field);
        out.append(i + 1 < Keys.size() ? ",\n" : "\n");
    }
    out.append('}');
    return out;
}

std::optional<UserConfig> UserConfigJsonContext::Deserialize(const QByteArray& utf8)
{
    // Read as UTF-8 text: one byte-order mark is dropped, malformed sequences become U+FFFD. The
    // decoder keeps the mark so that only this code drops it: a second one is malformed JSON.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(utf8);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Only the known keys are kept; every other value is checked and dropped as it is read.
    UserConfig config;
    // Names match case-sensitively, so "themename" counts as unknown and is skipped. The pointer
    // leads into the constant table and stays valid.
    const auto find = [](const QString& name) -> const Key* {
        for (const Key& key : Keys) {
            if (name == QLatin1String(key.Name))
                return &key;
        }
        return nullptr;
    };
    // The second callback dereferences find without a check, which relies on ReadObject passing it
    // only names that the first one accepted.
    const bool isObject = JsonReader::ReadObject(
        text, [&](const QString& name) { return find(name) != nullptr; },
        [&](const QString& name, const JsonValue& value) {
            const Key& key = *find(name);
            std::visit(ValueReader{config, value, key.Name}, key.Field);
        });
    // This is the literal null, which is no error; malformed text has thrown by now.
    if (!isObject)
        return std::nullopt;
    return config;
}

} // namespace harkel::ui
