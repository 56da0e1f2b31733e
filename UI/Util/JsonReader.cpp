/*
 * Reads a JSON text in one forward pass by recursive descent, handing chosen top-level members to
 * a callback as it goes. Nested values and unwanted members run through the same grammar checks,
 * but their content is not kept. A fault is thrown as an exception from wherever it is found, so
 * the callback may already have received earlier members by then.
 */
#include "UI/Util/JsonReader.h"

#include "Core/Platform/InvariantNumber.h"

namespace harkel::ui {
namespace {

// The methods share one position, m_pos. Each reading method starts at the first character of its
// construct and leaves the position just behind the last one; white space around it is the
// caller's business.
class Parser
{
public:
    using Wants = std::function<bool(const QString&)>;
    using Take = std::function<void(const QString&, const JsonValue&)>;

    // Only a view is kept, so the text must outlive the parser.
    explicit Parser(QStringView text) : m_text(text) {}

    bool ReadDocument(const Wants& wants, const Take& take)
    {
        SkipWhiteSpace();
        bool isObject = false;
        // Only this outermost object gets wants and take, which is why members of nested objects
        // are never offered to the caller.
        if (Peek() == u'{') {
            ReadMembers(1, &wants, &take);
            isObject = true;
        } else {
            // Anything else is checked whole, so that malformed text is told as such.
            const JsonValue value = ParseValue(0, true);
            // Only the literal null gets past this block. "[1]" fails as "object expected", while
            // "[1] x" is reported for its trailing content.
            if (value.Type != JsonValue::Kind::Null) {
                SkipWhiteSpace();
                if (m_pos != m_text.size())
                    Fail("content after the value");
                Fail("object expected");
            }
        }
        SkipWhiteSpace();
        if (m_pos != m_text.size())
            Fail("content after the value");
        return isObject;
    }

private:
    [[noreturn]] void Fail(const char* what) const
    {
        // The offset counts UTF-16 units and tells where reading stopped, which can be one past
        // the offending character.
        throw JsonFormatError("Invalid JSON at offset " + std::to_string(m_pos) + ": " + what);
    }

    bool AtEnd() const { return m_pos >= m_text.size(); }
    // The end reads as U+0000. No grammar rule accepts that character, so callers can compare
    // without testing for the end first, and a real U+0000 in the text fails as well.
    char16_t Peek() const { return AtEnd() ? u'\0' : m_text[m_pos].unicode(); }

    void SkipWhiteSpace()
    {
        while (!AtEnd()) {
            const char16_t c = Peek();
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                return;
            ++m_pos;
        }
    }

    void Expect(char16_t c, const char* what)
    {
        if (Peek() != c)
            Fail(what);
        ++m_pos;
    }

    void ExpectWord(QStringView word)
    {
        // mid() is cut at the end of the text, so a truncated "tru" compares unequal instead of
        // being read past. For "truex" the word matches, and the caller then fails on the x.
        if (m_text.mid(m_pos, word.size()) != word)
            Fail("unknown literal");
        m_pos += word.size();
    }

    // A scalar is built only when kept; an object or an array is only checked, whatever keep is,
    // and told by its kind.
    JsonValue ParseValue(int depth, bool keep)
    {
        if (AtEnd())
            Fail("value expected");
        JsonValue value;
        switch (Peek()) {
        case u'{':
            value.Type = JsonValue::Kind::Object;
            // Without wants the nested members are checked and dropped.
            ReadMembers(depth + 1);
            break;
        case u'[':
            value.Type = JsonValue::Kind::Array;
            SkipArray(depth + 1);
            break;
        case u'"':
            value.Type = JsonValue::Kind::String;
            ParseString(keep ? &value.Text : nullptr);
            break;
        case u't':
            ExpectWord(u"true");
            value.Type = JsonValue::Kind::Bool;
            value.Boolean = true;
            break;
        case u'f':
            ExpectWord(u"false");
            value.Type = JsonValue::Kind::Bool;
            break;
        case u'n':
            ExpectWord(u"null");
            break;
        // Whatever starts no other value is tried as a number, so a stray letter is reported as
        // "digit expected".
        default:
            value.Type = JsonValue::Kind::Number;
            ParseNumber(keep ? &value.Text : nullptr);
            break;
        }
        return value;
    }

    // The members of an object at this depth. A member whose key wants answers true is built and
    // handed to take; every other one is only checked (without wants, every one). Nesting is
    // bounded by MaxDepth, and so is the recursion.
    void ReadMembers(int depth, const Wants* wants = nullptr, const Take* take = nullptr)
    {
        // The outermost object has depth 1, so 64 levels pass and the 65th is refused before it
        // recurses further.
        if (depth > JsonReader::MaxDepth)
            Fail("nested too deeply");
        ++m_pos; // '{'
        SkipWhiteSpace();
        // The empty object is settled before the loop. Inside it a key is required after each
        // comma, which makes {"a":1,} fail.
        if (Peek() == u'}') {
            ++m_pos;
            return;
        }
        for (;;) {
            SkipWhiteSpace();
            if (Peek() != u'"')
                Fail("property name expected");
            QString key;
            ParseString(wants ? &key : nullptr);
            SkipWhiteSpace();
            Expect(u':', "':' expected");
            SkipWhiteSpace();
            // Asked before the value is read, so that the text of an unwanted string or number is
            // never built.
            const bool wanted = wants && (*wants)(key);
            const JsonValue value = ParseValue(depth, wanted);
            // Handed over at once, before the rest of the document is checked. Duplicate keys are
            // not detected: each wanted occurrence is delivered, in order.
            if (wanted)
                (*take)(key, value);
            SkipWhiteSpace();
            if (Peek() == u',') {
                ++m_pos;
                continue;
            }
            Expect(u'}', "',' or '}' expected");
            return;
        }
    }

    void SkipArray(int depth)
    {
        if (depth > JsonReader::MaxDepth)
            Fail("nested too deeply");
        ++m_pos; // '['
        SkipWhiteSpace();
        // As with objects, only an array without elements may close here; in "[1,]" the bracket
        // after the comma is taken for a value and fails.
        if (Peek() == u']') {
            ++m_pos;
            return;
        }
        for (;;) {
            SkipWhiteSpace();
            ParseValue(depth, false);
            SkipWhiteSpace();
            if (Peek() == u',') {
                ++m_pos;
                continue;
            }
            Expect(u']', "',' or ']' expected");
            return;
        }
    }

    char16_t ParseHex4()
    {
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char16_t c = Peek();
            // Needs no initial value, since Fail does not return.
            int digit;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            else
                Fail("four hexadecimal digits expected");
            // Each digit shifts the earlier ones by four bits: "00e9" gives 14, then 14 * 16 + 9 =
            // 233, which is U+00E9.
            unit = static_cast<char16_t>(unit * 16 + digit);
            ++m_pos;
        }
        return unit;
    }

    // The unescaped text goes to out, when given; else the string is only checked.
    void ParseString(QString* out)
    {
        ++m_pos;         // '"'
        QString dropped; // escapes are appended to it and discarded
        QString& text = out ? *out : dropped;
        for (;;) {
            if (AtEnd())
                Fail("unterminated string");
            const char16_t c = m_text[m_pos++].unicode();
            if (c == u'"')
                return;
            if (c < 0x20)
                Fail("control character in string");
            if (c != u'\\') {
                // Units of the text are copied as they stand; surrogates are checked for pairing
                // only when written as escapes.
                if (out)
                    out->append(QChar(c));
                continue;
            }
            // Emptied before each escape, so a skipped string never holds more than one escape's
            // text.
            if (!out)
                dropped.clear();
            if (AtEnd())
                Fail("unterminated escape");
            switch (m_text[m_pos++].unicode()) {
            case u'"':
                text.append(u'"');
                break;
            case u'\\':
                text.append(u'\\');
                break;
            case u'/':
                text.append(u'/');
                break;
            case u'b':
                text.append(u'\b');
                break;
            case u'f':
                text.append(u'\f');
                break;
            case u'n':
                text.append(u'\n');
                break;
            case u'r':
                text.append(u'\r');
                break;
            case u't':
                text.append(u'\t');
                break;
            case u'u':
                AppendUnicodeEscape(text);
                break;
            default:
                Fail("unknown escape");
            }
        }
    }

    // After "\u": one unit, or a high surrogate that must be followed by "\u" and a low one.
    void AppendUnicodeEscape(QString& out)
    {
        const char16_t unit = ParseHex4();
        if (QChar::isLowSurrogate(unit))
            Fail("lone low surrogate");
        out.append(QChar(unit));
        if (!QChar::isHighSurrogate(unit))
            return;
        if (m_text.mid(m_pos, 2) != u"\\u")
            Fail("lone high surrogate");
        m_pos += 2;
        const char16_t low = ParseHex4();
        if (!QChar::isLowSurrogate(low))
            Fail("lone high surrogate");
        out.append(QChar(low));
    }

    bool IsDigit() const { return !AtEnd() && Peek() >= u'0' && Peek() <= u'9'; }

    void Digits()
    {
        if (!IsDigit())
            Fail("digit expected");
        while (IsDigit())
            ++m_pos;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    void ParseNumber(QString* out)
    {
        const qsizetype start = m_pos;
        if (Peek() == u'-')
            ++m_pos;
        // A leading zero ends the integer part. In {"a":012} the number is 0, and the member loop
        // then fails on the 1.
        if (Peek() == u'0')
            ++m_pos;
        else
            Digits();
        if (Peek() == u'.') {
            ++m_pos;
            Digits();
        }
        if (Peek() == u'e' || Peek() == u'E') {
            ++m_pos;
            if (Peek() == u'+' || Peek() == u'-')
                ++m_pos;
            Digits();
        }
        // The slice is kept as written, without conversion, so no digits are lost to rounding.
        if (out)
            *out = m_text.mid(start, m_pos - start).toString();
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

bool JsonValue::IsIntegerNumber() const
{
    // Text from the parser already follows the number grammar, so the absence of a point and an
    // exponent is enough.
    return Type == Kind::Number && !Text.contains(u'.') && !Text.contains(u'e') &&
           !Text.contains(u'E');
}

double JsonValue::ToDouble() const
{
    // In the "C" locale whatever the program's locale is; it gives an infinity on overflow and
    // zero on underflow, which is what readers here want.
    const QByteArray ascii = Text.toLatin1();
    return core::InvariantNumber::ParseDouble(ascii.constData());
}

bool JsonReader::ReadObject(QStringView text, const std::function<bool(const QString&)>& wants,
                            const std::function<void(const QString&, const JsonValue&)>& take)
{
    return Parser(text).ReadDocument(wants, take);
}

} // namespace harkel::ui
