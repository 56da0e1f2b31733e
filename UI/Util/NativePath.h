#pragma once

#include <QByteArray>
#include <QString>

namespace harkel::ui {

// File names on Linux are bytes, not always UTF-8. Qt's own conversion replaces bytes that are
// not UTF-8, after which the name no longer reaches the file (and Qt's directory listing leaves
// such names out). This codec keeps every byte: a byte that is not part of valid UTF-8 becomes
// the lone surrogate U+DC80 + (byte − 0x80), which no valid name holds, and comes back as that
// byte. Texts without such bytes convert exactly as with QFile::encodeName/decodeName.
//
// Stateless; any thread.
class NativePath
{
public:
    static QString Decode(const QByteArray& bytes);
    static QByteArray Encode(const QString& path);
};

} // namespace harkel::ui
