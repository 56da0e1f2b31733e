#pragma once

#include <QByteArray>
#include <QString>

namespace harkel::ui {

// core::RegularFile for Qt's types: a file from outside the program (the settings file, a theme)
// is read only when it is a regular file of bounded size, so that a FIFO, a device, a link to
// /dev/zero or a huge file can neither hang the caller nor exhaust its memory.
//
// Stateless; any thread. Blocks for the reads themselves.
class RegularFile
{
public:
    // The whole file at the native path when it is a regular file of at most maxBytes (a link
    // to one is followed); a file that grows past the limit while it is read is refused as well.
    // On failure error holds the reason: the system's ("No such file or directory"), "Not a
    // regular file", or "The file is larger than <n> MiB" (maxBytes in whole MiB).
    static bool Read(const QByteArray& nativePath, qint64 maxBytes, QByteArray& bytes,
                     QString& error);
};

} // namespace harkel::ui
