// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/FuseReadback.h"
#include "operations/NamedFuses.h"

#include "base/AppPaths.h"
#include "base/Error.h"
#include "fuses/FuseModel.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

bool WriteFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

} // namespace

class TestFuseReadback : public QObject {
    Q_OBJECT

private slots:
    void readsFirstLine_data();
    void readsFirstLine();
    void missingFileHasNoValue();
    void directoryIsReported();
    void unreadableFileIsReported();
    void filePaths_data();
    void filePaths();
    void leftoversAreRemovedBeforeARead();
    void namedBytesAreCollectedInTheirOrder();
    void namedBytesByTheirNames();
    void lockKeyFiles_data();
    void lockKeyFiles();
};

void TestFuseReadback::readsFirstLine_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("value"); // what the boxes take
    QTest::addColumn<bool>("fromChip"); // whether it counts as read from the chip

    const QByteArray tenMegabytes(10 * 1024 * 1024, '7');
    const int cap = 64 * 1024;

    // Only one byte exactly as avrdude writes it counts as read from the chip.
    QTest::newRow("avrdude's decimal output") << QByteArray("225\n") << 225 << true;
    QTest::newRow("CR LF") << QByteArray("225\r\n") << 225 << true;
    QTest::newRow("no line end") << QByteArray("63") << 63 << true;
    QTest::newRow("zero") << QByteArray("0\n") << 0 << true;
    QTest::newRow("254, the top of a byte but one") << QByteArray("254\n") << 254 << true;
    QTest::newRow("255 itself") << QByteArray("255\n") << 255 << true;
    // The boxes still take the first line read as an integer; the guard does not.
    QTest::newRow("CR only") << QByteArray("225\r17") << 225 << false;
    QTest::newRow("later lines ignored") << QByteArray("217\n225\nabc\n") << 217 << false;
    QTest::newRow("leading blanks") << QByteArray("  225") << 225 << false;
    QTest::newRow("a sign") << QByteArray("+225\n") << 225 << false;
    QTest::newRow("a leading zero") << QByteArray("0225\n") << 225 << false;
    QTest::newRow("dollar hex") << QByteArray("$E1") << 225 << false;
    QTest::newRow("0x hex") << QByteArray("0xE1\n") << 225 << false;
    QTest::newRow("two line ends") << QByteArray("225\n\n") << 225 << false;
    // A number that is no byte is no value: 256 is not taken as 0, nor 300 as 0x2C.
    QTest::newRow("256 is no byte") << QByteArray("256\n") << 255 << false;
    QTest::newRow("300 is no byte") << QByteArray("300") << 255 << false;
    QTest::newRow("negative is no byte") << QByteArray("-1") << 255 << false;
    QTest::newRow("0x100 is no byte") << QByteArray("0x100") << 255 << false;
    QTest::newRow("empty file") << QByteArray() << 255 << false;
    QTest::newRow("empty first line") << QByteArray("\n225\n") << 255 << false;
    QTest::newRow("not a number") << QByteArray("abc\n") << 255 << false;
    QTest::newRow("trailing blank") << QByteArray("225 \n") << 255 << false;
    QTest::newRow("avrdude's list of several bytes") << QByteArray("225,217\n") << 255 << false;
    QTest::newRow("out of range") << QByteArray("2147483648\n") << 255 << false;
    QTest::newRow("binary garbage") << QByteArray("\x00\x01\xff\xfe\x80 12\n", 9) << 255 << false;
    QTest::newRow("NUL inside the digits") << QByteArray("2\x00"
                                                         "5\n",
        4) << 255 << false;
    QTest::newRow("UTF-8 digits look-alike") << QByteArray("\xef\xbc\x92\xef\xbc\x92\n") << 255 << false;
    QTest::newRow("10 MB without line end") << tenMegabytes << 255 << false;
    QTest::newRow("10 MB after a short first line") << QByteArray("225\n") + tenMegabytes << 225 << false;
    QTest::newRow("first line just fits the window")
        << QByteArray(cap - 2, ' ') + QByteArray("17\n") + tenMegabytes << 17 << false;
    QTest::newRow("first line one byte too long") << QByteArray(cap - 1, ' ') + QByteArray("17\n") << 255 << false;
}

void TestFuseReadback::readsFirstLine()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, value);
    QFETCH(bool, fromChip);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("lowbyte.hex");
    QVERIFY(WriteFile(path, contents));

    bool isNumber = !fromChip;
    const std::optional<int> read = ReadbackFileValue(path, &isNumber);
    QVERIFY(read.has_value());
    QCOMPARE(*read, value);
    QCOMPARE(isNumber, fromChip);
    QCOMPARE(IsAvrdudeDecimalByte(contents), fromChip);
    QVERIFY2(QFileInfo::exists(path), "the window deletes the file, not the reader");
}

void TestFuseReadback::missingFileHasNoValue()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(!ReadbackFileValue(dir.filePath("extbyte.hex")).has_value());
}

void TestFuseReadback::directoryIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("highbyte.hex");
    QVERIFY(QDir(dir.path()).mkdir("highbyte.hex"));

    try {
        ReadbackFileValue(path);
        QFAIL("no error raised");
    } catch (const QeltaError& error) {
        QCOMPARE(
            error.message(), QStringLiteral("无法打开文件“%1”：它不是普通文件").arg(QDir::toNativeSeparators(path)));
    }
}

void TestFuseReadback::unreadableFileIsReported()
{
#ifdef Q_OS_UNIX
    if (::geteuid() == 0)
        QSKIP("file permissions do not stop the superuser from reading");
#else
    QSKIP("read permission is taken away with chmod on Unix only");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("lockbyte.hex");
    QVERIFY(WriteFile(path, "63\n"));
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));

    QVERIFY_THROWS_EXCEPTION(QeltaError, ReadbackFileValue(path));
}

void TestFuseReadback::filePaths_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("low") << int(fgLow) << "lowbyte.hex";
    QTest::newRow("high") << int(fgHigh) << "highbyte.hex";
    QTest::newRow("extended") << int(fgExt) << "extbyte.hex";
    QTest::newRow("lock") << int(fgLock) << "lockbyte.hex";
}

void TestFuseReadback::filePaths()
{
    QFETCH(int, group);
    QFETCH(QString, fileName);

    // In the program folder's bin/ while it is writable, else in the user's data folder.
    const TAppPaths program(QStringLiteral("/opt/qelta app/"), true, QString(), QString());
    QCOMPARE(ReadbackFilePath(program, group), QDir::toNativeSeparators("/opt/qelta app/bin/" + fileName));
    const TAppPaths installed(QStringLiteral("/usr/lib/qelta"), false, QStringLiteral("/home/u/.config/qelta"),
        QStringLiteral("/home/u/.local/share/qelta"));
    QCOMPARE(ReadbackFilePath(installed, group), QDir::toNativeSeparators("/home/u/.local/share/qelta/" + fileName));
}

void TestFuseReadback::leftoversAreRemovedBeforeARead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const TAppPaths appDir(dir.path(), true, QString(), QString());
    QVERIFY(QDir(dir.path()).mkpath("bin/extbyte.hex")); // a folder: no value, left to be reported
    QVERIFY(WriteFile(ReadbackFilePath(appDir, fgLow), "225\n"));
    QVERIFY(WriteFile(dir.filePath("elsewhere"), "0\n"));
    QVERIFY(QFile::link(dir.filePath("elsewhere"), ReadbackFilePath(appDir, fgLock)));
    QVERIFY(WriteFile(dir.filePath("bin/flash.hex"), ":00000001FF\n"));

    RemoveReadbackFiles(appDir.dataDir());
    QVERIFY(!QFileInfo::exists(ReadbackFilePath(appDir, fgLow)));
    QVERIFY(!QFileInfo(ReadbackFilePath(appDir, fgLock)).isSymLink());
    QVERIFY(QFileInfo::exists(dir.filePath("elsewhere"))); // the link went, not what it led to
    QVERIFY(QFileInfo(ReadbackFilePath(appDir, fgExt)).isDir());
    QVERIFY(QFileInfo::exists(dir.filePath("bin/flash.hex"))); // images stay for Verify
    RemoveReadbackFiles(appDir.dataDir()); // nothing left to delete is no error
}

void TestFuseReadback::namedBytesAreCollectedInTheirOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = dir.path() + QLatin1Char('/');
    const QStringList memories { "wdtcfg", "osccfg", "syscfg0" };
    QVERIFY(WriteFile(data + "fuse-wdtcfg.hex", "0\n"));
    QVERIFY(WriteFile(data + "fuse-syscfg0.hex", "0xF6\n")); // not as avrdude writes a byte
    QVERIFY(WriteFile(data + "lockbyte.hex", "197\n"));

    const TFuseReadback read = CollectFuseReadback(data, true, memories);
    QCOMPARE(read.namedValues.size(), std::size_t(3));
    QCOMPARE(read.namedValues[0], std::optional<int>(0));
    QCOMPARE(read.namedFromChip[0], std::optional<std::uint8_t>(0));
    QVERIFY(!read.namedValues[1]); // no file
    QCOMPARE(read.namedValues[2], std::optional<int>(0xF6));
    QVERIFY(!read.namedFromChip[2]);
    QCOMPARE(read.fromChip[fgLock], std::optional<std::uint8_t>(197));
    QVERIFY(read.firstError.isEmpty());
    QVERIFY(!QFileInfo::exists(data + "fuse-wdtcfg.hex")); // taken: no later run applies it again

    QVERIFY(WriteFile(data + "fuse-osccfg.hex", "2\n"));
    RemoveReadbackFiles(data, memories);
    QVERIFY(!QFileInfo::exists(data + "fuse-osccfg.hex"));
    const TFuseReadback failed = CollectFuseReadback(data, false, memories);
    QVERIFY(!failed.namedValues[1]);
}

// The files of a read go back to the bytes by the names the chip gives their memories; a memory
// the chip does not have (the run was for another chip) is left out, reads and writes alike.
void TestFuseReadback::namedBytesByTheirNames()
{
    const TDeviceFacts* facts = DeviceFactsForCode(QStringLiteral("t1614"));
    QVERIFY(facts);
    const std::vector<TNamedFuse> asked { { "osccfg", 0x7E, true, false }, { "codesize", 0, true, false },
        { "lock", 0xC5, true, true } };
    TFuseReadback read;
    read.namedValues = { 0x7D, 4, 0xC5 };
    read.namedFromChip = { std::uint8_t(0x7D), std::uint8_t(4), std::nullopt };
    const std::vector<TNamedReadback> bytes = NamedReadback(*facts, asked, read);
    QCOMPARE(int(bytes.size()), 2);
    QCOMPARE(bytes[0].name, QStringLiteral("OSCCFG"));
    QCOMPARE(bytes[0].fromChip, std::optional<std::uint8_t>(0x7D));
    QCOMPARE(bytes[1].name, QStringLiteral("LOCK"));
    QVERIFY(!bytes[1].fromChip);
    const TFuseWriteGuard::TNamedBytes writes = NamedWrites(*facts, asked);
    QCOMPARE(writes, (TFuseWriteGuard::TNamedBytes { { "OSCCFG", 0x7E }, { "LOCK", 0xC5 } }));
}

void TestFuseReadback::lockKeyFiles_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<std::optional<std::uint32_t>>("key"); // what the panel takes
    QTest::addColumn<bool>("fromChip");

    using TKey = std::optional<std::uint32_t>;
    // avrdude's "d" for a memory of four bytes, the lowest address first (avrdude 7.1 against the
    // pretend AVR128DA48 of tests/data/avrdude: "92,197,197,92").
    QTest::newRow("unlocked, as avrdude writes it") << QByteArray("92,197,197,92\n") << TKey(0x5CC5C55C) << true;
    QTest::newRow("CR LF") << QByteArray("163,58,58,163\r\n") << TKey(0xA33A3AA3) << true;
    QTest::newRow("bytes in order, lowest first") << QByteArray("1,2,3,4\n") << TKey(0x04030201) << true;
    // Anything else is no key: the panel keeps the one it has, and nothing counts as read.
    QTest::newRow("three bytes") << QByteArray("92,197,197\n") << TKey() << false;
    QTest::newRow("one byte") << QByteArray("92\n") << TKey() << false;
    QTest::newRow("five bytes") << QByteArray("92,197,197,92,1\n") << TKey() << false;
    QTest::newRow("a blank") << QByteArray("92, 197,197,92\n") << TKey() << false;
    QTest::newRow("hex") << QByteArray("0x5c,0xc5,0xc5,0x5c\n") << TKey() << false;
    QTest::newRow("a byte too large") << QByteArray("92,197,256,92\n") << TKey() << false;
    QTest::newRow("a second line") << QByteArray("92,197,197,92\n1\n") << TKey() << false;
    QTest::newRow("empty") << QByteArray() << TKey() << false;
}

// The AVR Dx and Ex lock key comes back whole from the four bytes of its file, or not at all.
void TestFuseReadback::lockKeyFiles()
{
    QFETCH(QByteArray, contents);
    QFETCH(std::optional<std::uint32_t>, key);
    QFETCH(bool, fromChip);
    const TDeviceFacts* facts = DeviceFactsForCode(QStringLiteral("avr128da28"));
    QVERIFY(facts);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = dir.path() + QLatin1Char('/');
    const std::vector<TNamedFuse> asked { { "syscfg0", 0xC0, true, false }, { "lock", 0x5CC5C55C, true, true, 4 } };
    QVERIFY(WriteFile(data + "fuse-syscfg0.hex", "200\n"));
    QVERIFY(WriteFile(data + "fuse-lock.hex", contents));

    const std::vector<TNamedReadback> bytes
        = NamedReadback(*facts, asked, CollectFuseReadback(data, true, { "syscfg0", "lock" }));
    QCOMPARE(int(bytes.size()), 2);
    QCOMPARE(bytes[0].fromChip, std::optional<std::uint32_t>(200));
    QCOMPARE(bytes[1].name, QStringLiteral("LOCK"));
    QCOMPARE(bytes[1].value, key);
    QCOMPARE(bytes[1].fromChip.has_value(), fromChip);
}

QTEST_GUILESS_MAIN(TestFuseReadback)
#include "tst_fusereadback.moc"
