#pragma once

#include <QString>
#include <stdexcept>

namespace harkel::ui {

// A theme that cannot be read or used; the message is complete and shown to the user as it is.
class ThemeException : public std::runtime_error
{
public:
    explicit ThemeException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}

    const QString& Message() const { return m_message; }

    // Messages quote a value from a theme file (or a theme's name) by this excerpt: at most
    // MaxQuotedCharacters characters, then "…" when there was more, so that a huge value never
    // makes a huge message.
    static constexpr qsizetype MaxQuotedCharacters = 80;
    static QString Excerpt(const QString& value)
    {
        if (value.size() <= MaxQuotedCharacters)
            return value;
        qsizetype cut = MaxQuotedCharacters;
        if (value[cut - 1].isHighSurrogate()) // never split a character beyond U+FFFF
            --cut;
        return value.left(cut) + QChar(0x2026);
    }

private:
    QString m_message;
};

} // namespace harkel::ui
