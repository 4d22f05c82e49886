#include "operations/FuseReadback.h"

#include "base/AppPaths.h"
#include "base/Error.h"
#include "fuses/FuseModel.h"
#include "fuses/IntegerText.h"
#include "operations/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// avrdude writes a few digits and a line end; anything near this size is not
// a read-back file, and reading no further keeps a stray huge file harmless.
constexpr qint64 maxReadbackBytes = 64 * 1024;
constexpr int unreadableValue = 255;

} // namespace

QString ReadbackFilePath(const TAppPaths& paths, int group)
{
    return paths.dataDir() + QLatin1String(FuseGroups()[group].readbackFile);
}

std::optional<int> ReadbackFileValue(const QString& path, bool* isNumber)
{
    if (isNumber)
        *isNumber = false;
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;

    QFile file(path);
    // A directory opens fine on some systems but is no file to read a value from.
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        const QString reason
            = info.isDir() ? QCoreApplication::translate("FuseReadback", "It is a directory") : file.errorString();
        throw QeltaError(QCoreApplication::translate("FuseReadback", "Cannot open file \"%1\". %2")
                             .arg(QDir::toNativeSeparators(path), reason));
    }

    // One byte beyond the limit tells a first line that fills the whole
    // window (and so may go on) from one that ends inside it.
    const QByteArray head = file.read(maxReadbackBytes + 1);
    qsizetype end = 0;
    while (end < head.size() && head.at(end) != '\n' && head.at(end) != '\r')
        ++end;
    if (end > maxReadbackBytes)
        return unreadableValue;

    // The file holds ASCII digits; Latin-1 keeps any other byte as one
    // character so the integer reader rejects it.
    int value = unreadableValue;
    const bool number = TryStrToInt(QString::fromLatin1(head.constData(), end), value);
    if (isNumber)
        *isNumber = number;
    return value;
}
