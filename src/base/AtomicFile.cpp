#include "base/AtomicFile.h"

#include <QCoreApplication>
#include <QSaveFile>

QString WriteFileAtomically(const QString& path, const QByteArray& data)
{
    // Unbuffered: with Qt's write buffer a short write at commit time (the
    // disk filling up) goes unnoticed and the truncated file would replace
    // the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    const qint64 written = file.write(data);
    if (written != data.size()) {
        const QString reason = written >= 0 && file.error() == QFileDevice::NoError
            ? QCoreApplication::translate("AtomicFile", "only %1 of %2 bytes could be written")
                  .arg(written)
                  .arg(data.size())
            : file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}
