#include "UI/Util/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harkel::ui {
namespace {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

RegularFile::Opened RegularFile::Open(const QByteArray& nativePath, qint64 maxBytes)
{
    Opened opened;
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        opened.Refused = Refusal::SystemError;
        opened.SystemError = errno;
        return opened;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        opened.Refused = Refusal::SystemError;
        opened.SystemError = errno;
    } else if (!S_ISREG(info.st_mode)) {
        opened.Refused = Refusal::NotRegular;
    } else if (info.st_size > maxBytes) {
        opened.Refused = Refusal::TooLarge;
    } else if (const int flags = ::fcntl(fd, F_GETFL);
               flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // A regular file reads the same either way, but a network or FUSE file system may take
        // the flag at its word and answer EAGAIN.
        opened.Refused = Refusal::SystemError;
        opened.SystemError = errno;
    } else {
        opened.Descriptor = fd;
        opened.Size = static_cast<qint64>(info.st_size);
        return opened;
    }
    ::close(fd);
    return opened;
}

bool RegularFile::Read(const QByteArray& nativePath, qint64 maxBytes, QByteArray& bytes,
                       QString& error)
{
    const QString tooLarge =
        QStringLiteral("The file is larger than %1 MiB").arg(maxBytes / (1024 * 1024));
    const Opened opened = Open(nativePath, maxBytes);
    switch (opened.Refused) {
    case Refusal::None:
        break;
    case Refusal::SystemError:
        error = SystemReason(opened.SystemError);
        return false;
    case Refusal::NotRegular:
        error = QStringLiteral("Not a regular file");
        return false;
    case Refusal::TooLarge:
        error = tooLarge;
        return false;
    }

    const int fd = opened.Descriptor;
    // One byte more than allowed tells a file that grew meanwhile.
    QByteArray read(static_cast<qsizetype>(opened.Size) + 1, Qt::Uninitialized);
    qsizetype size = 0;
    bool ok = false;
    for (;;) {
        if (size == read.size()) {
            if (size > maxBytes)
                break;
            read.resize(std::min<qsizetype>(size * 2 + 4096, maxBytes + 1));
        }
        const ssize_t got = ::read(fd, read.data() + size, static_cast<size_t>(read.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = SystemReason(errno);
            break;
        }
        if (got == 0) {
            ok = true;
            break;
        }
        size += got;
    }
    ::close(fd);
    if (size > maxBytes) {
        error = tooLarge;
        return false;
    }
    if (!ok)
        return false;
    read.truncate(size);
    bytes = std::move(read);
    error.clear();
    return true;
}

} // namespace harkel::ui
