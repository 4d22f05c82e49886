// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Error.h"
#include "settings/IniFile.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks that an INI file written by hand can be read, changed and saved with nothing altered but
// the values the program sets. Most tests put exact bytes into a fresh temporary folder, open them
// with TIniFile, read or write a few keys, call save() and compare the whole file byte for byte.
// Writes stay in memory until save(), so a second TIniFile on the same path shows what really
// reached the disk. The tests with a _data partner run once for each row of its table. Failures
// are expected as QeltaError, and the old file must survive them.
QByteArray Fixture(const char* name)
{
    return ReadAll(QStringLiteral(QELTA_TEST_DATA_DIR "/ini/") + QLatin1String(name));
}

} // namespace

// Qt Test finds the private slots by name: init() runs before each test and each row, and a slot
// ending in _data fills the table for the slot without that ending.
class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void entriesAsTheyRead();

    void roundTripKeepsHandWrittenFile_data();
    void roundTripKeepsHandWrittenFile();
    void valuesReadBackUnchanged_data();
    void valuesReadBackUnchanged();
    void readsHandWrittenLines_data();
    void readsHandWrittenLines();
    void writesInTheRightPlace_data();
    void writesInTheRightPlace();
    void readsIntegers_data();
    void readsIntegers();
    void newFileGetsPlatformLineEnding();
    void missingFileIsNotCreatedWithoutChanges();
    void binaryGarbageIsKept();
    void tooLargeFileIsNeverReplaced();
    void refusesLineBreaksAndBadNames_data();
    void refusesLineBreaksAndBadNames();
    void nonRegularFileThrowsOnLoad();
    void failedSaveThrowsAndKeepsOldFile();
    void saveFailsWhenFolderIsMissing();
    void unchangedValueKeepsItsBytes_data();
    void unchangedValueKeepsItsBytes();
    void replacedFileKeepsItsMode_data();
    void replacedFileKeepsItsMode();
    void textOutsideTheLocalEncodingTurnsFileToUtf8();
    void valueStartingWithByteOrderMarkKeepsTheEncoding();
    void utf8WithoutByteOrderMark_data();
    void utf8WithoutByteOrderMark();

private:
    // Gives a path and creates nothing, so a test can also name a file or a folder that does not
    // exist.
    QString tempPath(const QString& name) const { return m_dir->filePath(name); }
    // Replacing the pointer in init() destroys the folder before it together with its files, so no
    // row sees what another one left.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestIniFile::roundTripKeepsHandWrittenFile_data()
{
    // The same fixture is used with both line endings, so that keeping the line ending of the file
    // is checked and not just one fixed form.
    QTest::addColumn<bool>("crlf");
    QTest::newRow("CR LF file") << true;
    QTest::newRow("LF file") << false;
}

void TestIniFile::roundTripKeepsHandWrittenFile()
{
    QFETCH(bool, crlf);
    QByteArray original = Fixture("handwritten.ini");
    QByteArray expected = Fixture("handwritten_saved.ini");
    // If the fixture had lost its CR LF, for example on checkout, both rows would test the same LF
    // file without anyone noticing.
    QVERIFY(original.contains("\r\n"));
    if (!crlf) {
        original.replace("\r\n", "\n");
        // Both texts are converted, so the difference between them stays just the changes made
        // below.
        expected.replace("\r\n", "\n");
    }
    const QString path = tempPath("config.ini");
    WriteAll(path, original);

    TIniFile ini(path);
    // A backslash is an ordinary character in a value: in C:\old\main.hex nothing is taken as an
    // escape.
    QCOMPARE(ini.readString("System", "flash", "-"), QString("C:\\old\\main.hex"));
    QCOMPARE(ini.readString("Other", "固件", "-"), QString("D:\\固件\\主程序.hex"));
    // A comma in a key and a semicolon inside a value are plain text; neither separates a list nor
    // starts a comment.
    QCOMPARE(ini.readString("Other", "a,b", "-"), QString("c;d"));

    ini.writeInteger("System", "programmer", 0); // replaces "Programmer = 1", the first of two
    ini.writeString("System", "flash", "D:\\new,1;2=3.hex");
    ini.writeInteger("System", "mcu", 3); // only in the second [system] section
    ini.writeString("System", "eeprom", "e.hex"); // new key: after "port=2"
    ini.writeString("New", "key", "v"); // new section at the end
    // The five writes above reach the disk in this one step.
    ini.save();

    QCOMPARE(ReadAll(path), expected);
    // A new object has to find the values from the disk, which shows that the saved text is also
    // read as it was meant.
    const TIniFile reread(path);
    QCOMPARE(reread.readInteger("System", "programmer", -1), 0);
    QCOMPARE(reread.readInteger("System", "mcu", -1), 3);
    QCOMPARE(reread.readString("System", "eeprom", "-"), QString("e.hex"));
}

void TestIniFile::valuesReadBackUnchanged_data()
{
    QTest::addColumn<QString>("value");
    // The line as it must stand in the file, so that a value isn't just read back by undoing a
    // strange way of storing it.
    QTest::addColumn<QByteArray>("storedLine");

    QTest::newRow("Windows path") << "C:\\avr\\main.hex" << QByteArray("flash=C:\\avr\\main.hex");
    QTest::newRow("UNC path") << "\\\\server\\share\\a.hex" << QByteArray("flash=\\\\server\\share\\a.hex");
    QTest::newRow("commas") << "/tmp/a,b,c.hex" << QByteArray("flash=/tmp/a,b,c.hex");
    // A semicolon or hash starts a comment at the beginning of a line, not at the beginning of a
    // value, so no quotes are needed.
    QTest::newRow("semicolon and hash") << ";x#y.hex" << QByteArray("flash=;x#y.hex");
    QTest::newRow("equals signs") << "a=b=c" << QByteArray("flash=a=b=c");
    QTest::newRow("brackets") << "[System]" << QByteArray("flash=[System]");
    QTest::newRow("non-ASCII") << "/home/jürgen/固件.hex" << QString("flash=/home/jürgen/固件.hex").toUtf8();
    QTest::newRow("inner blanks") << "C:\\My Files\\a b.hex" << QByteArray("flash=C:\\My Files\\a b.hex");
    QTest::newRow("inner quote") << "it's \"x\".hex" << QByteArray("flash=it's \"x\".hex");
    // An empty value is stored and read back as empty; it must not turn into the default.
    QTest::newRow("empty") << "" << QByteArray("flash=");
    // Reading trims blanks around a value, so these have to be protected by a pair of double
    // quotes, which reading takes off again.
    QTest::newRow("surrounding blanks") << "  a.hex " << QByteArray("flash=\"  a.hex \"");
    // Reading drops one pair of quotes, so a value that has its own gets a second pair: the outer
    // one goes and the inner one is left.
    QTest::newRow("surrounding double quotes") << "\"a.hex\"" << QByteArray("flash=\"\"a.hex\"\"");
    // Single quotes would be dropped on reading as well, so this value is wrapped in double
    // quotes.
    QTest::newRow("surrounding single quotes") << "'a.hex'" << QByteArray("flash=\"'a.hex'\"");
    // One quote alone is no pair and reading leaves it as it is, so nothing is added.
    QTest::newRow("lone quote") << "\"" << QByteArray("flash=\"");
}

void TestIniFile::valuesReadBackUnchanged()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, storedLine);
    const QString path = tempPath("config.ini");
    {
        TIniFile ini(path);
        ini.writeString("System", "flash", value);
        ini.save();
    }
    // Looks for the stored line as a whole, and on failure prints the file as it is.
    QVERIFY2(ReadAll(path).split('\n').contains(storedLine), ReadAll(path).constData());
    const TIniFile ini(path);
    QCOMPARE(ini.readString("System", "flash", "-"), value);

    // Replacing the value in place reads back the same way.
    {
        // Writing the value the file already has would leave the line alone. The detour over
        // "other" makes the second write replace something, so quoting is checked for existing
        // keys too.
        TIniFile edit(path);
        edit.writeString("System", "flash", "other");
        edit.writeString("System", "flash", value);
        edit.save();
    }
    QCOMPARE(TIniFile(path).readString("System", "flash", "-"), value);
}

void TestIniFile::readsHandWrittenLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");

    // Every row reads key "flash" in section "System"; "-" is the default.
    QTest::newRow("plain") << QByteArray("[System]\nflash=a.hex\n") << "a.hex";
    // Section and key names are compared without regard to case.
    QTest::newRow("section and key case") << QByteArray("[SYSTEM]\nFlash=a.hex\n") << "a.hex";
    QTest::newRow("blanks around everything")
        << QByteArray("  [ System ]  \n \t flash \t=  a b.hex \t \n") << "a b.hex";
    // The quotes are taken off after the trimming, so the blanks inside them belong to the value.
    QTest::newRow("double quotes dropped") << QByteArray("[System]\nflash=\" a.hex \"\n") << " a.hex ";
    QTest::newRow("single quotes dropped") << QByteArray("[System]\nflash='a.hex'\n") << "a.hex";
    // A double quote at the start and a single one at the end are no pair, so both stay.
    QTest::newRow("unmatched quotes kept") << QByteArray("[System]\nflash=\"a.hex'\n") << "\"a.hex'";
    QTest::newRow("inner quotes kept") << QByteArray("[System]\nflash=a\"b\".hex\n") << "a\"b\".hex";
    // The key is there, so the result is its empty text and not the default.
    QTest::newRow("empty value") << QByteArray("[System]\nflash=\nport=1\n") << "";
    QTest::newRow("CR LF") << QByteArray("[System]\r\nflash=a.hex\r\n") << "a.hex";
    QTest::newRow("no final line break") << QByteArray("[System]\nflash=a.hex") << "a.hex";
    // The three bytes of the mark must not become part of the first line, or [System] would not be
    // seen as a section header.
    QTest::newRow("UTF-8 byte order mark") << QByteArray("\xEF\xBB\xBF[System]\nflash=a.hex\n") << "a.hex";
    QTest::newRow("first duplicate key wins") << QByteArray("[System]\nflash=1\nflash=2\n") << "1";
    QTest::newRow("first duplicate section wins")
        << QByteArray("[System]\nflash=1\n[Other]\nflash=x\n[system]\nflash=2\n") << "1";
    // The search does not stop at the first [System]. It goes on to later sections of the same
    // name, and flash in [Other] doesn't count.
    QTest::newRow("key in a later duplicate section")
        << QByteArray("[System]\nport=1\n[Other]\nflash=x\n[system]\nflash=2\n") << "2";
    QTest::newRow("other section only") << QByteArray("[Other]\nflash=x\n") << "-";
    // Such a key belongs to no section, and the [System] that follows does not take it in.
    QTest::newRow("key before any section") << QByteArray("flash=x\n[System]\n") << "-";
    QTest::newRow("semicolon comment") << QByteArray("[System]\n;flash=x\n") << "-";
    QTest::newRow("hash comment") << QByteArray("[System]\n  # flash=x\n") << "-";
    // A line with the name but no equals sign is no key, so the search goes on to the next line.
    QTest::newRow("line without equals") << QByteArray("[System]\nflash\nflash=a.hex\n") << "a.hex";
    QTest::newRow("prefix of a longer key") << QByteArray("[System]\nflash2=x\nflas=y\n") << "-";
    QTest::newRow("section name prefix") << QByteArray("[System2]\nflash=x\n") << "-";
    // Without the closing bracket no section begins, and flash then stands before any section.
    QTest::newRow("unclosed section header") << QByteArray("[System\nflash=x\n") << "-";
    // What follows the closing bracket is ignored, so the header still opens the section.
    QTest::newRow("text after section header") << QByteArray("[System] ; main\nflash=a.hex\n") << "a.hex";
    // [Système] must not match System, and the accented value shows that the whole file is decoded
    // as text.
    QTest::newRow("non-ASCII section and value")
        << QString("[Système]\nflash=x\n[System]\nflash=D:\\données\\a.hex\n").toUtf8() << "D:\\données\\a.hex";
    QTest::newRow("empty file") << QByteArray() << "-";
    QTest::newRow("only line breaks") << QByteArray("\n\r\n\n") << "-";
}

void TestIniFile::readsHandWrittenLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    const QString path = tempPath("config.ini");
    // The bytes go to the disk as they stand in the row, so line endings and a missing final break
    // reach the reader unchanged.
    WriteAll(path, content);
    const TIniFile ini(path);
    QCOMPARE(ini.readString("System", "flash", "-"), expected);
}

void TestIniFile::writesInTheRightPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Every row writes flash=new.hex into section "System".
    QTest::newRow("replace keeps key spelling and blanks") << QByteArray("[system]\n  Flash =  old.hex   \nport=1\n")
                                                           << QByteArray("[system]\n  Flash =  new.hex\nport=1\n");
    // The first of two equal keys is the one reading finds, so it is the one to replace. Changing
    // the second would have no effect on the next read.
    QTest::newRow("replace first duplicate only")
        << QByteArray("[System]\nflash=1\nflash=2\n") << QByteArray("[System]\nflash=new.hex\nflash=2\n");
    // The key exists in the second [System], so it is replaced there. A new line in the first
    // would hide the old one and leave two values in the file.
    QTest::newRow("replace in later duplicate section") << QByteArray("[System]\nport=1\n[System]\nflash=2\n")
                                                        << QByteArray("[System]\nport=1\n[System]\nflash=new.hex\n");
    // The new key goes right after mcu=2, the last key of the section, so the two blank lines
    // still separate it from [Other].
    QTest::newRow("append after last key, before blanks and next section")
        << QByteArray("[System]\nport=1\n; note\nmcu=2\n\n\n[Other]\nx=1\n")
        << QByteArray("[System]\nport=1\n; note\nmcu=2\nflash=new.hex\n\n\n[Other]\nx=1\n");
    // A comment after the last key may belong to the section below, so the new key goes above it.
    QTest::newRow("append after last key, before trailing comment")
        << QByteArray("[System]\nport=1\n; about Other\n[Other]\n")
        << QByteArray("[System]\nport=1\nflash=new.hex\n; about Other\n[Other]\n");
    // Neither [System] has the key, so it goes into the first one, before the blank line that ends
    // it.
    QTest::newRow("append into first duplicate section") << QByteArray(
        "[System]\nport=1\n\n[System]\nmcu=2\n") << QByteArray("[System]\nport=1\nflash=new.hex\n\n[System]\nmcu=2\n");
    QTest::newRow("empty section") << QByteArray("[System]\n\n[Other]\n")
                                   << QByteArray("[System]\nflash=new.hex\n\n[Other]\n");
    // The header has to get its missing line break first, or the key would end up on the same
    // line.
    QTest::newRow("section header on the last line without line break")
        << QByteArray("[System]") << QByteArray("[System]\nflash=new.hex\n");
    // The line ending is taken from the file, here CR LF, whatever the platform uses.
    QTest::newRow("append to last line without line break")
        << QByteArray("[System]\r\nport=1") << QByteArray("[System]\r\nport=1\r\nflash=new.hex\r\n");
    // A new section is set apart by a blank line; in the next row there already is one and no
    // second is added.
    QTest::newRow("new section after other content")
        << QByteArray("[Other]\nx=1\n") << QByteArray("[Other]\nx=1\n\n[System]\nflash=new.hex\n");
    QTest::newRow("new section after a blank line")
        << QByteArray("[Other]\r\nx=1\r\n\r\n") << QByteArray("[Other]\r\nx=1\r\n\r\n[System]\r\nflash=new.hex\r\n");
    // Two breaks are needed here: one to finish the last line and one for the blank line before
    // the new section.
    QTest::newRow("new section in CR LF file without final line break")
        << QByteArray("; hi\r\n[Other]") << QByteArray("; hi\r\n[Other]\r\n\r\n[System]\r\nflash=new.hex\r\n");
    QTest::newRow("byte order mark kept")
        << QByteArray("\xEF\xBB\xBF[System]\nflash=old\n") << QByteArray("\xEF\xBB\xBF[System]\nflash=new.hex\n");
    // Each line keeps its own ending: port=1 stays with LF, and the replaced line keeps its CR LF.
    QTest::newRow("mixed line endings kept")
        << QByteArray("[System]\r\nport=1\nflash=old\r\n") << QByteArray("[System]\r\nport=1\nflash=new.hex\r\n");
}

void TestIniFile::writesInTheRightPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString path = tempPath("config.ini");
    WriteAll(path, before);
    TIniFile ini(path);
    ini.writeString("System", "flash", "new.hex");
    ini.save();
    // The whole file is compared, so a change to any line other than the intended one fails as
    // well.
    QCOMPARE(ReadAll(path), after);
}

void TestIniFile::readsIntegers_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected");

    // The default is 42.
    QTest::newRow("decimal") << QByteArray("n=3") << 3;
    QTest::newRow("blanks") << QByteArray("n =  7  ") << 7;
    QTest::newRow("negative") << QByteArray("n=-1") << -1;
    // Hexadecimal is accepted with either prefix: $10 is 16 and, in the next row, 0x1F is 31.
    QTest::newRow("dollar hex") << QByteArray("n=$10") << 16;
    QTest::newRow("0x hex") << QByteArray("n=0x1F") << 31;
    QTest::newRow("quoted") << QByteArray("n=\"5\"") << 5;
    QTest::newRow("not a number") << QByteArray("n=abc") << 42;
    // The whole text has to be a number. Reading 5 out of 5x would hide a typing error in the
    // file.
    QTest::newRow("trailing garbage") << QByteArray("n=5x") << 42;
    QTest::newRow("fraction") << QByteArray("n=1.5") << 42;
    // 99999999999 is beyond the 2147483647 an int can hold, so the default is used and not a
    // number cut down to 32 bits.
    QTest::newRow("too big") << QByteArray("n=99999999999") << 42;
    QTest::newRow("empty") << QByteArray("n=") << 42;
    QTest::newRow("missing") << QByteArray("m=5") << 42;
}

void TestIniFile::readsIntegers()
{
    QFETCH(QByteArray, line);
    QFETCH(int, expected);
    const QString path = tempPath("config.ini");
    // A default of 42 appears as a number in none of the lines, so a 42 means that the line was
    // not accepted.
    WriteAll(path, "[System]\n" + line + "\n");
    QCOMPARE(TIniFile(path).readInteger("System", "n", 42), expected);
}

void TestIniFile::newFileGetsPlatformLineEnding()
{
    const QString path = tempPath("config.ini");
    // A missing file is no error when it is opened: it reads as empty.
    TIniFile ini(path);
    // There is no file whose line ending could be kept, so the platform decides. The first section
    // gets no blank line in front, and the keys stay in the order they were written.
    ini.writeInteger("System", "programmer", -3);
    ini.writeString("System", "flash", "a.hex");
    ini.save();
#ifdef Q_OS_WIN
    QCOMPARE(ReadAll(path), QByteArray("[System]\r\nprogrammer=-3\r\nflash=a.hex\r\n"));
#else
    QCOMPARE(ReadAll(path), QByteArray("[System]\nprogrammer=-3\nflash=a.hex\n"));
#endif
}

void TestIniFile::missingFileIsNotCreatedWithoutChanges()
{
    const QString path = tempPath("config.ini");
    TIniFile ini(path);
    QCOMPARE(ini.readString("System", "flash", "-"), QString("-"));
    // With nothing written, save() must not leave an empty file behind.
    ini.save();
    QVERIFY(!QFile::exists(path));
}

void TestIniFile::binaryGarbageIsKept()
{
    QByteArray garbage;
    // 7 and 256 share no factor, so each round goes through all 256 byte values once. The round
    // number shifts them, which gives 64 * 256 = 16384 bytes with line breaks, brackets and equals
    // signs in many places.
    for (int round = 0; round < 64; ++round)
        for (int byte = 0; byte < 256; ++byte)
            garbage += char((byte * 7 + round) & 0xFF);
    // A run of zero bytes must not end the text early, and the tail has an empty name, a lone CR
    // and something close to a header on a line without an end.
    garbage += QByteArray(1000, '\0') + "=\r[[]";
    const QString path = tempPath("config.ini");
    WriteAll(path, garbage);

    TIniFile ini(path);
    QCOMPARE(ini.readString("System", "flash", "-"), QString("-"));
    ini.writeString("System", "flash", "a.hex");
    ini.save();

    const QByteArray saved = ReadAll(path);
    // Not one old byte may change: the new section goes behind them, where the next check finds
    // it.
    QVERIFY(saved.startsWith(garbage));
    QCOMPARE(TIniFile(path).readString("System", "flash", "-"), QString("a.hex"));
}

void TestIniFile::tooLargeFileIsNeverReplaced()
{
    QByteArray big("[System]\nflash=a.hex\n");
    // With the 21 bytes of the two lines in front, the file is just over the limit.
    big += QByteArray(TIniFile::MaxFileSize, 'x');
    const QString path = tempPath("config.ini");
    WriteAll(path, big);

    TIniFile ini(path);
    // Opening a file over the limit does not throw. It reads as if the key were missing, although
    // flash is on its second line.
    QCOMPARE(ini.readString("System", "flash", "-"), QString("-"));
    ini.writeString("System", "flash", "b.hex");
    try {
        // The error has to come here at the latest: the content was not taken in, so saving would
        // replace the big file with the one new key.
        ini.save();
        QFAIL("saving over a too large file did not throw");
    } catch (const QeltaError& error) {
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
    }
    QCOMPARE(ReadAll(path), big);
}

void TestIniFile::refusesLineBreaksAndBadNames_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Written as it is, this value would end the flash line and add a line programmer=5 that the
    // next read takes for a setting.
    QTest::newRow("LF in value") << "System"
                                 << "flash"
                                 << "a.hex\n[System]\nprogrammer=5";
    QTest::newRow("CR in value") << "System"
                                 << "flash"
                                 << "a\rb";
    // Reading splits a line at its first equals sign, so a=b=v would come back as key a with the
    // value b=v.
    QTest::newRow("equals in key") << "System"
                                   << "a=b"
                                   << "v";
    // A name of blanks is empty once it has been trimmed.
    QTest::newRow("empty key") << "System"
                               << " "
                               << "v";
    QTest::newRow("bracket in section") << "Sys]tem"
                                        << "flash"
                                        << "v";
    QTest::newRow("line break in section") << "Sys\ntem"
                                           << "flash"
                                           << "v";
    // Names that would not read back as themselves (found by fuzzing).
    QTest::newRow("key starting with a bracket") << "System" << "[Syflash" << "v";
    // The line would be read as a comment and the value would be lost.
    QTest::newRow("key starting like a comment") << "System" << ";flash" << "v";
    // The blank is trimmed on reading, so this would come back as flash and clash with the key the
    // file already has.
    QTest::newRow("key with surrounding blanks") << "System" << " flash" << "v";
    QTest::newRow("section with surrounding blanks") << " System" << "flash" << "v";
}

void TestIniFile::refusesLineBreaksAndBadNames()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString path = tempPath("config.ini");
    const QByteArray original("[System]\nflash=old.hex\n");
    WriteAll(path, original);

    TIniFile ini(path);
    // The refusal comes at once from writeString(), while the caller still knows which value was
    // wrong.
    QVERIFY_THROWS_EXCEPTION(QeltaError, ini.writeString(section, key, value));
    // A refused write leaves nothing behind, so saving afterwards must not change the file.
    ini.save();
    QCOMPARE(ReadAll(path), original);
}

void TestIniFile::nonRegularFileThrowsOnLoad()
{
    const QString path = tempPath("config.ini");
    // Puts a folder where the file should be. It exists, so it can't pass as a missing file.
    QVERIFY(QDir().mkdir(path));
    try {
        // The constructor loads the file, so the error is raised here and there is no object to go
        // on with.
        TIniFile ini(path);
        QFAIL("loading a folder did not throw");
    } catch (const QeltaError& error) {
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
    }
}

void TestIniFile::failedSaveThrowsAndKeepsOldFile()
{
#ifdef Q_OS_UNIX
    // A file size limit makes the write fail the way a full disk does, even for
    // root. The signal it raises is ignored so that write() reports EFBIG.
    const QString path = tempPath("config.ini");
    const QByteArray original("; keep me\n[System]\nflash=old.hex\n");
    // There has to be an old file, since the point is what is left of it when the new one can't be
    // written.
    WriteAll(path, original);
    TIniFile ini(path);
    // 64 KiB of text is far more than the limit of 4096 set below, so the write breaks off part of
    // the way.
    ini.writeString("System", "flash", QString(64 * 1024, QLatin1Char('x')));

    QString message;
    try {
        // The limit ends with the try block, before the checks run.
        const TFileSizeLimit full(4096);
        ini.save();
    } catch (const QeltaError& error) {
        message = error.message();
    }

    // The message is still empty if save() did not throw, so this fails in that case too.
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QCOMPARE(ReadAll(path), original);
    // Hidden files are listed as well: a half-written temporary file must not stay beside
    // config.ini.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList { "config.ini" });
#else
    QSKIP("needs a file size limit");
#endif
}

void TestIniFile::saveFailsWhenFolderIsMissing()
{
    // The folder in this path is not created, neither here nor by save().
    const QString path = tempPath("missing/config.ini");
    TIniFile ini(path);
    // Up to here a missing folder looks like a missing file, so the write is accepted and the
    // failure shows when saving.
    ini.writeString("System", "flash", "a.hex");
    try {
        ini.save();
        QFAIL("saving into a missing folder did not throw");
    } catch (const QeltaError& error) {
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
    }
    QVERIFY(!QFile::exists(path));
}

void TestIniFile::unchangedValueKeepsItsBytes_data()
{
    QTest::addColumn<QByteArray>("line");

    // Bytes that are no text in the local encoding (UTF-8 here) decode lossily;
    // written back unchanged they must stay the bytes they were.
    QTest::newRow("GBK path") << QByteArray("flash=D:\\\xb9\xa4\xb3\xcc\\main.hex"); // 工程
    // 0xe9 would start a longer sequence in UTF-8, but a dot follows, so the byte has no valid
    // reading there.
    QTest::newRow("Latin-1 name") << QByteArray("flash=C:\\caf\xe9.hex");
    // The blanks around the equals sign and the quotes have to survive too, not just the byte that
    // can't be decoded.
    QTest::newRow("quoted, with blanks") << QByteArray("flash = \" \xff \"");
    QTest::newRow("plain ASCII") << QByteArray("flash=C:\\avr\\main.hex");
}

void TestIniFile::unchangedValueKeepsItsBytes()
{
    QFETCH(QByteArray, line);
    const QString path = tempPath("config.ini");
    const QByteArray original = "[System]\r\nprogrammer=1\r\n" + line + "\r\neeprom=\r\n";
    WriteAll(path, original);

    TIniFile ini(path);
    // The text may have lost something in decoding, so encoding it again could not give back the
    // original bytes.
    const QString flash = ini.readString("System", "flash", QString());
    // The value equals what reading the line gives, so the line has to stay as it is.
    ini.writeString("System", "flash", flash);
    // This is a real change, so save() does write the file. Without it the test would pass just
    // because nothing was saved.
    ini.writeInteger("System", "programmer", 0);
    ini.save();
    QByteArray expected = original;
    expected.replace("programmer=1", "programmer=0");
    QCOMPARE(ReadAll(path), expected);

    // A value the program changes is written, in the local encoding.
    TIniFile again(path);
    // Now the value differs from the one read, so the old bytes are given up and the decoded text
    // with its x is encoded anew.
    again.writeString("System", "flash", flash + QStringLiteral("x"));
    again.save();
    QCOMPARE(TIniFile(path).readString("System", "flash", QString()), flash + QStringLiteral("x"));
}

void TestIniFile::replacedFileKeepsItsMode_data()
{
    QTest::addColumn<int>("mode");
    // The modes are octal, as chmod takes them, and each leaves the owner at least the right to
    // read.
    QTest::newRow("0600") << 0600;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0664") << 0664;
    // Only root may replace a file it can't write; it must stay read-only.
    QTest::newRow("0444, read-only") << 0444;
}

void TestIniFile::replacedFileKeepsItsMode()
{
#ifdef Q_OS_UNIX
    QFETCH(int, mode);
    // Turns a Unix mode into Qt's flags by walking its nine bits from the top: 0640 has the bits
    // for i = 0, 1 and 3, which gives ReadOwner, WriteOwner and ReadGroup.
    const auto permissions = [](int bits) {
        QFileDevice::Permissions result;
        // The order matters: entry i belongs to the bit 0400 >> i.
        const QFileDevice::Permission flags[] = { QFileDevice::ReadOwner, QFileDevice::WriteOwner,
            QFileDevice::ExeOwner, QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ExeGroup,
            QFileDevice::ReadOther, QFileDevice::WriteOther, QFileDevice::ExeOther };
        for (int i = 0; i < 9; ++i) {
            if (bits & (0400 >> i))
                result |= flags[i];
        }
        return result;
    };
    // Qt also reports what the current user may do, in flags of their own. This mask leaves just
    // the nine bits of the mode to compare.
    const QFileDevice::Permissions modeBits = permissions(0777);
    const QString path = tempPath("config.ini");
    WriteAll(path, "[System]\nport=0\n");
    // Set after the file has been written, so the mode is exact whatever the umask was.
    QVERIFY(QFile::setPermissions(path, permissions(mode)));
    // In the 0444 row an ordinary user stops here, while for root the file still counts as
    // writable.
    if (!QFileInfo(path).isWritable())
        QSKIP("only root replaces a read-only file");

    TIniFile ini(path);
    ini.writeInteger("System", "port", 2);
    ini.save();
    QCOMPARE(ReadAll(path), QByteArray("[System]\nport=2\n"));
    // A file that is replaced and not overwritten would get default permissions, so saving has to
    // carry the old ones over.
    QCOMPARE(QFileInfo(path).permissions() & modeBits, permissions(mode));
#else
    QSKIP("file modes are a Unix matter");
#endif
}

void TestIniFile::textOutsideTheLocalEncodingTurnsFileToUtf8()
{
    // A Windows code page such as 1252 holds "é" but no Chinese or Korean.
    const QString name = QStringLiteral("C:\\固件\\한.hex");
    // Encoding and decoding again shows whether the local encoding can hold the name. With UTF-8
    // it can, and there would be nothing to convert.
    if (QString::fromLocal8Bit(name.toLocal8Bit()) == name)
        QSKIP("the local 8-bit encoding holds every text here (UTF-8)");
    const QString path = tempPath("config.ini");
    const QString accented = QStringLiteral("C:\\caf\u00e9.hex");
    // The eeprom value is stored in the local encoding, so the file holds text that has to be
    // converted along with the new value.
    WriteAll(path, "; mine\r\n[System]\r\neeprom=" + accented.toLocal8Bit() + "\r\n");
    {
        TIniFile ini(path);
        ini.writeString("System", "flash", name);
        ini.save();
    }
    // One file can't mix two encodings, so the eeprom line is written as UTF-8 although no one set
    // it, and the mark in front tells the next reader. The comment and the CR LF stay.
    QCOMPARE(ReadAll(path),
        QByteArray("\xEF\xBB\xBF; mine\r\n[System]\r\neeprom=") + accented.toUtf8() + "\r\nflash=" + name.toUtf8() + "\r\n");
    const TIniFile again(path);
    QCOMPARE(again.readString("System", "flash", QString()), name);
    QCOMPARE(again.readString("System", "eeprom", QString()), accented);
}

// U+FEFF at the start of a value is text like any other: the local encoding
// holds it, so the file must not be converted (and gain a byte order mark).
void TestIniFile::valueStartingWithByteOrderMarkKeepsTheEncoding()
{
    const QString path = tempPath("config.ini");
    WriteAll(path, "[System]\nport=1\n");
    const QString value = QChar(0xFEFF) + QStringLiteral("COM3");
    // Decoding may take U+FEFF at the very start for a byte order mark and drop it. The x in front
    // prevents that, and mid(1) takes it off again before comparing.
    if (QString::fromLocal8Bit((QLatin1Char('x') + value).toLocal8Bit()).mid(1) != value)
        QSKIP("the local 8-bit encoding has no U+FEFF");
    {
        TIniFile ini(path);
        ini.writeString("System", "port", value);
        ini.save();
    }
    // The file still begins with its section header: the mark is part of the value and stays
    // behind the equals sign.
    QCOMPARE(ReadAll(path), QByteArray("[System]\nport=") + value.toLocal8Bit() + "\n");
    QCOMPARE(TIniFile(path).readString("System", "port", QString()), value);
}

// Notepad saves UTF-8 without a byte order mark: such a file is UTF-8, and a file in a Windows
// code page (GBK here), which is no valid UTF-8, stays in the local encoding.
void TestIniFile::utf8WithoutByteOrderMark_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("UTF-8, Chinese path") << QString::fromUtf8("[System]\r\nflash=D:\\固件\\主程序.hex\r\n").toUtf8() << true;
    // 0xB9 can only continue a sequence in UTF-8, not begin one, so this is no UTF-8.
    QTest::newRow("GBK bytes") << QByteArray("[System]\r\nflash=D:\\\xB9\xCC\xBC\xFE\\a.hex\r\n") << false;
    // Plain ASCII gives false although it is valid UTF-8: the bytes mean the same either way, so
    // nothing marks the file as UTF-8.
    QTest::newRow("ASCII") << QByteArray("[System]\r\nflash=C:\\a.hex\r\n") << false;
    // 0xE5 announces three bytes, but after the second one the line ends.
    QTest::newRow("UTF-8 cut in the middle of a character") << QByteArray("flash=\xE5\x9B\r\n") << false;
}

void TestIniFile::utf8WithoutByteOrderMark()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, utf8);
    QCOMPARE(TIniFile::LooksLikeUtf8(content), utf8);
    // The other rows are about the detection alone; their content isn't read through a TIniFile
    // here.
    if (!utf8)
        return;
    const QString path = tempPath("config.ini");
    WriteAll(path, content);
    {
        TIniFile ini(path);
        // Without the detection these bytes would be decoded in the local encoding, and on a
        // Windows code page the path would come out wrong.
        QCOMPARE(ini.readString("System", "flash", QString()), QString::fromUtf8("D:\\固件\\主程序.hex"));
        // A Chinese value written stays UTF-8, and the file gains no byte order mark.
        ini.writeString("System", "eeprom", QString::fromUtf8("D:\\固件\\数据.eep"));
        ini.save();
    }
    // The old bytes come first and unchanged, so no mark was put in front, and the new line
    // follows in UTF-8 with the CR LF of the file.
    QCOMPARE(ReadAll(path), content + QString::fromUtf8("eeprom=D:\\固件\\数据.eep\r\n").toUtf8());
}

// A reader that checks a whole file (a production job) sees each line as readString() reads it.
void TestIniFile::entriesAsTheyRead()
{
    const QString path = m_dir->filePath(QStringLiteral("job.ini"));
    // Seven lines, one or more of each sort: comments, a header, a blank line, a key with quotes,
    // text without an equals sign and a value without a name.
    WriteAll(path, "\xEF\xBB\xBF; a comment\r\n[Job] \r\n  # another\r\n\r\nflash = \"a b.hex\" \r\nno key here\r\n=x\r\n");
    const TIniFile ini(path);
    QStringList seen;
    // Each entry becomes line:kind:name:value, so one comparison covers number, kind and text of
    // all of them, and their order.
    for (const TIniFile::TEntry& entry : ini.entries())
        seen << QStringLiteral("%1:%2:%3:%4").arg(entry.line).arg(int(entry.kind)).arg(entry.name, entry.value);
    QCOMPARE(seen,
        (QStringList { "1:0::", "2:1:Job:", "3:0::", "4:0::", "5:2:flash:a b.hex", "6:3::", "7:2::x" }));
    // The entry gives the name as it is spelled, Job, while readString() also finds the section as
    // job. Both give the same value without quotes.
    QCOMPARE(ini.readString(QStringLiteral("job"), QStringLiteral("flash"), QString()), QStringLiteral("a b.hex"));
}

// Reading and writing files needs no GUI, so the tests also run where there is no display.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
