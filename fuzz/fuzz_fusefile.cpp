// SPDX-License-Identifier: GPL-3.0-or-later
// Two checks on fuse settings files. Arbitrary bytes read as such a file give
// the same elements a plain walk over the document finds, or an error when the
// document can't be loaded or is no fuse settings file (root not "fuse" and
// none of the four elements); the file's bytes (ReadFuseFile) are those
// elements read as bytes, or an error when any of them is none. And a file
// written from any presence and bytes (the first five input bytes) is the
// documented single line and reads back as exactly those bytes.

#include "FuzzSupport.h"
#include "base/Error.h"
#include "base/IntegerText.h"
#include "fuses/FuseFile.h"
#include "fuses/FuseModel.h"
#include "fuses/PartDescription.h"

#include <QDomDocument>
#include <QDomNodeList>

#include <array>
#include <cstdint>
#include <optional>

namespace {

void CheckArbitraryFile(const std::uint8_t* data, size_t size)
{
    const QString path = fuzz::ScratchPath(QStringLiteral("input.fuse"));
    fuzz::WriteBytes(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    std::optional<std::array<std::optional<QString>, 4>> elements;
    try {
        elements = ReadFuseFileElements(path);
    } catch (const QeltaError&) {
    }
    const std::optional<QDomDocument> document = LoadXmlDocument(path);
    if (!document) {
        FUZZ_CHECK(!elements, QStringLiteral("read a file that is no document"));
        return;
    }

    const QDomNodeList children = document->documentElement().childNodes();
    bool any = false;
    for (int group = 0; group < FuseGroupCount && !any; ++group) {
        for (int i = 0; i < children.size() && !any; ++i)
            any = children.at(i).toElement().tagName() == QLatin1String(FuseGroups()[group].fileElement);
    }
    const bool fuseFile = any || document->documentElement().tagName() == QLatin1String("fuse");
    FUZZ_CHECK(elements.has_value() == fuseFile, QStringLiteral("the file and its document disagree"));
    if (!elements)
        return;
    for (int group = 0; group < FuseGroupCount; ++group) {
        const QString name = QLatin1String(FuseGroups()[group].fileElement);
        std::optional<QString> expected;
        for (int i = 0; i < children.size() && !expected; ++i) {
            const QDomElement child = children.at(i).toElement();
            if (!child.isNull() && child.tagName() == name)
                expected = child.text();
        }
        FUZZ_CHECK((*elements)[group] == expected,
            QStringLiteral("<%1> read as \"%2\", expected \"%3\"")
                .arg(name, (*elements)[group].value_or(QStringLiteral("<none>")),
                    expected.value_or(QStringLiteral("<none>"))));
    }

    // The bytes: all of them, or an error and none.
    bool allBytes = true;
    for (const std::optional<QString>& text : *elements)
        allBytes = allBytes && (!text || StrToByteDef(*text, -1) >= 0);
    try {
        const auto bytes = ReadFuseFile(path);
        FUZZ_CHECK(allBytes, QStringLiteral("a file with a value that is no byte gave bytes"));
        for (int group = 0; group < FuseGroupCount; ++group) {
            const std::optional<QString>& text = (*elements)[group];
            FUZZ_CHECK(bytes[group].has_value() == text.has_value()
                    && (!text || int(*bytes[group]) == StrToByteDef(*text, -1)),
                QStringLiteral("group %1: byte and element differ").arg(group));
        }
    } catch (const QeltaError&) {
        FUZZ_CHECK(!allBytes, QStringLiteral("a file whose values are all bytes was refused"));
    }
}

void CheckRoundTrip(const std::uint8_t* data, size_t size)
{
    if (size < 5)
        return;
    std::array<bool, 4> present {};
    std::array<std::uint8_t, 4> bytes {};
    for (int group = 0; group < FuseGroupCount; ++group) {
        present[group] = (data[0] >> group) & 1;
        bytes[group] = data[1 + group];
    }
    const QString line = MakeFuseFileText(present, bytes);
    FUZZ_CHECK(line.startsWith(QLatin1String("<fuse>")) && line.endsWith(QLatin1String("</fuse>")),
        QStringLiteral("line \"%1\"").arg(line));
    FUZZ_CHECK(!line.contains(QLatin1Char(' ')) && !line.contains(QLatin1Char('\n')),
        QStringLiteral("white space in \"%1\"").arg(line));

    const QString path = fuzz::ScratchPath(QStringLiteral("roundtrip.fuse"));
    WriteFuseFile(path, line);
    FUZZ_CHECK(fuzz::ReadBytes(path) == line.toLatin1() + "\r\n", QStringLiteral("file is not the line and CR LF"));

    std::array<std::optional<QString>, 4> elements;
    try {
        elements = ReadFuseFileElements(path);
    } catch (const QeltaError& error) {
        FUZZ_CHECK(false, QStringLiteral("written file \"%1\" does not read: %2").arg(line, error.message()));
    }
    for (int group = 0; group < FuseGroupCount; ++group) {
        const std::optional<QString> expected
            = present[group] ? std::optional<QString>(QString::number(bytes[group])) : std::nullopt;
        FUZZ_CHECK(elements[group] == expected, QStringLiteral("group %1 of \"%2\"").arg(group).arg(line));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    CheckArbitraryFile(data, size);
    CheckRoundTrip(data, size);
    return 0;
}
