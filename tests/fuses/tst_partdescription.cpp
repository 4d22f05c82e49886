// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuses/PartDescription.h"
#include "support/TestFiles.h"

#include "fuses/DeviceFacts.h"
#include "fuses/FuseModel.h"

#include <QtTest>

#include <optional>

// Checks the two ways to get a part description: ReadPartDescription on XML files and
// PartDescriptionOfFacts on device facts. Each test slot but one has a _data slot, which Qt Test
// calls first to fill a table; the test then runs once per row and fetches the columns by name.
// XML content goes through write(), which stores it in a new file of the shared temporary folder
// and returns the path for the reader. Usable files must give the expected groups, bits and texts,
// and unusable ones an empty optional.
class TestPartDescription : public QObject {
    Q_OBJECT

private slots:
    void bitNode_data();
    void bitNode();
    void presence_data();
    void presence();
    void unusableFile_data();
    void unusableFile();
    void fileAtSizeLimitIsRead();
    void externalEntitiesAreNeverFetched_data();
    void externalEntitiesAreNeverFetched();
    void ofFacts_data();
    void ofFacts();

private:
    QString write(const QByteArray& content);
    // Lives as long as the test object and removes its folder on destruction, so the files of all
    // rows stay side by side until the run ends.
    QTemporaryDir m_dir;
    int m_files = 0;
};

QString TestPartDescription::write(const QByteArray& content)
{
    // The counter goes up before use and is never reset, so the names run part1.xml, part2.xml and
    // so on. A test may therefore write two files and have one refer to the other without
    // overwriting it.
    const QString path = m_dir.filePath(QStringLiteral("part%1.xml").arg(++m_files));
    WriteAll(path, content);
    return path;
}

// One low fuse bit node in an otherwise minimal document.
static QByteArray LowBit0(const QByteArray& inside)
{
    // The argument is pasted in as it is, so a row can close FUSE0 and open a sibling. Other tests
    // count bytes of the result: the opening tags take 24 and the closing PART tag takes 7.
    return "<PART><FUSE><LOW><FUSE0>" + inside + "</FUSE0></LOW></FUSE></PART>";
}

// The children of a bit node are read by position, whatever their element names: name,
// description, default. The bit is programmed only if the text of the third child is exactly "0";
// any other text, or no third child, leaves it unprogrammed.
void TestPartDescription::bitNode_data()
{
    // Qt Test stores a bare string literal as a QString, so XML literals must be wrapped in
    // QByteArray to match this column's type. The name and description columns can take literals
    // directly.
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("programmed");

    // The line breaks and indentation between the elements must not count as children. Otherwise
    // the blanks before NAME would become child 0 and push each value one place on.
    QTest::newRow("indented, default 0") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                       "<PART name=\"x\">\n  <FUSE>\n    <LOW>\n      <FUSE0>\n"
                                                       "        <NAME>CKSEL0</NAME>\n"
                                                       "        <TEXT>Select Clock Source</TEXT>\n"
                                                       "        <DEFAULT>0</DEFAULT>\n"
                                                       "      </FUSE0>\n    </LOW>\n  </FUSE>\n</PART>\n")
                                         << 0 << 0 << "CKSEL0"
                                         << "Select Clock Source" << true;
    QTest::newRow("default 1") << LowBit0("<N>SUT1</N><T>x</T><D>1</D>") << 0 << 0 << "SUT1"
                               << "x" << false;
    // The default is compared as text, not as a number: "00" here and " 0" in the next row would
    // both parse as zero, yet neither programs the bit.
    QTest::newRow("default 00") << LowBit0("<N>A</N><T/><D>00</D>") << 0 << 0 << "A"
                                << "" << false;
    QTest::newRow("default blank-padded") << LowBit0("<N>A</N><T/><D> 0</D>") << 0 << 0 << "A"
                                          << "" << false;
    QTest::newRow("default empty") << LowBit0("<N>A</N><T/><D/>") << 0 << 0 << "A"
                                   << "" << false;
    QTest::newRow("default in CDATA") << LowBit0("<N>A</N><T/><D><![CDATA[0]]></D>") << 0 << 0 << "A"
                                      << "" << true;
    // Entities declared inside the document are expanded before the comparison, so the third child
    // reads "0". Those that point to another file are covered by
    // externalEntitiesAreNeverFetched().
    QTest::newRow("default from internal entity")
        << QByteArray("<!DOCTYPE PART [<!ENTITY zero \"0\">]>") + LowBit0("<N>A</N><T/><D>&zero;</D>") << 0 << 0 << "A"
        << "" << true;
    QTest::newRow("fourth child ignored") << LowBit0("<N>A</N><T/><D>0</D><D>1</D>") << 0 << 0 << "A"
                                          << "" << true;
    // Position decides here: "0" is the second child and so becomes the description, although its
    // element is called D. No third child is left to program the bit.
    QTest::newRow("two children, second 0") << LowBit0("<N>A</N><D>0</D>") << 0 << 0 << "A"
                                            << "0" << false;
    QTest::newRow("one child") << LowBit0("<N>RSTDISBL</N>") << 0 << 0 << "RSTDISBL"
                               << "" << false;
    QTest::newRow("no child") << LowBit0("") << 0 << 0 << ""
                              << "" << false;
    // Text made only of blanks is not a child, so the name stays empty. Other text directly in the
    // node does count, as the next row shows.
    QTest::newRow("whitespace only") << LowBit0("\n   \t ") << 0 << 0 << ""
                                     << "" << false;
    QTest::newRow("bare text is child 0") << LowBit0("CKOPT") << 0 << 0 << "CKOPT"
                                          << "" << false;
    // The comment takes place 0 and its text becomes the name. "A" moves on to the description and
    // "0" lands in third place, so the bit is programmed, unlike in the row with two children.
    QTest::newRow("comment is a child") << LowBit0("<!--c--><N>A</N><D>0</D>") << 0 << 0 << "c"
                                        << "A" << true;
    // Text is gathered through nested elements in document order: "CK", "SEL" and "3" join to
    // CKSEL3.
    QTest::newRow("name is the text content")
        << LowBit0("<N><b>CK</b>SEL<i>3</i></N><T>t</T><D>0</D>") << 0 << 0 << "CKSEL3"
        << "t" << true;
    QTest::newRow("element names inside are free") << LowBit0("<x>A</x><y>d</y><z>0</z>") << 0 << 0 << "A"
                                                   << "d" << true;
    QTest::newRow("root name not checked") << QByteArray("<anything><FUSE><HIGH><FUSE7><a>OCDEN</a><b/><c>1</c>"
                                                         "</FUSE7></HIGH></FUSE></anything>")
                                           << 1 << 7 << "OCDEN"
                                           << "" << false;
    QTest::newRow("extended bit") << QByteArray("<P><FUSE><EXTENDED><FUSE2><a>BOOTSZ1</a><b/><c>0</c>"
                                                "</FUSE2></EXTENDED></FUSE></P>")
                                  << 2 << 2 << "BOOTSZ1"
                                  << "" << true;
    QTest::newRow("lock bit") << QByteArray(
        "<P><LOCKBIT><LOCKBIT5><a>BLB12</a><b>boot</b><c>1</c></LOCKBIT5></LOCKBIT></P>")
                              << 3 << 5 << "BLB12"
                              << "boot" << false;
    // The inserted text closes the first FUSE0 and opens a second one, so LOW holds two nodes for
    // the same bit. The later one neither replaces the first nor merges with it.
    QTest::newRow("first matching bit node wins")
        << LowBit0("<N>FIRST</N><T/><D>0</D></FUSE0><FUSE0><N>SECOND</N><T/><D>1</D>") << 0 << 0 << "FIRST"
        << "" << true;
    // The first FUSE has no LOW. The search must go on to the second FUSE instead of stopping at
    // the first, or the LATER bit would be missed.
    QTest::newRow("first match in document order, across groups")
        << QByteArray("<P><FUSE><HIGH/></FUSE><FUSE><LOW><FUSE1><a>LATER</a><b/><c>0</c></FUSE1></LOW></FUSE></P>") << 0
        << 1 << "LATER"
        << "" << true;
    // Without an XML declaration the encoding defaults to UTF-8. The hex escapes end properly
    // because "<" and "t" are not hex digits.
    QTest::newRow("non-ASCII text") << LowBit0("<N>\xe7\x86\x94\xe4\xb8\x9d</N><T>\xc3\xa9t\xc3\xa9</T><D>0</D>") << 0
                                    << 0 << QString::fromUtf8("\xe7\x86\x94\xe4\xb8\x9d")
                                    << QString::fromUtf8("\xc3\xa9t\xc3\xa9") << true;
    // PART, FUSE, LOW, FUSE0, T and 27 more: the deepest a file may go.
    QTest::newRow("32 levels deep") << LowBit0(
        "<N>A</N><T>" + QByteArray("<a>").repeated(27) + QByteArray("</a>").repeated(27) + "</T><D>0</D>")
                                    << 0 << 0 << "A"
                                    << "" << true;
}

void TestPartDescription::bitNode()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, group);
    QFETCH(int, bit);

    const std::optional<TPartDescription> part = ReadPartDescription(write(xml));
    // A failed QVERIFY returns from the test, so the empty optional is not dereferenced below.
    QVERIFY(part);
    const TPartBit& read = part->bits[group][bit];
    // A bit node that is found counts as present even when it has no content, as in the "no child"
    // row. An empty name therefore does not mean an absent bit here.
    QVERIFY(read.present);
    QTEST(read.name, "name");
    QTEST(read.description, "description");
    QTEST(read.programmedByDefault, "programmed");
}

void TestPartDescription::presence_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("groups"); // low, high, ext, lock: 1 present
    QTest::addColumn<QStringList>("bits"); // per group, bit 0 first: 1 present

    // A complete bit body, so a bit that these rows expect to be absent is absent because of its
    // place or node name, not for lack of content.
    const QByteArray bit = "<a>B</a><b/><c>1</c>";
    QTest::newRow("root without children")
        << QByteArray("<PART/>") << "0000" << QStringList { "00000000", "00000000", "00000000", "00000000" };
    // The node alone makes a group present, even when it is empty or holds only a line break.
    QTest::newRow("group nodes without bits")
        << QByteArray("<P><FUSE><LOW/><HIGH></HIGH></FUSE><LOCKBIT>\n</LOCKBIT></P>") << "1101"
        << QStringList { "00000000", "00000000", "00000000", "00000000" };
    // The bit strings read from left to right starting with bit 0, the reverse of usual binary
    // notation: FUSE0 and FUSE7 give "10000001", and FUSE3 alone gives "00010000".
    QTest::newRow("no extended node") << QByteArray("<P><FUSE><LOW><FUSE0>" + bit + "</FUSE0><FUSE7>" + bit
        + "</FUSE7></LOW><HIGH><FUSE3>" + bit + "</FUSE3></HIGH></FUSE><LOCKBIT><LOCKBIT1>" + bit
        + "</LOCKBIT1></LOCKBIT></P>") << "1101"
                                      << QStringList { "10000001", "00010000", "00000000", "01000000" };
    QTest::newRow("only extended, one bit")
        << QByteArray("<P><FUSE><EXTENDED><FUSE0>" + bit + "</FUSE0></EXTENDED></FUSE></P>") << "0010"
        << QStringList { "00000000", "00000000", "10000000", "00000000" };
    // Five misplaced nodes: FUSE0 under the root, FUSE0 directly under FUSE, LOCKBIT0 inside HIGH,
    // FUSE8 beyond the last bit, and LOW beside FUSE instead of inside it. Only HIGH itself is
    // found.
    QTest::newRow("bit nodes outside their group are not found")
        << QByteArray("<P><FUSE0>" + bit + "</FUSE0><FUSE><FUSE0>" + bit + "</FUSE0><HIGH><LOCKBIT0>" + bit
               + "</LOCKBIT0><FUSE8>" + bit + "</FUSE8></HIGH></FUSE><LOW><FUSE0>" + bit + "</FUSE0></LOW></P>")
        << "0100" << QStringList { "00000000", "00000000", "00000000", "00000000" };
    QTest::newRow("lock bits are LOCKBITn, not FUSEn")
        << QByteArray("<P><LOCKBIT><FUSE0>" + bit + "</FUSE0><LOCKBIT7>" + bit + "</LOCKBIT7></LOCKBIT></P>") << "0001"
        << QStringList { "00000000", "00000000", "00000000", "00000001" };
    QTest::newRow("names are case-sensitive")
        << QByteArray("<P><fuse><LOW><FUSE0>" + bit + "</FUSE0></LOW></fuse><FUSE><Low/><HIGH><fuse1>" + bit
               + "</fuse1></HIGH></FUSE></P>")
        << "0100" << QStringList { "00000000", "00000000", "00000000", "00000000" };
}

void TestPartDescription::presence()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, groups);
    QFETCH(QStringList, bits);

    const std::optional<TPartDescription> part = ReadPartDescription(write(xml));
    QVERIFY(part);
    // Every group and bit is compared, so a bit that turns up in a wrong place fails the row just
    // as a missing one does.
    for (int group = 0; group < FuseGroupCount; ++group) {
        QCOMPARE(part->groupPresent[group], groups[group] == QLatin1Char('1'));
        for (int n = 0; n < FuseBitCount; ++n)
            QCOMPARE(part->bits[group][n].present, bits[group][n] == QLatin1Char('1'));
    }
}

void TestPartDescription::unusableFile_data()
{
    QTest::addColumn<QByteArray>("content");

    // The bytes are the same on every run. Because 7919 is odd, each stretch of 256 steps yields
    // every byte value once, so the 4096 bytes hold each value 16 times.
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919 + 13) % 256);
    // Ten entities, l0 to l9, each from l1 on made of ten references to the one before. A small
    // file would thus expand to 10^9 copies of "lol", about 3 GB, so it has to be refused before
    // it is expanded in full.
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE P [\n<!ENTITY l0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&l" + QByteArray::number(i - 1) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n" + LowBit0("<N>&l9;</N><T/><D>0</D>");
    QByteArray oversized = "<PART><!--";
    // Both the opening "<PART><!--" and the ending are 10 bytes long, so the total is 10 +
    // (MaxXmlFileSize - 10 - 10 + 1) + 10, one more than the limit. The document is well-formed,
    // which leaves its size as the only reason to refuse it.
    oversized += QByteArray(MaxXmlFileSize - oversized.size() - 10 + 1, 'x') + "--></PART>";

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not XML") << QByteArray("ATmega8 low=0xE1 high=0xD9\n");
    // 24 bytes of opening tags and 13 of the N element leave 3 of the 40, so the cut falls inside
    // the "<T/>" tag.
    QTest::newRow("truncated") << LowBit0("<N>CKSEL0</N><T/><D>0</D>").left(40);
    QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\"?>\n<!-- nothing -->\n");
    QTest::newRow("two roots") << QByteArray("<PART/><PART/>");
    QTest::newRow("mismatched tags") << QByteArray("<PART><FUSE></PART></FUSE>");
    QTest::newRow("binary garbage") << garbage;
    // The explicit length is needed because construction from the bare literal would stop at the
    // first NUL. The 15 bytes are the 14 characters plus the literal's own terminator.
    QTest::newRow("NUL bytes inside") << QByteArray("<PART>\0</PART>", 15);
    QTest::newRow("billion laughs") << laughs;
    QTest::newRow("one byte over the size limit") << oversized;
    // One <a> more than the deepest row of bitNode_data(): PART, FUSE, LOW, FUSE0 and T make 5
    // levels, and 28 more make 33.
    QTest::newRow("33 levels deep") << LowBit0(
        "<N>A</N><T>" + QByteArray("<a>").repeated(28) + QByteArray("</a>").repeated(28) + "</T><D>0</D>");
}

void TestPartDescription::unusableFile()
{
    QFETCH(QByteArray, content);
    QVERIFY(!ReadPartDescription(write(content)));
}

void TestPartDescription::fileAtSizeLimitIsRead()
{
    // A path that cannot be read as a file gives the same empty optional as bad content does.
    QVERIFY(!ReadPartDescription(m_dir.filePath(QStringLiteral("missing.xml"))));
    QVERIFY(!ReadPartDescription(m_dir.path())); // a folder

    // Cuts off the 7 bytes of the closing PART tag and opens a comment in its place, so the
    // padding can follow the bit without changing what is read from it.
    const QByteArray head = LowBit0("<N>CKSEL0</N><T/><D>0</D>").chopped(7) + "<!--";
    const QByteArray tail = "--></PART>";
    // The padding fills exactly what head and tail leave. As the comment and the root close only
    // in the last 10 bytes, a reader that stopped short of the limit would find a broken document.
    const QByteArray content = head + QByteArray(MaxXmlFileSize - head.size() - tail.size(), 'x') + tail;
    QCOMPARE(content.size(), MaxXmlFileSize);
    const std::optional<TPartDescription> part = ReadPartDescription(write(content));
    QVERIFY(part);
    QCOMPARE(part->bits[fgLow][0].name, QStringLiteral("CKSEL0"));
    QVERIFY(part->bits[fgLow][0].programmedByDefault);
}

void TestPartDescription::externalEntitiesAreNeverFetched_data()
{
    QTest::addColumn<QByteArray>("doctype");
    QTest::addColumn<QByteArray>("reference");

    QTest::newRow("general entity") << QByteArray("<!ENTITY x SYSTEM \"%URL%\">") << QByteArray("&x;");
    QTest::newRow("public entity") << QByteArray("<!ENTITY x PUBLIC \"-//x//x\" \"%URL%\">") << QByteArray("&x;");
    // If the parameter entity were fetched, the other file's text would become part of the DTD.
    // Nothing in the document itself declares x.
    QTest::newRow("parameter entity") << QByteArray("<!ENTITY % p SYSTEM \"%URL%\"> %p;") << QByteArray("&x;");
    // The empty doctype makes the test point the whole DOCTYPE at the other file instead of
    // declaring an entity in it.
    QTest::newRow("external DTD") << QByteArray() << QByteArray("&x;");
}

void TestPartDescription::externalEntitiesAreNeverFetched()
{
    QFETCH(QByteArray, doctype);
    QFETCH(QByteArray, reference);

    // The target must really exist and be readable, so that a parser which does follow the
    // reference gets recognisable text and fails the checks below.
    const QString secret = write("LEAKED-SECRET");
    const QByteArray url = QUrl::fromLocalFile(secret).toEncoded();
    doctype.replace("%URL%", url);
    const QByteArray header
        = doctype.isEmpty() ? "<!DOCTYPE PART SYSTEM \"" + url + "\">" : "<!DOCTYPE PART [" + doctype + "]>";
    // The reference stands in all three children, so fetched text would show in the name or the
    // description, wherever the parser let it in.
    const QByteArray xml = header + LowBit0("<N>" + reference + "</N><T>" + reference + "</T><D>" + reference + "</D>");

    const std::optional<TPartDescription> part = ReadPartDescription(write(xml));
    // Refusing the file and reading it without the entity are both fine;
    // showing the other file's content is not.
    if (part) {
        const TPartBit& bit = part->bits[fgLow][0];
        QVERIFY(!bit.name.contains(QLatin1String("SECRET")));
        QVERIFY(!bit.description.contains(QLatin1String("SECRET")));
        // An entity that is dropped leaves the third child without a "0", which has to read as
        // unprogrammed.
        QVERIFY(!bit.programmedByDefault);
    }
}

void TestPartDescription::ofFacts_data()
{
    // One bit set in otherwise empty facts, and what the part description of those facts says of it.
    QTest::addColumn<bool>("hasByte");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("factory"); // the group's factory byte
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("programmed");

    // A cleared bit in the factory byte means programmed: 0xFE has bit 0 clear, while 0x01 in the
    // next row has it set.
    QTest::newRow("programmed at the factory") << true << 0 << 0 << "CKSEL0"
                                               << "Select Clock Source" << 0xFE << true << true;
    QTest::newRow("unprogrammed at the factory") << true << 0 << 0 << "CKSEL0"
                                                 << "Select Clock Source" << 0x01 << true << false;
    // This row and the next are opposites for bit 7: 0x7F clears only that bit and gives
    // programmed, 0x80 sets only that bit and gives unprogrammed.
    QTest::newRow("only its own bit counts") << true << 1 << 7 << "RSTDISBL"
                                             << "External Reset Disable" << 0x7F << true << true;
    QTest::newRow("the others' bits do not count") << true << 1 << 7 << "RSTDISBL"
                                                   << "External Reset Disable" << 0x80 << true << false;
    QTest::newRow("extended bit") << true << 2 << 3 << "CFD"
                                  << "Disable clock failure detection" << 0xF7 << true << true;
    QTest::newRow("lock bit") << true << 3 << 5 << "BLB12"
                              << "Boot lock bit" << 0xFF << true << false;
    QTest::newRow("no description") << true << 1 << 4 << "CKOPT"
                                    << "" << 0x00 << true << true;
    // Without a name the bit does not exist. Its text and its cleared factory bit must not leak
    // into the result, though the group itself is still present.
    QTest::newRow("unnamed bit") << true << 2 << 6 << ""
                                 << "stray" << 0x00 << false << false;
    // A name is not enough when the group has no byte: the missing byte outweighs it, and the bit
    // stays absent and unprogrammed.
    QTest::newRow("byte absent") << false << 2 << 0 << "WDTON"
                                 << "Watchdog" << 0x00 << false << false;
}

void TestPartDescription::ofFacts()
{
    QFETCH(bool, hasByte);
    QFETCH(int, group);
    QFETCH(int, bit);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, factory);
    QFETCH(bool, present);

    TDeviceFacts facts;
    facts.hasByte[group] = hasByte;
    facts.defaults[group] = std::uint8_t(factory);
    facts.bitNames[group][bit] = name;
    facts.bitTexts[group][bit] = text;

    const TPartDescription part = PartDescriptionOfFacts(facts);
    for (int g = 0; g < FuseGroupCount; ++g) {
        // The group's presence follows hasByte alone, so it holds for the unnamed bit too, and the
        // other groups must stay absent.
        QCOMPARE(part.groupPresent[g], g == group && hasByte);
        for (int n = 0; n < FuseBitCount; ++n) {
            if (g != group || n != bit)
                QVERIFY2(!part.bits[g][n].present, qPrintable(QStringLiteral("group %1 bit %2").arg(g).arg(n)));
        }
    }
    const TPartBit& made = part.bits[group][bit];
    QCOMPARE(made.present, present);
    // An absent bit must come out blank, even where the facts hold a name or a text for it.
    QCOMPARE(made.name, present ? name : QString());
    QCOMPARE(made.description, present ? text : QString());
    QTEST(made.programmedByDefault, "programmed");
}

// Runs without a GUI application, so no display is needed. The moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPartDescription)
#include "tst_partdescription.moc"
