// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/AvrdudeFiles.h"

#include "base/Error.h"
#include "support/TestFiles.h"

#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

namespace {

/**
 * A system whose command line takes Latin-1 only, as an ANSI code page that
 * lacks Chinese would, and whose short names are whatever the test lists.
 */
class TLatin1Names : public TFileNameSystem {
public:
    bool fitsCommandLine(const QString& name) const override
    {
        for (const QChar c : name) {
            if (c.unicode() > 0xFF)
                return false;
        }
        return true;
    }
    QString shortName(const QString& path) const override { return shortNames.value(QDir::toNativeSeparators(path)); }

    QHash<QString, QString> shortNames;
};

TCommandLine ReadAndWrite(const QString& input, const QString& output)
{
    TCommandLine line;
    line.arguments << "-p" << "m8" << "-U" << "flash:w:" + input + ":a" << "-U" << "eeprom:r:" + output + ":i";
    line.files.append({ 3, "flash:w:", input, ":a", false });
    line.files.append({ 5, "eeprom:r:", output, ":i", true });
    return line;
}

} // namespace

class TestAvrdudeFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void commandLineNamesItsFiles();
    void namesThatFitPassAsTheyAre();
    void shortNamesWhereTheyFit();
    void privateFilesWithoutShortNames();
    void scratchFolderByItsShortName();
    void uncopyableInputLeavesNothing();
    void unwrittenOutputKeepsTheUsersFile();

private:
    QString native(const QString& name) const { return QDir::toNativeSeparators(m_dir->filePath(name)); }

    std::unique_ptr<QTemporaryDir> m_dir;
    TLatin1Names m_names;
};

void TestAvrdudeFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_names = TLatin1Names();
}

void TestAvrdudeFiles::commandLineNamesItsFiles()
{
    TCommandOptions options;
    options.appDir = "/opt/qelta/";
    options.dataDir = "/home/张三/.local/share/qelta/";
    options.eepromText = "/home/user/ee.hex";
    options.flashText = "/home/user/固件 v2.hex";
    for (const TOperationKind kind : { TOperationKind::opProgram, TOperationKind::opRead, TOperationKind::opVerify, TOperationKind::opFuseRead }) {
        const TCommandLine line = BuildCommandLine(options, kind);
        QVERIFY2(!line.files.isEmpty(), qPrintable(line.display));
        for (const TCommandLine::TFile& file : line.files) {
            QCOMPARE(line.arguments.value(file.argument), file.prefix + file.fileName + file.suffix);
            QCOMPARE(file.written, file.prefix.endsWith(":r:"));
            QVERIFY(line.display.contains('"' + file.fileName + '"'));
        }
    }
}

void TestAvrdudeFiles::namesThatFitPassAsTheyAre()
{
    const TCommandLine line = ReadAndWrite(native("fw é.hex"), native("ee.hex"));
    TAvrdudeFiles files(m_names);
    QCOMPARE(files.prepare(line, m_dir->path()), line.arguments);
    QVERIFY(!files.renamed());
    QVERIFY(files.finish().isEmpty());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

void TestAvrdudeFiles::shortNamesWhereTheyFit()
{
    QVERIFY(QDir(m_dir->path()).mkdir("输出"));
    WriteAll(m_dir->filePath("固件.hex"), ":00000001FF\n");
    m_names.shortNames.insert(native("固件.hex"), native("F~1.HEX"));
    m_names.shortNames.insert(native("输出"), native("S~1"));
    const TCommandLine line = ReadAndWrite(native("固件.hex"), native("输出/ee.hex"));

    TAvrdudeFiles files(m_names);
    const QStringList arguments = files.prepare(line, m_dir->path());
    QVERIFY(files.renamed());
    QCOMPARE(arguments[3], "flash:w:" + native("F~1.HEX") + ":a");
    QCOMPARE(arguments[5], "eeprom:r:" + native("S~1") + QDir::separator() + "ee.hex:i");
    QVERIFY(files.finish().isEmpty());
}

void TestAvrdudeFiles::privateFilesWithoutShortNames()
{
    const QByteArray image(":020000040000FA\n:00000001FF\n");
    WriteAll(m_dir->filePath("固件.hex"), image);
    WriteAll(m_dir->filePath("读出.hex"), "old contents");
    const TCommandLine line = ReadAndWrite(native("固件.hex"), native("读出.hex"));

    TAvrdudeFiles files(m_names);
    const QStringList arguments = files.prepare(line, m_dir->path() + "/");
    const QString input = arguments[3].mid(8).chopped(2);
    const QString output = arguments[5].mid(9).chopped(2);
    QVERIFY2(m_names.fitsCommandLine(input) && m_names.fitsCommandLine(output), qPrintable(arguments.join(' ')));
    QCOMPARE(QFileInfo(input).absolutePath(), QFileInfo(m_dir->path()).absoluteFilePath());
    QCOMPARE(ReadAll(input), image);
    QVERIFY(input != output);

    // avrdude writes its file; the run ends.
    WriteAll(output, "read from the chip");
    QVERIFY(files.finish().isEmpty());
    QVERIFY(!QFileInfo::exists(input));
    QVERIFY(!QFileInfo::exists(output));
    QCOMPARE(ReadAll(m_dir->filePath("读出.hex")), QByteArray("read from the chip"));
    QCOMPARE(ReadAll(m_dir->filePath("固件.hex")), image);
}

void TestAvrdudeFiles::scratchFolderByItsShortName()
{
    QVERIFY(QDir(m_dir->path()).mkdir("数据"));
    m_names.shortNames.insert(native("数据"), native("D~1"));
    WriteAll(m_dir->filePath("固件.hex"), ":00000001FF\n");
    const TCommandLine line = ReadAndWrite(native("固件.hex"), native("ee.hex"));

    TAvrdudeFiles files(m_names);
    const QStringList arguments = files.prepare(line, m_dir->filePath("数据"));
    QVERIFY2(arguments[3].startsWith("flash:w:" + native("D~1") + QDir::separator()), qPrintable(arguments[3]));
    QCOMPARE(arguments[5], line.arguments[5]);
}

void TestAvrdudeFiles::uncopyableInputLeavesNothing()
{
    const TCommandLine line = ReadAndWrite(native("没有.hex"), native("读出.hex"));
    TAvrdudeFiles files(m_names);
    try {
        files.prepare(line, m_dir->path());
        QFAIL("a missing input file was passed on");
    } catch (const QeltaError& error) {
        QVERIFY2(error.message().contains(native("没有.hex")), qPrintable(error.message()));
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

void TestAvrdudeFiles::unwrittenOutputKeepsTheUsersFile()
{
    WriteAll(m_dir->filePath("读出.hex"), "earlier read");
    WriteAll(m_dir->filePath("in.hex"), ":00000001FF\n");
    TAvrdudeFiles files(m_names);
    files.prepare(ReadAndWrite(native("in.hex"), native("读出.hex")), m_dir->path());
    // avrdude failed before writing anything.
    QVERIFY(files.finish().isEmpty());
    QCOMPARE(ReadAll(m_dir->filePath("读出.hex")), QByteArray("earlier read"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 2);
}

QTEST_GUILESS_MAIN(TestAvrdudeFiles)
#include "tst_avrdudefiles.moc"
