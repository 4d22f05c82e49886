// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Reads from an open regular file until maxBytes are in or the file ends.
TFileRead ReadOpenFile(QFile& file, qint64 sizeHint, qint64 maxBytes)
{
    TFileRead result;
    // One byte beyond the limit tells a file that is exactly at it from a longer one.
    const qint64 want = maxBytes + 1;
    result.data.reserve(qsizetype(std::min(std::max<qint64>(sizeHint, 0), maxBytes) + 1));
    while (result.data.size() < want) {
        const QByteArray chunk = file.read(std::min<qint64>(want - result.data.size(), 64 * 1024));
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                result.status = TFileReadStatus::Failed;
                result.error = file.errorString();
                result.data.clear();
                return result;
            }
            break;
        }
        result.data += chunk;
    }
    result.status = TFileReadStatus::Ok;
    result.complete = result.data.size() <= maxBytes;
    if (!result.complete)
        result.data.truncate(qsizetype(maxBytes));
    return result;
}

TFileRead Status(TFileReadStatus status, const QString& error = QString())
{
    TFileRead result;
    result.status = status;
    result.error = error;
    return result;
}

} // namespace

// ---- Platform spot -------------------------------------------------------------------------
// On Unix-like systems the path is looked at first (stat), so a device node or pipe is never
// even opened: opening some devices does something (a tape rewinds, a serial line drops). The
// file is then opened without waiting (O_NONBLOCK: a pipe put in its place meanwhile does not
// block open()) and looked at again through the open handle (fstat), so what is read is what was
// checked. Symbolic links are followed on purpose: a link to a regular file is a fine way to
// install a file, and fstat sees the file the link leads to.
// On Windows pipes and devices have names of their own (\\.\pipe\..., COM1) that QFileInfo does
// not take for files, and QFile reports a handle that is not a disk file as sequential.
#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileRead ReadRegularFile(const QString& path, qint64 maxBytes)
{
    if (path.isEmpty())
        return Status(TFileReadStatus::Missing, qt_error_string(ENOENT));
    const QByteArray name = QFile::encodeName(path);
    struct stat before { };
    if (::stat(name.constData(), &before) != 0) {
        const int error = errno;
        return Status(error == ENOENT || error == ENOTDIR ? TFileReadStatus::Missing : TFileReadStatus::Failed,
            qt_error_string(error));
    }
    if (!S_ISREG(before.st_mode))
        return Status(TFileReadStatus::NotRegular);

    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return Status(error == ENOENT || error == ENOTDIR ? TFileReadStatus::Missing : TFileReadStatus::Failed,
            qt_error_string(error));
    }
    struct stat opened { };
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return Status(TFileReadStatus::NotRegular);
    }
    // Reads of a regular file never wait anyway; plain blocking mode is what QFile expects.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Status(TFileReadStatus::Failed, file.errorString());
    }
    return ReadOpenFile(file, opened.st_size, maxBytes);
}
#else
TFileRead ReadRegularFile(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        QFile missing(path);
        (void)missing.open(QIODevice::ReadOnly); // only for the system's words for it
        return Status(TFileReadStatus::Missing, missing.errorString());
    }
    if (!info.isFile())
        return Status(TFileReadStatus::NotRegular);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status(file.exists() ? TFileReadStatus::Failed : TFileReadStatus::Missing, file.errorString());
    if (file.isSequential())
        return Status(TFileReadStatus::NotRegular);
    return ReadOpenFile(file, file.size(), maxBytes);
}
#endif
// ---------------------------------------------------------------------------------------------
