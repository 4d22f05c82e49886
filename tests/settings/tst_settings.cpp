// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Devices.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The file's text with LF line ends (a new file has CR LF on Windows).
static QByteArray WithLf(QByteArray text) { return text.replace("\r\n", "\n"); }

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void firstStartUsesDefaultsAndCreatesFile();
    void roundTripKeepsOtherContent();
    void storedValues_data();
    void storedValues();
    void optionBoxesAndFuseFile();
    void newKeysOnlyWhenTheyMatter();
    void chipAndAdapterByName_data();
    void chipAndAdapterByName();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath("config.ini");
}

void TestSettings::firstStartUsesDefaultsAndCreatesFile()
{
    TIniFile ini(m_path);
    const TSettings settings = ReadSettings(ini);
    QCOMPARE(settings.programmer, 0);
    QCOMPARE(settings.port, 0);
    QCOMPARE(settings.mcu, 0);
    QCOMPARE(settings.flash, QString());
    QCOMPARE(settings.eeprom, QString());

    WriteSettings(ini, settings);
    ini.save();
    QCOMPARE(settings.part, QString("m8"));
    QCOMPARE(settings.adapter, QString("pony-stk200"));
    QByteArray expected("[System]\nprogrammer=0\nport=0\nmcu=0\nflash=\neeprom=\npart=m8\nadapter=pony-stk200\n");
#ifdef Q_OS_WIN
    expected.replace("\n", "\r\n");
#endif
    QCOMPARE(ReadAll(m_path), expected);
}

void TestSettings::roundTripKeepsOtherContent()
{
    WriteAll(m_path, "; mine\r\n[Window]\r\nLeft=3\r\n\r\n[SYSTEM]\r\nProgrammer=0\r\nlanguage=zh\r\n");
    TSettings settings;
    settings.adapter = "usbasp";
    settings.port = 2;
    settings.part = "m16a";
    settings.flash = "C:\\avr\\a,b;c.hex";
    settings.eeprom = "/home/jürgen/固件 1.eep";
    {
        TIniFile ini(m_path);
        WriteSettings(ini, settings);
        ini.save();
    }
    // Where the local encoding cannot hold the Chinese name (a Windows code page), the file turns to
    // UTF-8 with a byte order mark.
    const QString chinese = QStringLiteral("固件");
    const QByteArray bom = QString::fromLocal8Bit(chinese.toLocal8Bit()) == chinese ? "" : "\xEF\xBB\xBF";
    QCOMPARE(ReadAll(m_path),
        bom
            + QString("; mine\r\n[Window]\r\nLeft=3\r\n\r\n[SYSTEM]\r\nProgrammer=1\r\nlanguage=zh\r\nport=2\r\nmcu=9\r\n"
                      "flash=C:\\avr\\a,b;c.hex\r\neeprom=/home/jürgen/固件 1.eep\r\npart=m16a\r\nadapter=usbasp\r\n")
                  .toUtf8());

    const TSettings read = ReadSettings(TIniFile(m_path));
    QCOMPARE(read.programmer, 1);
    QCOMPARE(read.port, 2);
    QCOMPARE(read.mcu, 9);
    QCOMPARE(read.part, QString("m16a"));
    QCOMPARE(read.adapter, QString("usbasp"));
    QCOMPARE(read.flash, settings.flash);
    QCOMPARE(read.eeprom, settings.eeprom);
}

void TestSettings::storedValues_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("indexes"); // programmer, port, mcu
    QTest::addColumn<QString>("flash");

    QTest::newRow("all present") << QByteArray("[System]\nprogrammer=1\nport=2\nmcu=7\nflash=f.hex\n")
                                 << QList<int> { 1, 2, 7 } << "f.hex";
    QTest::newRow("indexes beyond the lists kept as stored")
        << QByteArray("[System]\nprogrammer=1\nport=2\nmcu=8\n") << QList<int> { 1, 2, 8 } << "";
    QTest::newRow("not numbers give 0") << QByteArray("[System]\nprogrammer=USBasp\nport=\nmcu=1.0\n")
                                        << QList<int> { 0, 0, 0 } << "";
    QTest::newRow("hex and blanks") << QByteArray("[System]\nprogrammer = $1\nport=0x2\nmcu= 3 \n")
                                    << QList<int> { 1, 2, 3 } << "";
    QTest::newRow("negative index") << QByteArray("[System]\nmcu=-1\n") << QList<int> { 0, 0, -1 } << "";
    QTest::newRow("other section ignored")
        << QByteArray("[Other]\nprogrammer=1\nflash=x\n") << QList<int> { 0, 0, 0 } << "";
}

void TestSettings::storedValues()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, indexes);
    QFETCH(QString, flash);
    WriteAll(m_path, content);
    const TSettings settings = ReadSettings(TIniFile(m_path));
    QCOMPARE((QList<int> { settings.programmer, settings.port, settings.mcu }), indexes);
    QCOMPARE(settings.flash, flash);
    QCOMPARE(settings.eeprom, QString());
}

void TestSettings::optionBoxesAndFuseFile()
{
    WriteAll(m_path,
        "[System]\nverify=0\nwriteeeprom=0\nprogress = 0\ndeviceinfo=1\nexitreset=1\nexitnovcc=5\n"
        "erase=x\nfusefile=/home/u/mega88.fuse\navrdude=/usr/local/bin/avrdude\n");
    const TSettings read = ReadSettings(TIniFile(m_path));
    QCOMPARE(read.options.verify, false);
    QCOMPARE(read.options.erase, true); // not a number: the default
    QCOMPARE(read.options.flash, true);
    QCOMPARE(read.options.eeprom, false);
    QCOMPARE(read.options.fuse, true);
    QCOMPARE(read.options.lock, true);
    QCOMPARE(read.options.progress, false);
    QCOMPARE(read.options.delay, true);
    QCOMPARE(read.options.reset, true);
    QCOMPARE(read.options.noReset, false);
    QCOMPARE(read.options.vcc, false);
    QCOMPARE(read.options.noVcc, true); // any number but 0
    QCOMPARE(read.fuseFile, QStringLiteral("/home/u/mega88.fuse"));
    QCOMPARE(read.avrdude, QStringLiteral("/usr/local/bin/avrdude"));

    // Written back as read: the boxes as 1 or 0, the user's avrdude line untouched.
    TIniFile ini(m_path);
    WriteSettings(ini, read);
    ini.save();
    QByteArray expected("[System]\nverify=0\nwriteeeprom=0\nprogress = 0\ndeviceinfo=1\nexitreset=1\nexitnovcc=1\n"
                        "erase=1\nfusefile=/home/u/mega88.fuse\navrdude=/usr/local/bin/avrdude\nprogrammer=0\n"
                        "port=0\nmcu=0\nflash=\neeprom=\npart=m8\nadapter=pony-stk200\n");
    QCOMPARE(ReadAll(m_path), expected);
}

void TestSettings::newKeysOnlyWhenTheyMatter()
{
    // Boxes at their start values and no fuse file: the five original keys and no more.
    TSettings settings;
    {
        TIniFile ini(m_path);
        WriteSettings(ini, settings);
        ini.save();
    }
    QVERIFY(!WithLf(ReadAll(m_path)).contains("verify"));
    QVERIFY(!WithLf(ReadAll(m_path)).contains("fusefile"));
    // A box changed, then changed back: its key stays, with the value it has now.
    settings.options.verify = false;
    settings.fuseFile = QStringLiteral("a.fuse");
    {
        TIniFile ini(m_path);
        WriteSettings(ini, settings);
        ini.save();
    }
    QVERIFY(WithLf(ReadAll(m_path)).contains("\nverify=0\n"));
    QVERIFY(WithLf(ReadAll(m_path)).contains("\nfusefile=a.fuse\n"));
    settings = TSettings();
    {
        TIniFile ini(m_path);
        WriteSettings(ini, settings);
        ini.save();
    }
    QVERIFY(WithLf(ReadAll(m_path)).contains("\nverify=1\n"));
    QVERIFY(WithLf(ReadAll(m_path)).contains("\nfusefile=\n"));
    QVERIFY(!WithLf(ReadAll(m_path)).contains("avrdude"));
}

void TestSettings::chipAndAdapterByName_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<QByteArray>("written"); // the four keys as Exit writes them back

    QTest::newRow("names win over the indexes")
        << QByteArray("[System]\nmcu=0\nprogrammer=0\npart=m328p\nadapter=usbasp\n") << "m328p" << "usbasp"
        << QByteArray("programmer=1 mcu=23 part=m328p adapter=usbasp");
    QTest::newRow("an older file: the indexes")
        << QByteArray("[System]\nmcu=5\nprogrammer=1\n") << "m88" << "usbasp"
        << QByteArray("programmer=1 mcu=5 part=m88 adapter=usbasp");
    QTest::newRow("names the program does not know: the indexes")
        << QByteArray("[System]\nmcu=1\nprogrammer=0\npart=avr128da48x\nadapter=no such\n") << "m16"
        << "pony-stk200" << QByteArray("programmer=0 mcu=1 part=m16 adapter=pony-stk200");
    QTest::newRow("another avrdude programmer is kept, at no list place")
        << QByteArray("[System]\nprogrammer=1\nadapter=dragon_isp\n") << "m8" << "dragon_isp"
        << QByteArray("programmer=-1 mcu=0 part=m8 adapter=dragon_isp");
    QTest::newRow("an adapter that is no avrdude id: the index")
        << QByteArray("[System]\nprogrammer=1\nadapter=-P /tmp/x\n") << "m8" << "usbasp"
        << QByteArray("programmer=1 mcu=0 part=m8 adapter=usbasp");
    QTest::newRow("Arduino as ISP at its list place")
        << QByteArray("[System]\nadapter=stk500v1\n") << "m8" << "stk500v1"
        << QByteArray("programmer=2 mcu=0 part=m8 adapter=stk500v1");
    QTest::newRow("indexes outside the lists: none chosen")
        << QByteArray("[System]\nmcu=" + QByteArray::number(DeviceCount) + "\nprogrammer=9999\n") << "" << ""
        << QByteArray("programmer=-1 mcu=-1 part= adapter=");
    QTest::newRow("blanks around a name")
        << QByteArray("[System]\npart= t85 \nadapter= usbasp\n") << "t85" << "usbasp"
        << QByteArray("programmer=1 mcu=55 part=t85 adapter=usbasp");
}

void TestSettings::chipAndAdapterByName()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, part);
    QFETCH(QString, adapter);
    QFETCH(QByteArray, written);
    WriteAll(m_path, content);
    TIniFile ini(m_path);
    const TSettings settings = ReadSettings(ini);
    QCOMPARE(settings.part, part);
    QCOMPARE(settings.adapter, adapter);

    WriteSettings(ini, settings);
    ini.save();
    const TIniFile saved(m_path);
    QByteArrayList keys;
    for (const char* key : { "programmer", "mcu", "part", "adapter" })
        keys << QByteArray(key) + '=' + saved.readString("System", QLatin1String(key), "?").toUtf8();
    QCOMPARE(keys.join(' '), written);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
