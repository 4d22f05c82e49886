// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/FuseReadback.h"

#include "base/AppPaths.h"
#include "base/Error.h"
#include "base/IntegerText.h"
#include "base/SafeFile.h"
#include "fuses/FuseModel.h"
#include "operations/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

// avrdude writes a few digits and a line end; anything near this size is not
// a read-back file, and reading no further keeps a stray huge file harmless.
constexpr qint64 maxReadbackBytes = 64 * 1024;
constexpr int unreadableValue = 255;

QString CannotOpenFileMessage(const QString& path, const QString& reason)
{
    return QCoreApplication::translate("FuseReadback", "无法打开文件“%1”：%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

QString ReadbackFilePath(const TAppPaths& paths, int group)
{
    return paths.dataDir() + QLatin1String(FuseGroups()[group].readbackFile);
}

TFuseReadback CollectFuseReadback(const QString& dataDir, bool runEndedWell, const QStringList& namedMemories)
{
    TFuseReadback result;
    // Reads one file, deleting it once read; the first error is kept.
    const auto readAndDelete = [&](const QString& path, const std::function<bool()>& read) {
        try {
            if (!read())
                return;
            QFile file(path);
            if (!file.remove() && result.firstError.isEmpty())
                result.firstError = CannotDeleteFileMessage(path, file.errorString());
        } catch (const QeltaError& error) {
            if (result.firstError.isEmpty())
                result.firstError = error.message();
        }
    };
    // One file: its value, whether it counts as read from the chip.
    const auto take = [&](const QString& path, std::optional<int>& value, std::optional<std::uint8_t>& fromChip) {
        readAndDelete(path, [&] {
            bool isNumber = false;
            value = ReadbackFileValue(path, &isNumber);
            if (value && runEndedWell && isNumber)
                fromChip = static_cast<std::uint8_t>(*value);
            return value.has_value();
        });
    };
    for (int group = 0; group < FuseGroupCount; ++group)
        take(dataDir + QLatin1String(FuseGroups()[group].readbackFile), result.values[group], result.fromChip[group]);
    const std::size_t named = std::size_t(namedMemories.size());
    result.namedValues.resize(named);
    result.namedFromChip.resize(named);
    result.namedBytes.resize(named);
    for (std::size_t i = 0; i < named; ++i) {
        const QString path = dataDir + NamedFuseReadbackFile(namedMemories.at(qsizetype(i)));
        readAndDelete(path, [&] {
            bool isNumber = false;
            result.namedValues[i] = ReadbackFileBytes(path, result.namedBytes[i], &isNumber);
            if (result.namedValues[i] && runEndedWell && isNumber)
                result.namedFromChip[i] = result.namedValues[i];
            return result.namedValues[i].has_value();
        });
    }
    return result;
}

void TFuseReadback::discardValues()
{
    values = {};
    fromChip = {};
    std::fill(namedValues.begin(), namedValues.end(), std::nullopt);
    std::fill(namedFromChip.begin(), namedFromChip.end(), std::nullopt);
    std::fill(namedBytes.begin(), namedBytes.end(), 0);
}

namespace {

// A read-back file's start, nullopt when there is none; throws when it cannot be read.
std::optional<TFileRead> ReadReadbackFile(const QString& path)
{
    // One byte beyond the limit tells a first line that fills the whole
    // window (and so may go on) from one that ends inside it.
    const TFileRead file = ReadRegularFile(path, maxReadbackBytes + 1);
    switch (file.status) {
    case TFileReadStatus::Missing:
        return std::nullopt;
    case TFileReadStatus::NotRegular:
        throw QeltaError(CannotOpenFileMessage(path, QCoreApplication::translate("FuseReadback", "它不是普通文件")));
    case TFileReadStatus::Failed:
        throw QeltaError(CannotOpenFileMessage(path, file.error));
    case TFileReadStatus::Ok:
        break;
    }
    return file;
}

// The first line of a read-back file as one byte: 255 for anything else.
int ByteOfRead(const TFileRead& file, bool* isNumber)
{
    const QByteArray& head = file.data;
    qsizetype end = 0;
    while (end < head.size() && head.at(end) != '\n' && head.at(end) != '\r')
        ++end;
    if (end > maxReadbackBytes)
        return unreadableValue;

    // The file holds ASCII digits; Latin-1 keeps any other byte as one
    // character so the integer reader rejects it. A number that is no byte
    // (256, -1) is as unusable as one that is no number.
    int value = unreadableValue;
    const bool number = TryStrToInt(QString::fromLatin1(head.constData(), end), value) && value >= 0 && value <= 255;
    if (isNumber)
        *isNumber = number && file.complete && IsAvrdudeDecimalByte(head);
    return number ? value : unreadableValue;
}

} // namespace

std::optional<std::uint32_t> ReadbackFileBytes(const QString& path, int& bytes, bool* isNumber)
{
    bytes = 0;
    if (isNumber)
        *isNumber = false;
    const std::optional<TFileRead> file = ReadReadbackFile(path);
    if (!file)
        return std::nullopt;
    QByteArray line = file->data;
    const qsizetype end = line.indexOf('\n');
    QByteArray rest;
    if (end >= 0) {
        rest = line.mid(end);
        line.truncate(end);
    }
    if (line.endsWith('\r')) {
        line.chop(1);
        rest.prepend('\r');
    }
    // One byte is read as ReadbackFileValue reads it (a stray "+225" included); several as a
    // list of bytes, each as avrdude writes one.
    const QList<QByteArray> pieces = line.split(',');
    if (pieces.size() == 1) {
        bytes = 1;
        return std::uint32_t(ByteOfRead(*file, isNumber));
    }
    bool exact = file->complete && pieces.size() <= 4 && (rest.isEmpty() || rest == "\n" || rest == "\r\n");
    std::uint32_t value = 0;
    for (qsizetype n = 0; n < pieces.size() && exact; ++n) {
        exact = IsAvrdudeDecimalByte(pieces.at(n));
        value |= std::uint32_t(pieces.at(n).toUInt()) << (8 * n);
    }
    if (!exact) {
        bytes = 1;
        return unreadableValue;
    }
    bytes = int(pieces.size());
    if (isNumber)
        *isNumber = true;
    return value;
}

std::optional<int> ReadbackFileValue(const QString& path, bool* isNumber)
{
    if (isNumber)
        *isNumber = false;
    const std::optional<TFileRead> file = ReadReadbackFile(path);
    if (!file)
        return std::nullopt;
    return ByteOfRead(*file, isNumber);
}

bool IsAvrdudeDecimalByte(const QByteArray& content)
{
    // avrdude writes "%u" and a line end ("\r\n" on Windows); nothing else, and never a leading zero.
    QByteArray digits = content;
    if (digits.endsWith('\n'))
        digits.chop(1);
    if (digits.endsWith('\r'))
        digits.chop(1);
    if (digits.isEmpty() || digits.size() > 3 || (digits.size() > 1 && digits.front() == '0'))
        return false;
    int value = 0;
    for (const char c : std::as_const(digits)) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= 255;
}

void RemoveReadbackFiles(const QString& dataDir, const QStringList& namedMemories)
{
    for (int group = 0; group < FuseGroupCount; ++group)
        RemoveLeftOverFile(dataDir + QLatin1String(FuseGroups()[group].readbackFile));
    for (const QString& memory : namedMemories)
        RemoveLeftOverFile(dataDir + NamedFuseReadbackFile(memory));
}

void RemoveLeftOverFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() || !(info.exists() || info.isSymLink()))
        return;
    QFile file(path);
    if (!file.remove())
        throw QeltaError(CannotDeleteFileMessage(path, file.errorString()));
}

QString CannotDeleteFileMessage(const QString& path, const QString& reason)
{
    return QCoreApplication::translate("FuseReadback", "无法删除文件“%1”：%2")
        .arg(QDir::toNativeSeparators(path), reason);
}
