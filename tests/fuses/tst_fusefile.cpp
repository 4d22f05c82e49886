// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuses/FuseFile.h"
#include "support/TestFiles.h"

#include "base/Error.h"
#include "fuses/DeviceFacts.h"
#include "fuses/FuseModel.h"

#include <QtTest>

using TPresent = std::array<bool, 4>;
using TBytes = std::array<std::uint8_t, 4>;
using TElements = std::array<std::optional<QString>, 4>;
Q_DECLARE_METATYPE(TPresent)
Q_DECLARE_METATYPE(TBytes)

// Absent elements in the tables below.
static const QString None = QStringLiteral("<none>");

class TestFuseFile : public QObject {
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void writeReplacesContentWithTheLine();
    void roundTrip_data();
    void roundTrip();
    void readLayouts_data();
    void readLayouts();
    void unreadable_data();
    void unreadable();
    void bytesCheckedWhole_data();
    void bytesCheckedWhole();
    void baseName_data();
    void baseName();
    void failedSaveThrowsAndKeepsNothingBroken_data();
    void failedSaveThrowsAndKeepsNothingBroken();
    void fullDiskKeepsTheOldFile();
    void namedRoundTrip();
    void namedAndClassicFilesRefuseEachOther_data();
    void namedAndClassicFilesRefuseEachOther();
    void lockKeyValues_data();
    void lockKeyValues();

private:
    QString write(const QByteArray& content);
    QTemporaryDir m_dir;
    int m_files = 0;
};

QString TestFuseFile::write(const QByteArray& content)
{
    const QString path = m_dir.filePath(QStringLiteral("f%1.fuse").arg(++m_files));
    WriteAll(path, content);
    return path;
}

void TestFuseFile::text_data()
{
    QTest::addColumn<TPresent>("present");
    QTest::addColumn<TBytes>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("all four") << TPresent { true, true, true, true } << TBytes { 0xE1, 0xD9, 0xFF, 0x3F }
                              << "<fuse><lowbyte>225</lowbyte><highbyte>217</highbyte><extbyte>255</extbyte>"
                                 "<lockbyte>63</lockbyte></fuse>";
    QTest::newRow("no extended byte") << TPresent { true, true, false, true } << TBytes { 0xE1, 0x99, 0xFF, 0x3F }
                                      << "<fuse><lowbyte>225</lowbyte><highbyte>153</highbyte>"
                                         "<lockbyte>63</lockbyte></fuse>";
    QTest::newRow("only lock, zero") << TPresent { false, false, false, true } << TBytes { 1, 2, 3, 0 }
                                     << "<fuse><lockbyte>0</lockbyte></fuse>";
    QTest::newRow("single digits, no leading zeros") << TPresent { true, false, true, false } << TBytes { 7, 0, 1, 0 }
                                                     << "<fuse><lowbyte>7</lowbyte><extbyte>1</extbyte></fuse>";
    QTest::newRow("none present") << TPresent {} << TBytes { 0xE1, 0xD9, 0xFF, 0x3F } << "<fuse></fuse>";
}

void TestFuseFile::text()
{
    QFETCH(TPresent, present);
    QFETCH(TBytes, bytes);
    QTEST(MakeFuseFileText(present, bytes), "expected");
}

void TestFuseFile::writeReplacesContentWithTheLine()
{
    const QString path = write(QByteArray(1000, 'x') + "\n<fuse><lowbyte>1</lowbyte></fuse>\r\n");
    const QString line = MakeFuseFileText({ true, true, true, true }, { 0xE1, 0xD9, 0xFF, 0x3F });
    WriteFuseFile(path, line);
    QCOMPARE(ReadAll(path),
        QByteArray("<fuse><lowbyte>225</lowbyte><highbyte>217</highbyte><extbyte>255</extbyte>"
                   "<lockbyte>63</lockbyte></fuse>\r\n"));
    // Nothing else is left in the folder: the temporary file was renamed over the target.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList { QFileInfo(path).fileName() });

    const QString fresh = m_dir.filePath(QStringLiteral("new settings.fuse"));
    WriteFuseFile(fresh, QStringLiteral("<fuse></fuse>"));
    QCOMPARE(ReadAll(fresh), QByteArray("<fuse></fuse>\r\n"));
    QFile::remove(fresh);
}

void TestFuseFile::roundTrip_data()
{
    QTest::addColumn<TPresent>("present");
    QTest::addColumn<TBytes>("bytes");

    QTest::newRow("ATmega8 defaults") << TPresent { true, true, false, true } << TBytes { 0xE1, 0xD9, 0, 0x3F };
    QTest::newRow("all four, extremes") << TPresent { true, true, true, true } << TBytes { 0, 255, 1, 0x3F };
    QTest::newRow("only extended") << TPresent { false, false, true, false } << TBytes { 0, 0, 0x01, 0 };
    QTest::newRow("none") << TPresent {} << TBytes {};
}

void TestFuseFile::roundTrip()
{
    QFETCH(TPresent, present);
    QFETCH(TBytes, bytes);

    const QString path = m_dir.filePath(QStringLiteral("round.trip.fuse"));
    WriteFuseFile(path, MakeFuseFileText(present, bytes));
    const std::optional<TElements> elements = ReadFuseFileElements(path);
    QVERIFY(elements);
    for (int group = 0; group < FuseGroupCount; ++group) {
        QCOMPARE(bool((*elements)[group]), present[group]);
        if (present[group])
            QCOMPARE(*(*elements)[group], QString::number(bytes[group]));
    }
}

void TestFuseFile::readLayouts_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected"); // low, high, ext, lock

    QTest::newRow("saved form") << QByteArray("<fuse><lowbyte>225</lowbyte><lockbyte>63</lockbyte></fuse>\r\n")
                                << QStringList { "225", None, None, "63" };
    QTest::newRow("declaration, indentation, CR LF") << QByteArray(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<fuse>\r\n\t<highbyte>217</highbyte>\r\n"
        "  <extbyte>255</extbyte>\r\n</fuse>\r\n") << QStringList { None, "217", "255", None };
    QTest::newRow("any root, other elements, attributes, comments") << QByteArray(
        "<settings version=\"2\"><!-- mine --><note>hi</note><lowbyte unit=\"dec\">1</lowbyte>"
        "<other><highbyte>9</highbyte></other><?pi x?></settings>") << QStringList { "1", None, None, None };
    QTest::newRow("first element wins") << QByteArray("<fuse><extbyte>1</extbyte><extbyte>2</extbyte></fuse>")
                                        << QStringList { None, None, "1", None };
    QTest::newRow("texts kept as written") << QByteArray(
        "<fuse><lowbyte>  0xE1</lowbyte><highbyte>$D9</highbyte><extbyte/><lockbyte>abc</lockbyte></fuse>")
                                           << QStringList { "  0xE1", "$D9", "", "abc" };
    QTest::newRow("names are case-sensitive") << QByteArray("<fuse><LowByte>1</LowByte><LOCKBYTE>2</LOCKBYTE></fuse>")
                                              << QStringList { None, None, None, None };
    QTest::newRow("32 levels deep") << QByteArray("<fuse><lowbyte>7</lowbyte>") + QByteArray("<a>").repeated(31)
            + QByteArray("</a>").repeated(31)
            + QByteArray("</fuse>") << QStringList { "7", None, None, None };
    QTest::newRow("fuse root without elements")
        << QByteArray("<fuse></fuse>\r\n") << QStringList { None, None, None, None };
    QTest::newRow("CDATA and entities") << QByteArray("<fuse><lowbyte><![CDATA[22]]>&#53;</lowbyte></fuse>")
                                        << QStringList { "225", None, None, None };
}

void TestFuseFile::readLayouts()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);

    const std::optional<TElements> elements = ReadFuseFileElements(write(content));
    QVERIFY(elements);
    for (int group = 0; group < FuseGroupCount; ++group)
        QCOMPARE((*elements)[group].value_or(None), expected[group]);
}

void TestFuseFile::unreadable_data()
{
    QTest::addColumn<QByteArray>("content");

    QByteArray garbage;
    for (int i = 0; i < 2048; ++i)
        garbage += char((i * 131 + 7) % 256);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not XML") << QByteArray("lowbyte=225\r\n");
    QTest::newRow("truncated") << QByteArray("<fuse><lowbyte>225</lowbyte>");
    QTest::newRow("no root") << QByteArray("<?xml version=\"1.0\"?>\r\n");
    QTest::newRow("two roots") << QByteArray("<fuse/><fuse><lowbyte>1</lowbyte></fuse>");
    QTest::newRow("binary garbage") << garbage;
    // Well-formed, but not the program's: loading it would drop every group.
    QTest::newRow("root alone is no element") << QByteArray("<lowbyte>225</lowbyte>");
    QTest::newRow("a part description") << QByteArray(
        "<PART><FUSE><LOW><FUSE0><NAME>CKSEL0</NAME><TEXT/><DEFAULT>0</DEFAULT></FUSE0></LOW></FUSE></PART>");
    QTest::newRow("a named chip's file") << QByteArray("<fuse family=\"tinyAVR 1\"><SYSCFG0>246</SYSCFG0></fuse>");
    QTest::newRow("33 levels deep") << QByteArray("<fuse>") + QByteArray("<a>").repeated(32)
            + QByteArray("</a>").repeated(32) + QByteArray("<lowbyte>1</lowbyte></fuse>");
}

void TestFuseFile::unreadable()
{
    QFETCH(QByteArray, content);
    const QString path = write(content);
    try {
        ReadFuseFileElements(path);
        QFAIL("no error raised");
    } catch (const QeltaError& error) {
        // Names the file, so the error box says which one.
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
    }
}

// ReadFuseFile gives bytes only when every value in the file is one; otherwise the error of the
// first value that is none, so nothing of a half-good file is applied.
void TestFuseFile::bytesCheckedWhole_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error"); // empty: the bytes below; %1 the file
    QTest::addColumn<QList<int>>("bytes"); // low, high, ext, lock; -1 for a group without an element

    QTest::newRow("all good") << QByteArray("<fuse><lowbyte>226</lowbyte><highbyte>0xD7</highbyte>"
                                            "<lockbyte> $3C</lockbyte></fuse>")
                              << "" << QList<int> { 226, 0xD7, -1, 0x3C };
    QTest::newRow("good, good, bad") << QByteArray("<fuse><lowbyte>226</lowbyte><highbyte>0xD7</highbyte>"
                                                   "<extbyte>oops</extbyte></fuse>")
                                     << "“%1”中 extbyte 的值“oops”不是 0 到 255 之间的整数" << QList<int>();
    QTest::newRow("a number that is no byte")
        << QByteArray("<fuse><lowbyte>36</lowbyte><highbyte>300</highbyte></fuse>")
        << "“%1”中 highbyte 的值“300”不是 0 到 255 之间的整数" << QList<int>();
    QTest::newRow("first bad of two") << QByteArray("<fuse><lowbyte>-1</lowbyte><lockbyte>256</lockbyte></fuse>")
                                      << "“%1”中 lowbyte 的值“-1”不是 0 到 255 之间的整数" << QList<int>();
    QTest::newRow("trailing blank") << QByteArray("<fuse><highbyte>226 </highbyte></fuse>")
                                    << "“%1”中 highbyte 的值“226 ”不是 0 到 255 之间的整数" << QList<int>();
    QTest::newRow("empty element") << QByteArray("<fuse><lockbyte/></fuse>")
                                   << "“%1”中 lockbyte 的值“”不是 0 到 255 之间的整数" << QList<int>();
}

void TestFuseFile::bytesCheckedWhole()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QFETCH(QList<int>, bytes);
    const QString path = write(content);
    try {
        const auto read = ReadFuseFile(path);
        QVERIFY2(error.isEmpty(), "no error raised");
        for (int group = 0; group < FuseGroupCount; ++group)
            QCOMPARE(read[group] ? int(*read[group]) : -1, bytes[group]);
    } catch (const QeltaError& raised) {
        QCOMPARE(raised.message(), error.arg(QDir::toNativeSeparators(path)));
    }
}

void TestFuseFile::baseName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "/home/u/mega8.fuse"
                           << "mega8";
    QTest::newRow("cut at the first dot") << "/home/u/settings.old.fuse"
                                          << "settings";
    QTest::newRow("dot in the folder only") << "/home/u.v/noext"
                                            << "";
    QTest::newRow("no dot") << "noext"
                            << "";
    QTest::newRow("hidden file") << "/tmp/.fuse"
                                 << "";
    QTest::newRow("trailing dot") << "/tmp/name."
                                  << "name";
    QTest::newRow("blanks and non-ASCII")
        << QString::fromUtf8("/tmp/\xe7\x86\x94\xe4\xb8\x9d a.fuse") << QString::fromUtf8("\xe7\x86\x94\xe4\xb8\x9d a");
}

void TestFuseFile::baseName()
{
    QFETCH(QString, path);
    QTEST(FuseFileBaseName(path), "expected");
}

void TestFuseFile::failedSaveThrowsAndKeepsNothingBroken_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("folder missing") << "no such folder/a.fuse";
    QTest::newRow("a folder in the way") << "in the way";
}

void TestFuseFile::failedSaveThrowsAndKeepsNothingBroken()
{
    QFETCH(QString, relative);
    QDir(m_dir.path()).mkpath(QStringLiteral("in the way/inside"));
    const QString path = m_dir.filePath(relative);

    try {
        WriteFuseFile(path, QStringLiteral("<fuse></fuse>"));
        QFAIL("the save did not fail");
    } catch (const QeltaError& error) {
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
        QVERIFY(!error.message().endsWith(QLatin1String(": ")));
    }
    QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("in the way/inside"))).isDir());
}

void TestFuseFile::fullDiskKeepsTheOldFile()
{
#ifdef Q_OS_UNIX
    // A file size limit makes every write beyond a few bytes fail as a full
    // disk would; the save must then leave the old file exactly as it was.
    const QByteArray old = "<fuse><lowbyte>1</lowbyte></fuse>\r\n";
    const QString path = write(old);
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);

    QString message;
    try {
        const TFileSizeLimit full(8);
        WriteFuseFile(path, MakeFuseFileText({ true, true, true, true }, { 0xE1, 0xD9, 0xFF, 0x3F }));
    } catch (const QeltaError& error) {
        message = error.message();
    }

    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
#else
    QSKIP("needs a POSIX file size limit to simulate a full disk");
#endif
}


void TestFuseFile::namedRoundTrip()
{
    const TNamedFuseFile file { QStringLiteral("tinyAVR 1"),
        { { QStringLiteral("WDTCFG"), 0 }, { QStringLiteral("SYSCFG0"), 0xF6 }, { QStringLiteral("LOCK"), 0xC5 } } };
    const QString text = MakeNamedFuseFileText(file);
    QCOMPARE(text, QStringLiteral("<fuse family=\"tinyAVR 1\"><WDTCFG>0</WDTCFG><SYSCFG0>246</SYSCFG0><LOCK>197</LOCK></fuse>"));
    const QString path = m_dir.filePath(QStringLiteral("named.fuse"));
    WriteFuseFile(path, text);
    const TNamedFuseFile read = ReadNamedFuseFile(path);
    QCOMPARE(read.family, file.family);
    QCOMPARE(read.bytes, file.bytes);
}

void TestFuseFile::namedAndClassicFilesRefuseEachOther_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("says");
    QTest::newRow("a classic file") << QByteArray("<fuse><lowbyte>225</lowbyte></fuse>") << QStringLiteral("经典");
    QTest::newRow("a byte twice") << QByteArray("<fuse family=\"AVR DA\"><SYSCFG0>1</SYSCFG0><SYSCFG0>2</SYSCFG0></fuse>")
                                  << QStringLiteral("SYSCFG0");
    QTest::newRow("no byte") << QByteArray("<fuse family=\"AVR DA\"><SYSCFG0>256</SYSCFG0></fuse>")
                             << QStringLiteral("中 SYSCFG0 的值“256”不是 0 到 255 之间的整数");
    QTest::newRow("not a fuse file") << QByteArray("<PART family=\"x\"/>") << QStringLiteral("不是熔丝位设置文件");
}

void TestFuseFile::namedAndClassicFilesRefuseEachOther()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, says);
    const QString path = write(content);
    try {
        ReadNamedFuseFile(path);
        QFAIL("no error raised");
    } catch (const QeltaError& error) {
        QVERIFY2(error.message().contains(says), qPrintable(error.message()));
    }
}

void TestFuseFile::lockKeyValues_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("device"); // the chip it is applied to
    QTest::addColumn<QByteArray>("lock"); // the LOCK element's text
    QTest::addColumn<qint64>("value"); // -1: refused
    QTest::addColumn<QString>("says");

    // The AVR Dx and Ex lock key is four bytes: one number of 32 bits, decimal as written, or hex.
    QTest::newRow("AVR DA key, decimal") << "AVR DA" << "AVR128DA28" << QByteArray("2738502307") << qint64(0xA33A3AA3) << "";
    QTest::newRow("AVR DA key, hex") << "AVR DA" << "AVR128DA28" << QByteArray("0x5CC5C55C") << qint64(0x5CC5C55C) << "";
    QTest::newRow("AVR DA key, the largest") << "AVR DA" << "AVR128DA28" << QByteArray("4294967295") << qint64(0xFFFFFFFF) << "";
    QTest::newRow("AVR DA key beyond 32 bits") << "AVR DA" << "AVR128DA28" << QByteArray("4294967296") << qint64(-1)
                                               << "LOCK 的值“4294967296”不是 0 到 4294967295 之间的整数";
    QTest::newRow("AVR DA key with a sign") << "AVR DA" << "AVR128DA28" << QByteArray("-1") << qint64(-1)
                                            << "LOCK 的值“-1”不是 0 到 4294967295 之间的整数";
    QTest::newRow("AVR DA key with a blank") << "AVR DA" << "AVR128DA28" << QByteArray(" 1") << qint64(-1)
                                             << "LOCK 的值“ 1”不是 0 到 4294967295 之间的整数";
    // A lock byte is one byte still, however the file got there.
    QTest::newRow("tinyAVR lock byte") << "tinyAVR 1" << "ATtiny1614" << QByteArray("197") << qint64(197) << "";
    QTest::newRow("tinyAVR lock byte too large") << "tinyAVR 1" << "ATtiny1614" << QByteArray("2738502307") << qint64(-1)
                                                 << "LOCK 的值 2738502307 不是 0 到 255 之间的整数：ATtiny1614 的 LOCK 是一个字节";
}

void TestFuseFile::lockKeyValues()
{
    QFETCH(QString, family);
    QFETCH(QString, device);
    QFETCH(QByteArray, lock);
    QFETCH(qint64, value);
    QFETCH(QString, says);
    const QString path = write("<fuse family=\"" + family.toLatin1() + "\"><LOCK>" + lock + "</LOCK></fuse>");
    try {
        const TNamedFuseFile file = ReadNamedFuseFile(path);
        CheckNamedFuseFileFits(file, DeviceFactsForDevice(device), path);
        QVERIFY2(value >= 0, "taken");
        QCOMPARE(file.bytes, (QList<QPair<QString, std::uint32_t>> { { QStringLiteral("LOCK"), std::uint32_t(value) } }));
        // Written back as the program writes it, the value is the same.
        QVERIFY(MakeNamedFuseFileText(file).contains(QStringLiteral("<LOCK>%1</LOCK>").arg(value)));
    } catch (const QeltaError& error) {
        QVERIFY2(value < 0 && error.message().contains(says), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(TestFuseFile)
#include "tst_fusefile.moc"
