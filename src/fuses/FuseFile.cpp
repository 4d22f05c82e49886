// SPDX-License-Identifier: GPL-3.0-or-later
// Fuse settings files: the one-line XML the program writes, and its checked readers.
#include "fuses/FuseFile.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/IntegerText.h"
#include "base/SafeFile.h"
#include "fuses/DeviceFacts.h"
#include "fuses/FuseModel.h"
#include "fuses/PartDescription.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

// The line is written by hand rather than through QDomDocument or
// QXmlStreamWriter: the file must stay byte for byte the one-line form other
// copies of the program read and write, which neither writer produces
// (they add declarations, indentation or self-closing tags).
QString MakeFuseFileText(const std::array<bool, FuseGroupCount>& groupPresent, const std::array<std::uint8_t, FuseGroupCount>& bytes)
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
    // WriteFileAtomically reports through its return value: an empty string is success, anything
    // else is the reason shown to the user. The line should be plain ASCII, because without an XML
    // declaration a parser takes the bytes as UTF-8, where single Latin-1 bytes above 0x7F do not
    // decode.
    const QString reason = WriteFileAtomically(path, line.toLatin1() + "\r\n");
    if (!reason.isEmpty())
        throw QeltaError(QCoreApplication::translate("FuseFile", "无法保存熔丝位设置文件“%1”：%2")
                             .arg(QDir::toNativeSeparators(path), reason));
}

namespace {

// Presence of this attribute separates the two kinds of file: ReadNamedFuseFile demands it and
// ReadFuseFileElements refuses it. MakeNamedFuseFileText spells the name out in its own literal,
// so the two must change together.
const QString FamilyAttribute = QStringLiteral("family");

// The root element of a small, well-formed XML file; throws when the file is not one.
QDomElement FuseFileRoot(const QString& path, QDomDocument& document)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    const TFileRead file = ReadRegularFile(path, MaxXmlFileSize);
    // Only these two states carry a system reason worth showing; the other refusals below share
    // the "not a fuse settings file" message.
    if (file.status == TFileReadStatus::Missing || file.status == TFileReadStatus::Failed)
        throw QeltaError(QCoreApplication::translate("FuseFile", "无法打开文件“%1”：%2").arg(shownPath, file.error));
    const QeltaError notFuseFile(QCoreApplication::translate("FuseFile", "“%1”不是熔丝位设置文件").arg(shownPath));
    // A partial read is refused even when the status is Ok, so a cut-off file is never parsed as
    // settings.
    if (file.status != TFileReadStatus::Ok || !file.complete)
        throw notFuseFile;
    std::optional<QDomDocument> read = XmlDocumentOf(file.data);
    if (!read)
        throw notFuseFile;
    // The caller receives the document as well as the root, which keeps the tree's owner alive
    // while the caller walks the elements.
    document = *read;
    // The root's name is left to the callers because their rules differ: ReadFuseFileElements also
    // takes roots with other names.
    return document.documentElement();
}

// An element's value as a byte; one that is none (300, "oops") is an error naming the file and
// the element, since the number alone does not tell the user where to look.
std::uint8_t ElementByte(const QString& path, const QString& element, const QString& text)
{
    const int value = StrToByteDef(text, -1);
    if (value < 0)
        throw QeltaError(QCoreApplication::translate("FuseFile", "“%1”中 %2 的值“%3”不是 0 到 255 之间的整数")
                             .arg(QDir::toNativeSeparators(path), element, text));
    return static_cast<std::uint8_t>(value);
}

// A LOCK element's value: a lock byte, or the four-byte lock key of the AVR Dx and Ex, in
// decimal as written here or in hex after "0x"; the byte's size is the chip's to check.
std::uint32_t ElementKey(const QString& path, const QString& element, const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^(?:0[xX][0-9A-Fa-f]{1,8}|[0-9]{1,10})$"));
    bool ok = false;
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const std::uint32_t value
        = number.match(text).hasMatch() ? (hex ? text.mid(2) : text).toUInt(&ok, hex ? 16 : 10) : 0;
    if (!ok)
        throw QeltaError(
            QCoreApplication::translate("FuseFile", "“%1”中 %2 的值“%3”不是 0 到 4294967295 之间的整数")
                .arg(QDir::toNativeSeparators(path), element, text));
    return value;
}

const QString LockElement = QStringLiteral("LOCK");

} // namespace

QString MakeNamedFuseFileText(const TNamedFuseFile& file)
{
    // The family is escaped because it stands inside a quoted attribute. The byte names below are
    // written as they are, so they must already be valid XML element names.
    QString text = QStringLiteral("<fuse family=\"") + file.family.toHtmlEscaped() + QStringLiteral("\">");
    for (const auto& [name, value] : file.bytes)
        text += QLatin1Char('<') + name + QLatin1Char('>') + QString::number(value) + QLatin1String("</") + name
            + QLatin1Char('>');
    return text + QStringLiteral("</fuse>");
}

TNamedFuseFile ReadNamedFuseFile(const QString& path)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    QDomDocument document;
    const QDomElement root = FuseFileRoot(path, document);
    if (root.tagName() != QLatin1String("fuse"))
        throw QeltaError(QCoreApplication::translate("FuseFile", "“%1”不是熔丝位设置文件").arg(shownPath));
    if (!root.hasAttribute(FamilyAttribute))
        throw QeltaError(QCoreApplication::translate("FuseFile",
            "“%1”是经典 AVR 芯片（低字节、高字节、扩展位）的熔丝位设置，不能用于这个芯片").arg(shownPath));
    TNamedFuseFile result;
    result.family = root.attribute(FamilyAttribute);
    for (QDomElement element = root.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        const QString name = element.tagName();
        for (const auto& byte : std::as_const(result.bytes)) {
            if (byte.first == name)
                throw QeltaError(QCoreApplication::translate("FuseFile", "“%1”中 %2 出现了两次").arg(shownPath, name));
        }
        const QString text = element.text();
        result.bytes.append({ name, name == LockElement ? ElementKey(path, name, text) : ElementByte(path, name, text) });
    }
    return result;
}

void CheckNamedFuseFileFits(const TNamedFuseFile& file, const TDeviceFacts* facts, const QString& shownPath)
{
    if (!facts || !facts->hasNamedFuses())
        throw QeltaError(QCoreApplication::translate("FuseFile", "“%1”是为 %2 芯片保存的熔丝位设置，不能用于这个芯片")
                             .arg(shownPath, file.family));
    if (file.family != facts->family)
        throw QeltaError(QCoreApplication::translate("FuseFile", "“%1”是为 %2 芯片保存的熔丝位设置，不能用于 %3（%4）")
                             .arg(shownPath, file.family, facts->device, facts->family));
    for (const auto& byte : file.bytes) {
        const TNamedFuseByte* named = facts->namedByte(byte.first);
        if (!named)
            throw QeltaError(QCoreApplication::translate("FuseFile", "“%1”中的 %2 不是 %3 的熔丝字节")
                                 .arg(shownPath, byte.first, facts->device));
        if (named->size < 4 && byte.second >> (8 * named->size) != 0)
            throw QeltaError(QCoreApplication::translate(
                "FuseFile", "“%1”中 %2 的值 %3 不是 0 到 255 之间的整数：%4 的 %2 是一个字节")
                                 .arg(shownPath, byte.first)
                                 .arg(byte.second)
                                 .arg(facts->device));
    }
}

std::array<std::optional<QString>, FuseGroupCount> ReadFuseFileElements(const QString& path)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    QDomDocument document;
    const QDomElement root = FuseFileRoot(path, document);
    if (root.tagName() == QLatin1String("fuse") && root.hasAttribute(FamilyAttribute))
        throw QeltaError(QCoreApplication::translate("FuseFile", "“%1”是为 %2 芯片保存的熔丝位设置，不能用于这个芯片")
                             .arg(shownPath, root.attribute(FamilyAttribute)));

    std::array<std::optional<QString>, FuseGroupCount> elements;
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
        throw QeltaError(QCoreApplication::translate("FuseFile", "“%1”不是熔丝位设置文件").arg(shownPath));
    return elements;
}

std::array<std::optional<std::uint8_t>, FuseGroupCount> ReadFuseFile(const QString& path)
{
    const auto elements = ReadFuseFileElements(path);
    std::array<std::optional<std::uint8_t>, FuseGroupCount> bytes;
    for (int group = 0; group < FuseGroupCount; ++group) {
        if (elements[group])
            bytes[group] = ElementByte(path, QLatin1String(FuseGroups()[group].fileElement), *elements[group]);
    }
    return bytes;
}

QString FuseFileBaseName(const QString& path)
{
    // The folder is dropped first so that a dot in a folder name cannot be the cut. "m8.old.xml"
    // gives "m8", and ".xml" gives an empty name just as "m8" does.
    const QString name = QFileInfo(path).fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.left(dot);
}
