// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuses/PartDescription.h"

#include "base/SafeFile.h"
#include "fuses/DeviceFacts.h"
#include "fuses/FuseModel.h"

#include <QXmlStreamReader>

#include <vector>

namespace {

// A generous cap on entity expansion: the program's own files use none, and
// "billion laughs" style documents stop here instead of eating memory.
constexpr qint64 EntityExpansionLimit = 4096;

/** Child nodes as the program counts them: whitespace-only text between elements is not a child. */
std::vector<QDomNode> SignificantChildren(const QDomNode& node)
{
    std::vector<QDomNode> children;
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText() && !child.isCDATASection() && child.nodeValue().trimmed().isEmpty())
            continue;
        children.push_back(child);
    }
    return children;
}

/** The text content of a node: all text below an element, the value of anything else. */
QString NodeText(const QDomNode& node) { return node.isElement() ? node.toElement().text() : node.nodeValue(); }

QDomElement SelectAlong(const QDomElement& from, const QStringList& steps, int step)
{
    if (step == steps.size())
        return from;
    // Trying every match of this step before moving on finds the match that
    // comes first in document order, as an XPath selection would.
    for (QDomElement child = from.firstChildElement(steps[step]); !child.isNull();
         child = child.nextSiblingElement(steps[step])) {
        const QDomElement found = SelectAlong(child, steps, step + 1);
        if (!found.isNull())
            return found;
    }
    return {};
}

} // namespace

bool IsSmallXmlDocument(const QByteArray& data)
{
    if (data.size() > MaxXmlFileSize)
        return false;
    // One linear pass before the DOM is built: the DOM loader's time grows far
    // faster than the nesting depth (100,000 levels took minutes), while the
    // program's files are a few levels deep.
    QXmlStreamReader reader(data);
    reader.setEntityExpansionLimit(EntityExpansionLimit);
    int depth = 0;
    bool root = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            root = true;
            if (++depth > MaxXmlDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return root && !reader.hasError();
}

std::optional<QDomDocument> XmlDocumentOf(const QByteArray& data)
{
    if (!IsSmallXmlDocument(data))
        return std::nullopt;
    // QXmlStreamReader never fetches external entities (it reports them as
    // unresolved references) and caps the expansion of internal ones.
    QXmlStreamReader reader(data);
    reader.setEntityExpansionLimit(EntityExpansionLimit);
    QDomDocument document;
    if (!document.setContent(&reader, false))
        return std::nullopt;
    if (document.documentElement().isNull())
        return std::nullopt;
    return document;
}

std::optional<QDomDocument> LoadXmlDocument(const QString& path)
{
    const TFileRead file = ReadRegularFile(path, MaxXmlFileSize);
    if (file.status != TFileReadStatus::Ok || !file.complete)
        return std::nullopt;
    return XmlDocumentOf(file.data);
}

QDomElement SelectElement(const QDomElement& from, const QString& path)
{
    if (from.isNull())
        return {};
    return SelectAlong(from, path.split(QLatin1Char('/')), 0);
}

std::optional<TPartDescription> ReadPartDescription(const QString& path)
{
    const std::optional<QDomDocument> document = LoadXmlDocument(path);
    if (!document)
        return std::nullopt;
    const QDomElement root = document->documentElement();

    TPartDescription part;
    for (int group = 0; group < FuseGroupCount; ++group) {
        const QString groupPath = QLatin1String(FuseGroups()[group].partPath);
        part.groupPresent[group] = !SelectElement(root, groupPath).isNull();
        // The lock byte's bits are LOCKBIT0..7, the fuse bytes' FUSE0..7.
        const QString bitPrefix = group == fgLock ? QStringLiteral("LOCKBIT") : QStringLiteral("FUSE");
        for (int n = 0; n < FuseBitCount; ++n) {
            const QDomElement node = SelectElement(root, groupPath + QLatin1Char('/') + bitPrefix + QString::number(n));
            if (node.isNull())
                continue;
            const std::vector<QDomNode> children = SignificantChildren(node);
            TPartBit& bit = part.bits[group][n];
            bit.present = true;
            if (children.size() > 0)
                bit.name = NodeText(children[0]);
            if (children.size() > 1)
                bit.description = NodeText(children[1]);
            bit.programmedByDefault = children.size() >= 3 && NodeText(children[2]) == QLatin1String("0");
        }
    }
    return part;
}

TPartDescription PartDescriptionOfFacts(const TDeviceFacts& facts)
{
    TPartDescription part;
    for (int group = 0; group < FuseGroupCount; ++group) {
        part.groupPresent[group] = facts.hasByte[group];
        if (!facts.hasByte[group])
            continue;
        for (int n = 0; n < FuseBitCount; ++n) {
            const QString& name = facts.bitNames[group][n];
            if (name.isEmpty())
                continue;
            TPartBit& bit = part.bits[group][n];
            bit.present = true;
            bit.name = name;
            bit.description = facts.bitTexts[group][n];
            bit.programmedByDefault = ((facts.defaults[group] >> n) & 1) == 0;
        }
    }
    return part;
}
