#pragma once

#include <QByteArray>
#include <QString>

namespace harkel::ui {

// Reads a file that comes from outside the program (the settings file, a theme, a plan) only
// when it is a regular file of bounded size, so that a FIFO, a device, a link to /dev/zero or a
// huge file can neither hang the caller nor exhaust its memory.
//
// The file is opened once, with O_NONBLOCK (opening a FIFO never waits for a writer), and checked
// with fstat after the open, so what is read is what was checked, whatever is renamed into its
// place meanwhile. Stateless; any thread. Blocks for the reads themselves.
class RegularFile
{
public:
    enum class Refusal
    {
        None,
        SystemError, // the open or the fstat failed
        NotRegular,
        TooLarge,
    };

    struct Opened
    {
        int Descriptor = -1; // open for reading, close-on-exec and blocking; the caller closes it
        Refusal Refused = Refusal::None;
        int SystemError = 0; // errno, for Refusal::SystemError
        qint64 Size = 0;     // as fstat saw it
    };

    // The file at the native path, opened when it is a regular file of at most maxBytes (a link
    // to one is followed), for a reader that streams it (a plan of gigabytes). The limit holds
    // for the size fstat saw: a reader that must stay bounded while the file grows counts what it
    // reads, as Read does.
    static Opened Open(const QByteArray& nativePath, qint64 maxBytes);

    // The whole file at the native path when it is a regular file of at most maxBytes (a link
    // to one is followed); a file that grows past the limit while it is read is refused as well.
    // On failure error holds the reason: the system's ("No such file or directory"), "Not a
    // regular file", or "The file is larger than <n> MiB" (maxBytes in whole MiB).
    static bool Read(const QByteArray& nativePath, qint64 maxBytes, QByteArray& bytes,
                     QString& error);
};

} // namespace harkel::ui
