/*
 * Turns byte sizes, counts and file names held as bytes into QString text.
 */
#include "UI/Util/DisplayFormat.h"

#include "Core/Platform/ByteFormatter.h"

#include <QFile>
#include <QLocale>

namespace harkel::ui {

QString DisplayFormat::Bytes(std::int64_t bytes)
{
    return QString::fromStdString(core::ByteFormatter::Format(bytes));
}

QString DisplayFormat::Count(std::int64_t count)
{
    QLocale locale;
    // Clears this one flag and keeps the locale's other options, so 1234567 reads 1,234,567 in US
    // English.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<qlonglong>(count));
}

QString DisplayFormat::FileName(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

} // namespace harkel::ui
