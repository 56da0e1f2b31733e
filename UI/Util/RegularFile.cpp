#include "UI/Util/RegularFile.h"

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

bool RegularFile::Read(const QByteArray& nativePath, qint64 maxBytes, QByteArray& bytes,
                       QString& error)
{
    const QString tooLarge =
        QStringLiteral("The file is larger than %1 MiB").arg(maxBytes / (1024 * 1024));
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = SystemReason(errno);
        return false;
    }
    struct stat info
    {
    };
    bool ok = false;
    if (::fstat(fd, &info) != 0) {
        error = SystemReason(errno);
    } else if (!S_ISREG(info.st_mode)) {
        error = QStringLiteral("Not a regular file");
    } else if (info.st_size > maxBytes) {
        error = tooLarge;
    } else {
        // One byte more than allowed tells a file that grew meanwhile.
        QByteArray read(static_cast<qsizetype>(info.st_size) + 1, Qt::Uninitialized);
        qsizetype size = 0;
        for (;;) {
            if (size == read.size()) {
                if (size > maxBytes)
                    break;
                read.resize(std::min<qsizetype>(size * 2 + 4096, maxBytes + 1));
            }
            const ssize_t got =
                ::read(fd, read.data() + size, static_cast<size_t>(read.size() - size));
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
        if (size > maxBytes) {
            ok = false;
            error = tooLarge;
        }
        if (ok) {
            read.truncate(size);
            bytes = std::move(read);
            error.clear();
        }
    }
    ::close(fd);
    return ok;
}

} // namespace harkel::ui
