// SPDX-License-Identifier: GPL-3.0-or-later
// Loads arbitrary bytes as a part description. Besides not crashing, hanging
// or leaking, the result must match what a plain walk over the same document
// finds: a group is present when an element sits at its path, and each bit
// comes from the first element at its path in document order.

#include "FuzzSupport.h"
#include "fuses/FuseModel.h"
#include "fuses/PartDescription.h"

#include <QDomDocument>
#include <QDomNodeList>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace {

/** Whether the element's ancestors, nearest last, are exactly steps below the root. */
bool SitsAt(const QDomElement& element, const QDomElement& root, const QStringList& steps)
{
    QDomNode node = element;
    for (qsizetype i = steps.size() - 1; i >= 0; --i) {
        if (!node.isElement() || node.toElement().tagName() != steps.at(i))
            return false;
        node = node.parentNode();
    }
    return node == root;
}

/** The first element in document order at the path below the root, found by scanning all elements. */
QDomElement FirstAt(const QDomDocument& document, const QString& path)
{
    const QStringList steps = path.split(QLatin1Char('/'));
    const QDomElement root = document.documentElement();
    const QDomNodeList candidates = document.elementsByTagName(steps.last());
    for (int i = 0; i < candidates.size(); ++i) {
        const QDomElement element = candidates.at(i).toElement();
        if (SitsAt(element, root, steps))
            return element;
    }
    return {};
}

/** Child nodes that count: everything but whitespace-only plain text. */
QList<QDomNode> Children(const QDomNode& node)
{
    QList<QDomNode> children;
    const QDomNodeList all = node.childNodes();
    for (int i = 0; i < all.size(); ++i) {
        const QDomNode child = all.at(i);
        if (child.nodeType() == QDomNode::TextNode && child.nodeValue().trimmed().isEmpty())
            continue;
        children.append(child);
    }
    return children;
}

QString TextOf(const QDomNode& node) { return node.isElement() ? node.toElement().text() : node.nodeValue(); }

QString BitName(int group, int bit)
{
    return QLatin1String(FuseGroups()[group].partPath)
        + (group == fgLock ? QStringLiteral("/LOCKBIT") : QStringLiteral("/FUSE")) + QString::number(bit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QString path = fuzz::ScratchPath(QStringLiteral("ATmega8sl.xml"));
    fuzz::WriteBytes(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    const std::optional<TPartDescription> part = ReadPartDescription(path);
    const std::optional<QDomDocument> document = LoadXmlDocument(path);
    FUZZ_CHECK(part.has_value() == document.has_value(), QStringLiteral("the part and its document disagree on use"));
    if (!part)
        return 0;
    FUZZ_CHECK(!document->documentElement().isNull(), QStringLiteral("a document without a root was accepted"));

    for (int group = 0; group < FuseGroupCount; ++group) {
        const QString groupPath = QLatin1String(FuseGroups()[group].partPath);
        FUZZ_CHECK(part->groupPresent[group] == !FirstAt(*document, groupPath).isNull(),
            QStringLiteral("group %1 presence").arg(groupPath));
        for (int n = 0; n < FuseBitCount; ++n) {
            const TPartBit& bit = part->bits[group][n];
            const QString bitPath = BitName(group, n);
            const QDomElement node = FirstAt(*document, bitPath);
            FUZZ_CHECK(bit.present == !node.isNull(), QStringLiteral("%1 presence").arg(bitPath));
            FUZZ_CHECK(!bit.present || part->groupPresent[group],
                QStringLiteral("%1 present in an absent group").arg(bitPath));
            if (!bit.present) {
                FUZZ_CHECK(bit.name.isEmpty() && bit.description.isEmpty() && !bit.programmedByDefault,
                    QStringLiteral("absent %1 carries data").arg(bitPath));
                continue;
            }
            const QList<QDomNode> children = Children(node);
            const QString name = children.size() > 0 ? TextOf(children.at(0)) : QString();
            const QString description = children.size() > 1 ? TextOf(children.at(1)) : QString();
            const bool programmed = children.size() > 2 && TextOf(children.at(2)) == QLatin1String("0");
            FUZZ_CHECK(
                bit.name == name, QStringLiteral("%1 name \"%2\", expected \"%3\"").arg(bitPath, bit.name, name));
            FUZZ_CHECK(bit.description == description, QStringLiteral("%1 description").arg(bitPath));
            FUZZ_CHECK(bit.programmedByDefault == programmed, QStringLiteral("%1 default").arg(bitPath));
        }
    }

    // Loading is repeatable: the same file gives the same part.
    const std::optional<TPartDescription> again = ReadPartDescription(path);
    FUZZ_CHECK(again.has_value(), QStringLiteral("second load failed"));
    for (int group = 0; group < FuseGroupCount; ++group) {
        FUZZ_CHECK(again->groupPresent[group] == part->groupPresent[group], QStringLiteral("second load differs"));
        for (int n = 0; n < FuseBitCount; ++n) {
            const TPartBit& a = part->bits[group][n];
            const TPartBit& b = again->bits[group][n];
            FUZZ_CHECK(a.present == b.present && a.name == b.name && a.description == b.description
                    && a.programmedByDefault == b.programmedByDefault,
                QStringLiteral("second load differs"));
        }
    }
    return 0;
}
