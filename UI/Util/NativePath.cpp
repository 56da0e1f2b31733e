/*
 * Converts between file name bytes and QString without losing bytes that are not UTF-8. Both
 * directions copy runs of ordinary text through Qt's converter and treat only the exceptional
 * bytes, or the surrogates standing for them, one at a time.
 */
#include "UI/Util/NativePath.h"

namespace harkel::ui {
namespace {

constexpr char16_t EscapeBase = 0xDC00; // + the byte (0x80 to 0xFF)

// The length of the valid UTF-8 sequence at `at`, or 0.
qsizetype ValidSequenceLength(const QByteArray& bytes, qsizetype at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    qsizetype length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2, code = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, code = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, code = lead & 0x07, minimum = 0x10000;
    else
        return 0;
    // A sequence cut off by the end of the name is invalid.
    if (at + length > bytes.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        if ((byte & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte & 0x3F);
    }
    // Overlong forms and surrogates are refused too. The bytes ED B2 80 would decode to U+DC80,
    // the very unit that stands for a lone byte 80; refused, they become three escapes and come
    // back unchanged.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// A lone surrogate in the escape range; the same unit after a high surrogate is half of a
// character beyond U+FFFF.
bool IsEscapeAt(const QString& text, qsizetype at)
{
    const char16_t c = text[at].unicode();
    return c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF &&
           !(at > 0 && text[at - 1].isHighSurrogate());
}

} // namespace

QString NativePath::Decode(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype runStart = 0;
    qsizetype at = 0;
    const auto flush = [&] {
        text += QString::fromUtf8(bytes.constData() + runStart, at - runStart);
    };
    while (at < bytes.size()) {
        const qsizetype length = ValidSequenceLength(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        flush();
        // The byte is at least 0x80 here, as smaller ones count as valid: FF becomes U+DCFF.
        text += QChar(char16_t(EscapeBase + static_cast<unsigned char>(bytes[at])));
        // Only one byte is skipped, so the next one is examined afresh and may start a valid
        // sequence.
        runStart = ++at;
    }
    flush();
    return text;
}

QByteArray NativePath::Encode(const QString& path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype runStart = 0;
    for (qsizetype at = 0; at < path.size(); ++at) {
        if (!IsEscapeAt(path, at))
            continue;
        bytes += QStringView(path).mid(runStart, at - runStart).toUtf8();
        // The reverse of Decode: U+DCFF minus 0xDC00 is FF again.
        bytes += static_cast<char>(path[at].unicode() - EscapeBase);
        runStart = at + 1;
    }
    bytes += QStringView(path).mid(runStart).toUtf8();
    return bytes;
}

} // namespace harkel::ui
