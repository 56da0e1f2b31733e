/*
 * Turns the text of single theme values into typed values. The public parsers lean on helpers that
 * return null for malformed text: ReadNumber checks the whole grammar of one number,
 * ReadNumberList splits a list and passes its parts to ReadNumber, and ReadHexColor decodes the
 * digits after "#". A null, or a list of the wrong length, falls through to Reject, which throws
 * with an excerpt of the text, so no partly read value is returned.
 */
#include "UI/Theming/ResourceValueParser.h"

#include "Core/Platform/InvariantNumber.h"
#include "UI/Theming/ThemeException.h"

#include <QRegularExpression>
#include <optional>

namespace harkel::ui {
namespace {

// Being noreturn, it lets the parsers end in a call to it without a return statement after it.
[[noreturn]] void Reject(const QString& text, const char* what)
{
    throw ThemeException(QLatin1Char('\'') + ThemeException::Excerpt(text) +
                         QStringLiteral("' is not a valid ") + QLatin1String(what) +
                         QLatin1Char('.'));
}

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads [sign] digits [. digits] [e [sign] digits] over the whole text; group separators are
// skipped in the integer part when allowed. Null when the text is not such a number.
std::optional<double> ReadNumber(QStringView text, bool allowGroupSeparators)
{
    // Collects the number again in plain ASCII, without group separators or a leading "+", for the
    // conversion at the end.
    QByteArray plain;
    plain.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-'))
            plain.append('-');
        ++i;
    }
    // Counts the digits on both sides of the point together, so "5." and ".5" are numbers while
    // "." and "-" are not.
    int mantissaDigits = 0;
    for (; i < n; ++i) {
        if (IsAsciiDigit(text[i])) {
            plain.append(char(text[i].unicode()));
            ++mantissaDigits;
        } else if (allowGroupSeparators && text[i] == QLatin1Char(',') && mantissaDigits > 0) {
            // A separator counts only after a first digit, and the size of the groups is not
            // checked: "1,234" reads as 1234, ",5" is refused.
            continue;
        } else {
            break;
        }
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        plain.append('.');
        for (++i; i < n && IsAsciiDigit(text[i]); ++i, ++mantissaDigits)
            plain.append(char(text[i].unicode()));
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        plain.append('e');
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            plain.append(char(text[i++].unicode()));
        const qsizetype exponentStart = i;
        for (; i < n && IsAsciiDigit(text[i]); ++i)
            plain.append(char(text[i].unicode()));
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (i == exponentStart)
            return std::nullopt;
    }
    // Anything left over, as in "12px", makes the whole text invalid.
    if (i != n)
        return std::nullopt;
    // In the C locale, whatever the process's locale; an overflow gives infinity.
    return core::InvariantNumber::ParseDouble(plain.constData());
}

// The numbers of a list form, separated by a comma (blanks around it allowed) or by blanks.
std::optional<QList<double>> ReadNumberList(const QString& text)
{
    // The comma form comes first so that "10 , 4" splits once, into "10" and "4". Two commas in a
    // row leave an empty part, which ReadNumber refuses.
    static const QRegularExpression separator(QStringLiteral("\\s*,\\s*|\\s+"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QList<double> numbers;
    for (const QString& part : trimmed.split(separator)) {
        const std::optional<double> number = ReadNumber(part, false);
        if (!number)
            return std::nullopt;
        numbers.append(*number);
    }
    return numbers;
}

int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

std::optional<QColor> ReadHexColor(QStringView digits)
{
    const qsizetype n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8)
        return std::nullopt;
    const bool shortForm = n <= 4;
    const qsizetype channels = shortForm ? n : n / 2;
    // The slots are alpha, red, green, blue; alpha starts at 255 so that forms without it are
    // opaque. "80ff0000" fills them with 128, 255, 0, 0.
    int values[4] = {255, 0, 0, 0};
    for (qsizetype c = 0; c < channels; ++c) {
        int value = 0;
        if (shortForm) {
            const int digit = HexValue(digits[c]);
            if (digit < 0)
                return std::nullopt;
            // Multiplying by 17 doubles the hex digit: "8" becomes 0x88, or 136, and "f" becomes
            // 255.
            value = digit * 17;
        } else {
            const int high = HexValue(digits[2 * c]);
            const int low = HexValue(digits[2 * c + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            value = high * 16 + low;
        }
        // Without alpha the channels are r, g, b and fill slots 1 to 3.
        values[channels == 4 ? c : c + 1] = value;
    }
    return QColor(values[1], values[2], values[3], values[0]);
}

} // namespace

QColor ResourceValueParser::ParseColor(const QString& text)
{
    if (text.startsWith(QLatin1Char('#'))) {
        if (const std::optional<QColor> color = ReadHexColor(QStringView(text).mid(1)))
            return *color;
    } else {
        // Only plain letters reach Qt's name lookup, so a name with a digit or an inner blank is
        // refused.
        static const QRegularExpression letters(QStringLiteral("^[A-Za-z]+$"));
        if (letters.match(text).hasMatch() && QColor::isValidColorName(text))
            return QColor::fromString(text).toRgb();
    }
    Reject(text, "color");
}

double ResourceValueParser::ParseNumber(const QString& text)
{
    if (const std::optional<double> number = ReadNumber(text.trimmed(), true))
        return *number;
    Reject(text, "number");
}

Thickness ResourceValueParser::ParseThickness(const QString& text)
{
    const std::optional<QList<double>> n = ReadNumberList(text);
    if (n && n->size() == 1)
        return {(*n)[0], (*n)[0], (*n)[0], (*n)[0]};
    // "10,4" gives 10 on the left and right and 4 at the top and bottom. Three numbers match no
    // case and are rejected.
    if (n && n->size() == 2)
        return {(*n)[0], (*n)[1], (*n)[0], (*n)[1]};
    if (n && n->size() == 4)
        return {(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
    Reject(text, "thickness");
}

CornerRadius ResourceValueParser::ParseCornerRadius(const QString& text)
{
    const std::optional<QList<double>> n = ReadNumberList(text);
    if (n && n->size() == 1)
        return {(*n)[0], (*n)[0], (*n)[0], (*n)[0]};
    // "8,0" rounds both top corners by 8 and leaves both bottom corners square.
    if (n && n->size() == 2)
        return {(*n)[0], (*n)[0], (*n)[1], (*n)[1]};
    if (n && n->size() == 4)
        return {(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
    Reject(text, "corner radius");
}

FontFamily ResourceValueParser::ParseFontFamily(const QString& text)
{
    FontFamily family;
    // "fonts:Inter#Inter, serif" gives "Inter" and "serif". An empty part, as in "a,,b" or "a#",
    // rejects the whole text rather than being skipped.
    for (const QString& part : text.split(QLatin1Char(','))) {
        QString name = part.trimmed();
        if (const qsizetype hash = name.lastIndexOf(QLatin1Char('#')); hash >= 0)
            name = name.mid(hash + 1).trimmed();
        if (name.isEmpty())
            Reject(text, "font family");
        family.Names.append(name);
    }
    return family;
}

} // namespace harkel::ui
