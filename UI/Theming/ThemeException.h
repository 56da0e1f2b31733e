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

private:
    QString m_message;
};

} // namespace harkel::ui
