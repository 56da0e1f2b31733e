/*
 * Passes a bounded file read on to the core reader and converts its results to Qt's types; on
 * failure only error is set and bytes keeps its earlier value.
 */
#include "UI/Util/RegularFile.h"

#include "Core/Platform/RegularFile.h"

#include <string>

namespace harkel::ui {

bool RegularFile::Read(const QByteArray& nativePath, qint64 maxBytes, QByteArray& bytes,
                       QString& error)
{
    std::string read;
    std::string failure;
    if (!core::RegularFile::Read(nativePath.toStdString(), maxBytes, read, failure)) {
        error = QString::fromLocal8Bit(failure);
        return false;
    }
    bytes = QByteArray::fromStdString(read);
    error.clear();
    return true;
}

} // namespace harkel::ui
