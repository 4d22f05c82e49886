// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AtomicFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
namespace {

// The file's mode bits alone. QFileInfo also reports what the current user
// may do (ReadUser, WriteUser), and QSaveFile hands all of it to the new file,
// where "this user may write" turns into the owner's write bit: for root, who
// may write anything, a read-only file would come back writable.
QFileDevice::Permissions ModeOf(const QFileInfo& info)
{
    constexpr QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return info.permissions() & modeBits;
}

} // namespace
#endif

QString WriteFileAtomically(const QString& path, const QByteArray& data)
{
#ifdef Q_OS_UNIX
    const QFileInfo existing(path);
    const bool replacing = existing.isFile();
    const QFileDevice::Permissions mode = replacing ? ModeOf(existing) : QFileDevice::Permissions();
#endif
    // Unbuffered: with Qt's write buffer a short write at commit time (the
    // disk filling up) goes unnoticed and the truncated file would replace
    // the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    const qint64 written = file.write(data);
    if (written != data.size()) {
        const QString reason = written >= 0 && file.error() == QFileDevice::NoError
            ? QCoreApplication::translate("AtomicFile", "%2 字节中只写入了 %1 字节").arg(written).arg(data.size())
            : file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
#ifdef Q_OS_UNIX
    // The new file gets the old one's mode exactly. Done after the content is
    // in place, so a file system without modes (a FAT stick) costs no save.
    // Windows has only a read-only attribute, which QSaveFile carries over.
    if (replacing)
        QFile::setPermissions(path, mode);
#endif
    return QString();
}
