// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Devices.h"
#include "fuses/DeviceFacts.h"
#include "fuses/FuseModel.h"
#include "fuses/PartDescription.h"

#include <QtTest>

// The part descriptions shipped beside the program, checked against the
// devices' datasheets: which bytes and bits exist, their names, and the
// factory bytes the window shows after loading them. The fuse facts built
// into the program come from the same generator and must name the same bits.
class TestShippedParts : public QObject {
    Q_OBJECT

private slots:
    void device_data();
    void device();
    void everyDevice_data();
    void everyDevice();
    void factsWithoutDescriptionsAreRead();
    void filesMatchTheGenerator();
    void namedFactsMatchTheGenerator();
    void generatorRefusesABadList_data();
    void generatorRefusesABadList();

private:
    static void compareFolders(const QString& shippedFolder, const QString& suffix, const QString& freshFolder);
};

static const QString PartDir = QStringLiteral(QELTA_SOURCE_DIR "/companions/part/");
static const QString FactsDir = QStringLiteral(QELTA_SOURCE_DIR "/src/fuses/facts/");


void TestShippedParts::device_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("names"); // per group, bit 0 first; "-" absent; empty string: no such byte
    QTest::addColumn<QList<int>>("defaults"); // per group as the window computes it; -1: no such byte

    const QString lowOld = "CKSEL0 CKSEL1 CKSEL2 CKSEL3 SUT0 SUT1 BODEN BODLEVEL";
    const QString highJtag = "BOOTRST BOOTSZ0 BOOTSZ1 EESAVE CKOPT SPIEN JTAGEN OCDEN";
    const QString lowNew = "CKSEL0 CKSEL1 CKSEL2 CKSEL3 SUT0 SUT1 CKOUT CKDIV8";
    const QString highNew = "BODLEVEL0 BODLEVEL1 BODLEVEL2 EESAVE WDTON SPIEN DWEN RSTDISBL";
    const QString lockBoot = "LB1 LB2 BLB01 BLB02 BLB11 BLB12 - -";

    QTest::newRow("ATmega8") << "ATmega8"
                             << QStringList { lowOld, "BOOTRST BOOTSZ0 BOOTSZ1 EESAVE CKOPT SPIEN WDTON RSTDISBL", "",
                                    lockBoot }
                             << QList<int> { 0xE1, 0xD9, -1, 0x3F };
    QTest::newRow("ATmega16") << "ATmega16" << QStringList { lowOld, highJtag, "", lockBoot }
                              << QList<int> { 0xE1, 0x99, -1, 0x3F };
    QTest::newRow("ATmega32") << "ATmega32" << QStringList { lowOld, highJtag, "", lockBoot }
                              << QList<int> { 0xE1, 0x99, -1, 0x3F };
    QTest::newRow("ATmega48") << "ATmega48"
                              << QStringList { lowNew, highNew, "SELFPRGEN - - - - - - -", "LB1 LB2 - - - - - -" }
                              << QList<int> { 0x62, 0xDF, 0x01, 0x3F };
    QTest::newRow("ATmega64") << "ATmega64"
                              << QStringList { lowOld, highJtag, "WDTON M103C - - - - - -", lockBoot }
                              << QList<int> { 0xE1, 0x99, 0xFD, 0x3F };
    QTest::newRow("ATmega88") << "ATmega88"
                              << QStringList { lowNew, highNew, "BOOTRST BOOTSZ0 BOOTSZ1 - - - - -", lockBoot }
                              << QList<int> { 0x62, 0xDF, 0x01, 0x3F };
    QTest::newRow("ATmega128") << "ATmega128"
                               << QStringList { lowOld, highJtag, "WDTON M103C - - - - - -", lockBoot }
                               << QList<int> { 0xE1, 0x99, 0xFD, 0x3F };
    QTest::newRow("ATmega168") << "ATmega168"
                               << QStringList { lowNew, highNew, "BOOTRST BOOTSZ0 BOOTSZ1 - - - - -", lockBoot }
                               << QList<int> { 0x62, 0xDF, 0x01, 0x3F };
    // No avr-libc header: bits and factory bytes from DS40001906C Tables 32-5..32-7 (tools/fuse_facts.py).
    QTest::newRow("ATmega328PB") << "ATmega328PB"
                                 << QStringList { lowNew, "BOOTRST BOOTSZ0 BOOTSZ1 EESAVE WDTON SPIEN DWEN RSTDISBL",
                                        "BODLEVEL0 BODLEVEL1 BODLEVEL2 CFD - - - -", lockBoot }
                                 << QList<int> { 0x62, 0xD9, 0xF7, 0x3F };
    // No avr-libc header: the extended byte's unused bits 7..4 count as 1 although its fuse table lists 0.
    QTest::newRow("ATmega324PB") << "ATmega324PB"
                                 << QStringList { lowNew, "BOOTRST BOOTSZ0 BOOTSZ1 EESAVE WDTON SPIEN JTAGEN OCDEN",
                                        "BODLEVEL0 BODLEVEL1 BODLEVEL2 CFD - - - -", lockBoot }
                                 << QList<int> { 0x62, 0x99, 0xF7, 0x3F };
}

void TestShippedParts::device()
{
    QFETCH(QString, device);
    const TDevice* listed = DeviceNamed(device);
    QVERIFY2(listed, "not in the device list");
    const QString code = QLatin1String(listed->code);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, defaults);

    // The window composes the name as device text + "sl.xml".
    const std::optional<TPartDescription> part = ReadPartDescription(PartDir + device + QStringLiteral("sl.xml"));
    QVERIFY(part);
    for (int group = 0; group < FuseGroupCount; ++group) {
        QCOMPARE(part->groupPresent[group], defaults[group] >= 0);
        const QStringList expected
            = names[group].isEmpty() ? QStringList(8, QStringLiteral("-")) : names[group].split(QLatin1Char(' '));
        QCOMPARE(expected.size(), FuseBitCount);
        TFuseBits bits;
        for (int n = 0; n < FuseBitCount; ++n) {
            const TPartBit& bit = part->bits[group][n];
            const QString where = QStringLiteral("%1 bit %2").arg(QLatin1String(FuseGroups()[group].partPath)).arg(n);
            QVERIFY2(bit.present == (expected[n] != QLatin1String("-")), qPrintable(where));
            if (bit.present) {
                QCOMPARE(bit.name, expected[n]);
                QVERIFY2(!bit.description.trimmed().isEmpty(), qPrintable(where));
            }
            bits[n] = { bit.programmedByDefault, bit.present };
        }
        if (part->groupPresent[group])
            QCOMPARE(int(FuseByteOf(group, bits, code)), defaults[group]);
    }

    // The built-in facts know the same bits where the part description has them.
    const TDeviceFacts* facts = DeviceFactsForDevice(device);
    QVERIFY(facts);
    for (int group = 0; group < FuseGroupCount; ++group) {
        QCOMPARE(facts->hasByte[group], part->groupPresent[group]);
        for (int n = 0; n < FuseBitCount; ++n)
            QCOMPARE(facts->bitNames[group][n], part->bits[group][n].name);
    }
}

void TestShippedParts::everyDevice_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < DeviceCount; ++index)
        QTest::newRow(Devices()[index].name) << index;
}

// Every chip of the device list has built-in facts that agree with its list entry, and its shipped
// part description says exactly what those facts say: the window may show either.
void TestShippedParts::everyDevice()
{
    QFETCH(int, index);
    const TDevice& device = Devices()[index];
    const QString chip = QLatin1String(device.name);

    const TDeviceFacts* facts = DeviceFactsForDevice(chip);
    QVERIFY2(facts, qPrintable(chip + QStringLiteral(": no built-in facts")));
    QCOMPARE(facts->device, chip);
    QCOMPARE(facts->avrdude, QLatin1String(device.code));
    QCOMPARE(facts->signature, device.signature);
    QCOMPARE(DeviceFactsForCode(QLatin1String(device.code)), facts);
    QCOMPARE(facts->chipInterface, device.chipInterface);
    QCOMPARE(facts->family, QLatin1String(device.family));

    // A part description holds a low, high and extended byte only: the chips with named fuse bytes have
    // none, and their facts none of the classic groups.
    QCOMPARE(facts->hasNamedFuses(), device.chipInterface != TChipInterface::Isp);
    if (facts->hasNamedFuses()) {
        QVERIFY(!QFileInfo::exists(PartDir + chip + QStringLiteral("sl.xml")));
        for (int group = 0; group < FuseGroupCount; ++group)
            QVERIFY(!facts->hasByte[group]);
        return;
    }

    const std::optional<TPartDescription> shipped = ReadPartDescription(PartDir + chip + QStringLiteral("sl.xml"));
    QVERIFY2(shipped, qPrintable(chip + QStringLiteral(": part description missing or unreadable")));
    const TPartDescription fromFacts = PartDescriptionOfFacts(*facts);

    for (int group = 0; group < FuseGroupCount; ++group) {
        const QString groupName = QLatin1String(FuseGroups()[group].partPath);
        QVERIFY2(shipped->groupPresent[group] == fromFacts.groupPresent[group],
            qPrintable(QStringLiteral("%1 %2: group present in the part description %3, in the facts %4")
                           .arg(chip, groupName)
                           .arg(shipped->groupPresent[group])
                           .arg(fromFacts.groupPresent[group])));
        for (int n = 0; n < FuseBitCount; ++n) {
            const TPartBit& xml = shipped->bits[group][n];
            const TPartBit& json = fromFacts.bits[group][n];
            const auto where = [&](const char* field) {
                return QStringLiteral("%1 %2 bit %3 (%4): %5 differs")
                    .arg(chip, groupName)
                    .arg(n)
                    .arg(json.name.isEmpty() ? xml.name : json.name, QLatin1String(field));
            };
            QVERIFY2(xml.present == json.present, qPrintable(where("present")));
            QVERIFY2(xml.name == json.name,
                qPrintable(where("name") + QStringLiteral(": \"%1\" against \"%2\"").arg(xml.name, json.name)));
            QVERIFY2(xml.description == json.description,
                qPrintable(where("description")
                    + QStringLiteral(": \"%1\" against \"%2\"").arg(xml.description, json.description)));
            QVERIFY2(xml.programmedByDefault == json.programmedByDefault, qPrintable(where("programmedByDefault")));
            // A bit box without a tooltip tells the user nothing.
            if (json.present)
                QVERIFY2(!json.description.trimmed().isEmpty(), qPrintable(where("description") + " (empty)"));
        }
    }
}

// Facts files from before the bit descriptions were part of them still give every bit, only
// without its description.
void TestShippedParts::factsWithoutDescriptionsAreRead()
{
    QFile file(FactsDir + QStringLiteral("ATmega88.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray json = file.readAll();
    const std::optional<TDeviceFacts> full = ReadDeviceFacts(json);
    QVERIFY(full);

    QJsonObject root = QJsonDocument::fromJson(json).object();
    QJsonArray bytes = root.value(QStringLiteral("bytes")).toArray();
    int removed = 0;
    for (int group = 0; group < bytes.size(); ++group) {
        QJsonObject byte = bytes[group].toObject();
        removed += byte.contains(QStringLiteral("texts")) ? 1 : 0;
        byte.remove(QStringLiteral("texts"));
        bytes[group] = byte;
    }
    QCOMPARE(removed, FuseGroupCount);
    root.insert(QStringLiteral("bytes"), bytes);
    const std::optional<TDeviceFacts> old = ReadDeviceFacts(QJsonDocument(root).toJson());
    QVERIFY(old);

    for (int group = 0; group < FuseGroupCount; ++group) {
        QCOMPARE(old->hasByte[group], full->hasByte[group]);
        QCOMPARE(old->defaults[group], full->defaults[group]);
        for (int n = 0; n < FuseBitCount; ++n) {
            QCOMPARE(old->bitNames[group][n], full->bitNames[group][n]);
            QVERIFY(old->bitTexts[group][n].isEmpty());
            // The full file describes exactly its named bits.
            QCOMPARE(full->bitTexts[group][n].isEmpty(), full->bitNames[group][n].isEmpty());
        }
    }
    const TPartDescription part = PartDescriptionOfFacts(*old);
    QVERIFY(part.bits[0][0].present);
    QCOMPARE(part.bits[0][0].name, QStringLiteral("CKSEL0"));
    QVERIFY(part.bits[0][0].description.isEmpty());
}

void TestShippedParts::filesMatchTheGenerator()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    const QString includeDir = QStringLiteral("/usr/lib/avr/include");
    if (!QFileInfo::exists(includeDir + QStringLiteral("/avr/iom8.h")))
        QSKIP("avr-libc's headers are not installed");

    const QString avrdudeConf = QStringLiteral("/etc/avrdude.conf");
    if (!QFileInfo::exists(avrdudeConf))
        QSKIP("avrdude's part table is not installed");

    QTemporaryDir out;
    QTemporaryDir factsOut;
    QTemporaryDir tableOut;
    const QString table = tableOut.filePath(QStringLiteral("DeviceTable.inc"));
    QProcess generator;
    generator.setProcessChannelMode(QProcess::MergedChannels);
    // The device table and the classic chips: the UPDI and TPI chips' facts need avr-libc 2.2.1, which the
    // generator downloads (tools/README.md).
    generator.start(python,
        { QStringLiteral(QELTA_SOURCE_DIR "/tools/gen_parts.py"), includeDir, QStringLiteral("--out"), out.path(),
            QStringLiteral("--facts-out"), factsOut.path(), QStringLiteral("--table-out"), table,
            QStringLiteral("--avrdude-conf"), avrdudeConf, QStringLiteral("--classic-only") });
    QVERIFY(generator.waitForFinished(-1));
    QVERIFY2(
        generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0, generator.readAll().constData());

    compareFolders(PartDir, QStringLiteral("sl.xml"), out.path());
    compareFolders(FactsDir, QStringLiteral(".json"), factsOut.path());
    for (const char* name : { "DeviceTable.inc", "DeviceCount.h" }) {
        QFile mine(QStringLiteral(QELTA_SOURCE_DIR "/src/base/") + QLatin1String(name));
        QFile fresh(tableOut.filePath(QLatin1String(name)));
        QVERIFY(mine.open(QIODevice::ReadOnly) && fresh.open(QIODevice::ReadOnly));
        QVERIFY2(mine.readAll() == fresh.readAll(),
            qPrintable(QStringLiteral("src/base/%1 differs: run tools/gen_parts.py").arg(QLatin1String(name))));
    }
}

// The UPDI, TPI and XMEGA chips' facts, which need avr-libc 2.2.1's headers: the generator downloads them
// itself (tools/README.md); this test takes an extracted include folder from QELTA_AVR_LIBC_221_INCLUDE.
void TestShippedParts::namedFactsMatchTheGenerator()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString named = qEnvironmentVariable("QELTA_AVR_LIBC_221_INCLUDE");
    const QString includeDir = QStringLiteral("/usr/lib/avr/include");
    if (python.isEmpty() || !QFileInfo::exists(QStringLiteral("/etc/avrdude.conf"))
        || !QFileInfo::exists(includeDir + QStringLiteral("/avr/iom8.h")))
        QSKIP("python3, avrdude's part table or avr-libc's headers are not installed");
    if (named.isEmpty() || !QFileInfo::exists(named + QStringLiteral("/avr/iox128a3u.h")))
        QSKIP("QELTA_AVR_LIBC_221_INCLUDE names no avr-libc 2.2.1 include folder");

    QTemporaryDir out;
    QProcess generator;
    generator.setProcessChannelMode(QProcess::MergedChannels);
    generator.start(python,
        { QStringLiteral(QELTA_SOURCE_DIR "/tools/gen_parts.py"), includeDir, QStringLiteral("--out"), out.filePath("part"),
            QStringLiteral("--facts-out"), out.filePath("facts"), QStringLiteral("--table-out"),
            out.filePath("DeviceTable.inc"), QStringLiteral("--list-out"), out.filePath("parts.cmake"),
            QStringLiteral("--named-include"), named });
    QVERIFY(generator.waitForFinished(-1));
    QVERIFY2(
        generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0, generator.readAll().constData());
    int compared = 0;
    for (int index = 0; index < DeviceCount; ++index) {
        if (Devices()[index].chipInterface == TChipInterface::Isp)
            continue;
        const QString name = QLatin1String(Devices()[index].name) + QStringLiteral(".json");
        QFile mine(FactsDir + name);
        QFile fresh(out.filePath(QStringLiteral("facts/") + name));
        QVERIFY2(mine.open(QIODevice::ReadOnly) && fresh.open(QIODevice::ReadOnly), qPrintable(name));
        QVERIFY2(mine.readAll() == fresh.readAll(), qPrintable(name + QStringLiteral(" differs: run tools/gen_parts.py")));
        ++compared;
    }
    QVERIFY(compared >= 146); // 98 UPDI and TPI chips, 48 XMEGA
    QFile list(QStringLiteral(QELTA_SOURCE_DIR "/tools/parts.cmake"));
    QFile freshList(out.filePath(QStringLiteral("parts.cmake")));
    QVERIFY(list.open(QIODevice::ReadOnly) && freshList.open(QIODevice::ReadOnly));
    QVERIFY2(list.readAll() == freshList.readAll(), "tools/parts.cmake differs: run tools/gen_parts.py");
}

// The device table is the list file joined with avrdude's part table: a chip the part table does not
// know by that name, or one listed twice, stops the generator instead of writing a table.
void TestShippedParts::generatorRefusesABadList_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("not in avrdude's table") << QByteArray("ATmega88 | iom88.h | megaAVR\nATmega999 | - | megaAVR\n")
                                            << QByteArray("ATmega999: avrdude's part table has 0 parts");
    QTest::newRow("listed twice") << QByteArray("ATmega88 | iom88.h | megaAVR\nATmega88 | iom88.h | megaAVR\n")
                                  << QByteArray("ATmega88 listed twice");
    QTest::newRow("no family") << QByteArray("ATmega88 | iom88.h\n") << QByteArray("name | header | family");
    QTest::newRow("unknown flag") << QByteArray("ATmega88 | iom88.h | megaAVR | fast\n")
                                  << QByteArray("unknown flag fast");
}

void TestShippedParts::generatorRefusesABadList()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, message);
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty() || !QFileInfo::exists(QStringLiteral("/etc/avrdude.conf")))
        QSKIP("python3 or avrdude's part table is not installed");
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("devices.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(list);
    file.close();
    QProcess reader;
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.setWorkingDirectory(QStringLiteral(QELTA_SOURCE_DIR "/tools"));
    reader.start(python,
        { QStringLiteral("-B"), QStringLiteral("-c"),
            QStringLiteral("import sys, device_table\n"
                           "try:\n    device_table.load('/etc/avrdude.conf', sys.argv[1])\n"
                           "except device_table.TableError as e:\n    print(e); sys.exit(1)"),
            file.fileName() });
    QVERIFY(reader.waitForFinished(-1));
    const QByteArray output = reader.readAll();
    QCOMPARE(reader.exitCode(), 1);
    QVERIFY2(output.contains(message), output.constData());
}

void TestShippedParts::compareFolders(const QString& shippedFolder, const QString& suffix, const QString& freshFolder)
{
    QStringList generated = QDir(freshFolder).entryList(QDir::Files);
    QStringList shipped;
    int classic = 0;
    for (int index = 0; index < DeviceCount; ++index) {
        if (Devices()[index].chipInterface != TChipInterface::Isp)
            continue;
        ++classic;
        const QString name = QLatin1String(Devices()[index].name) + suffix;
        if (QFileInfo::exists(shippedFolder + name))
            shipped << name;
    }
    generated.sort();
    shipped.sort();
    QCOMPARE(shipped, generated);
    QCOMPARE(shipped.size(), classic);
    // Nothing shipped that no chip of the list has.
    QCOMPARE(QDir(shippedFolder).entryList({ QLatin1Char('*') + suffix }, QDir::Files).size(),
        suffix == QLatin1String(".json") ? DeviceCount : classic);
    for (const QString& name : shipped) {
        QFile mine(shippedFolder + name);
        QFile fresh(QDir(freshFolder).filePath(name));
        QVERIFY(mine.open(QIODevice::ReadOnly) && fresh.open(QIODevice::ReadOnly));
        QVERIFY2(
            mine.readAll() == fresh.readAll(), qPrintable(name + QStringLiteral(" differs: run tools/gen_parts.py")));
    }
}

QTEST_GUILESS_MAIN(TestShippedParts)
#include "tst_shippedparts.moc"
