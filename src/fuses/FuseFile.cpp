// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuses/FuseFile.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/IntegerText.h"
#include "base/SafeFile.h"
#include "fuses/FuseModel.h"
#include "fuses/PartDescription.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// The line is written by hand rather than through QDomDocument or
// QXmlStreamWriter: the file must stay byte for byte the one-line form other
// copies of the program read and write, which neither writer produces
// (they add declarations, indentation or self-closing tags).
QString MakeFuseFileText(const std::array<bool, 4>& groupPresent, const std::array<std::uint8_t, 4>& bytes)
{
    QString text = QStringLiteral("<fuse>");
    for (int group = 0; group < FuseGroupCount; ++group) {
        if (!groupPresent[group])
            continue;
        const QString element = QLatin1String(FuseGroups()[group].fileElement);
        text += QLatin1Char('<') + element + QLatin1Char('>') + QString::number(bytes[group]) + QLatin1String("</")
            + element + QLatin1Char('>');
    }
    return text + QStringLiteral("</fuse>");
}

void WriteFuseFile(const QString& path, const QString& line)
{
    const QString reason = WriteFileAtomically(path, line.toLatin1() + "\r\n");
    if (!reason.isEmpty())
        throw QeltaError(QCoreApplication::translate("FuseFile", "无法保存熔丝位设置文件“%1”：%2")
                             .arg(QDir::toNativeSeparators(path), reason));
}

std::array<std::optional<QString>, 4> ReadFuseFileElements(const QString& path)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    const TFileRead file = ReadRegularFile(path, MaxXmlFileSize);
    if (file.status == TFileReadStatus::Missing || file.status == TFileReadStatus::Failed)
        throw QeltaError(QCoreApplication::translate("FuseFile", "无法打开文件“%1”：%2").arg(shownPath, file.error));
    const QeltaError notFuseFile(QCoreApplication::translate("FuseFile", "“%1”不是熔丝位设置文件").arg(shownPath));
    if (file.status != TFileReadStatus::Ok || !file.complete)
        throw notFuseFile;
    const std::optional<QDomDocument> document = XmlDocumentOf(file.data);
    if (!document)
        throw notFuseFile;
    const QDomElement root = document->documentElement();

    std::array<std::optional<QString>, 4> elements;
    bool any = false;
    for (int group = 0; group < FuseGroupCount; ++group) {
        const QDomElement element = root.firstChildElement(QLatin1String(FuseGroups()[group].fileElement));
        if (!element.isNull()) {
            elements[group] = element.text();
            any = true;
        }
    }
    // Other XML (a part description picked by mistake, say) would otherwise
    // load as "no group present" and drop every fuse from later writes.
    if (!any && root.tagName() != QLatin1String("fuse"))
        throw notFuseFile;
    return elements;
}

std::array<std::optional<std::uint8_t>, 4> ReadFuseFile(const QString& path)
{
    const auto elements = ReadFuseFileElements(path);
    std::array<std::optional<std::uint8_t>, 4> bytes;
    for (int group = 0; group < FuseGroupCount; ++group) {
        if (elements[group])
            bytes[group] = static_cast<std::uint8_t>(StrToByte(*elements[group]));
    }
    return bytes;
}

QString FuseFileBaseName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.left(dot);
}
