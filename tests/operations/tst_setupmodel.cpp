// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/SetupModel.h"

#include "base/Error.h"
#include "fuses/FuseWriteGuard.h"
#include "operations/CommandLine.h"
#include "operations/ElfHexFiles.h"
#include "operations/FuseReadback.h"
#include "operations/IntelHex.h"
#include "operations/NamedFuses.h"
#include "support/AppFolder.h"
#include "support/AvrGcc.h"
#include "support/PretendProgrammer.h"
#include "support/PretendUpdiChip.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The chip's bytes as the panel holds them: "E2 D9 FD 3C", "--" for a byte left out.
QString Bytes(const TSetupModel& model)
{
    QStringList shown;
    for (int index = 0; index < model.fuseByteCount(); ++index) {
        const QString value = QString::number(model.fuseByte(index), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        shown << (model.bytePresent(index) ? (model.hasNamedFuses() ? model.fuseByteState(index).name + QLatin1Char('=') : QString()) + value
                                           : QStringLiteral("--"));
    }
    return shown.join(QLatin1Char(' '));
}

// Firmware built by avr-gcc from tests/data/elf/<source>.c; empty (with a warning) when it could not be.
QString Firmware(const QTemporaryDir& dir, const QString& name, const QString& mcu, const QString& source,
    const QStringList& arguments = {})
{
    TAvrGcc gcc;
    const QString path = gcc.build(dir.path(), name, mcu,
        ReadAll(QStringLiteral(QELTA_TEST_DATA_DIR "/elf/") + source + QStringLiteral(".c")), arguments);
    if (path.isEmpty())
        qWarning("%s", qPrintable(gcc.error()));
    return path;
}

const QStringList kNoStartFiles { QStringLiteral("-nostartfiles"), QStringLiteral("-nostdlib") };

// Runs avrdude as a command line says; its exit code, its words in output.
int Run(const TCommandLine& line, QString* output)
{
    QProcess avrdude;
    avrdude.setProcessChannelMode(QProcess::MergedChannels);
    avrdude.start(line.program, line.arguments);
    // Bounds a run that never ends; not a measurement.
    if (!avrdude.waitForFinished(120000))
        return -1;
    *output = QString::fromUtf8(avrdude.readAll());
    return avrdude.exitStatus() == QProcess::NormalExit ? avrdude.exitCode() : -1;
}

} // namespace

// What the user has set up, without a window: the chip's bytes from its facts, the byte
// arithmetic over them, and the command line's settings.
class TestSetupModel : public QObject {
    Q_OBJECT

private slots:
    void chipDefaultsFromItsFacts_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("bytes"); // low high ext lock, "--" for a byte the chip lacks
        QTest::newRow("ATmega8: no extended byte") << "m8"
                                                   << "E1 D9 -- 3F";
        QTest::newRow("ATmega88: absent extended bits are 0") << "m88"
                                                              << "62 DF 01 3F";
        QTest::newRow("ATmega328P") << "m328p"
                                    << "62 D9 FF 3F";
        QTest::newRow("ATtiny13A: two fuse bytes") << "t13a"
                                                   << "6A FF -- 3F";
    }

    void chipDefaultsFromItsFacts()
    {
        QFETCH(QString, part);
        QFETCH(QString, bytes);
        TSetupModel model;
        QSignalSpy layout(&model, &TSetupModel::fuseLayoutChanged);
        model.setPart(part);
        QVERIFY(model.loadFuseDefaults());
        QCOMPARE(layout.size(), 1);
        QStringList shown;
        for (int group = 0; group < model.fuseByteCount(); ++group) {
            shown << (model.bytePresent(group)
                    ? QString::number(model.fuseByte(group), 16).toUpper().rightJustified(2, QLatin1Char('0'))
                    : QStringLiteral("--"));
        }
        QCOMPARE(shown.join(QLatin1Char(' ')), bytes);
    }

    void protectedAndAbsentBits()
    {
        TSetupModel model;
        model.setPart(QStringLiteral("m88"));
        model.loadFuseDefaults();
        const TFuseBitState& spien = model.fuseByteState(fgHigh).bits[5];
        QCOMPARE(spien.name, QStringLiteral("SPIEN"));
        QVERIFY(spien.locked && spien.programmed && !spien.text.isEmpty());
        QVERIFY(!model.bitPresent(fgExt, 5));
        // A byte written to absent bits leaves them unprogrammed.
        model.setFuseByte(fgExt, 0);
        QVERIFY(!model.bitProgrammed(fgExt, 5));
        QCOMPARE(model.fuseByte(fgExt), 0x00);
        // The lock byte keeps bits 7..6 at 0.
        model.setFuseByte(fgLock, 0xFF);
        QCOMPARE(model.fuseByte(fgLock), 0x3F);
    }

    void noChipKeepsTheBytes()
    {
        TSetupModel model;
        model.setFuseByte(fgLow, 0x24);
        for (const QString& part : { QString(), QStringLiteral("nosuch") }) {
            model.setPart(part);
            QVERIFY(!model.loadFuseDefaults());
            QCOMPARE(model.fuseByte(fgLow), 0x24);
        }
    }

    void saysWhenABytesBitsChange()
    {
        TSetupModel model;
        QSignalSpy bytes(&model, &TSetupModel::fuseChanged);
        model.setFuseByte(fgHigh, 0xD9);
        model.setFuseByte(fgHigh, 0xD9); // the same again: nothing to say
        model.setBitProgrammed(fgHigh, 0, true);
        QCOMPARE(bytes.size(), 2);
        QCOMPARE(bytes.at(0).at(0).toInt(), int(fgHigh));
        QCOMPARE(model.fuseByte(fgHigh), 0xD8);
    }

    void commandOptionsAreTheSetup()
    {
        TSetupModel model;
        QSignalSpy changed(&model, &TSetupModel::changed);
        model.setPart(QStringLiteral("m328p"));
        model.setAdapter(QStringLiteral("usbasp"));
        model.setPortText(QStringLiteral("USB"));
        model.setBitClockUs(32);
        model.setOption(TRunOption::Verify, false);
        model.setOption(TRunOption::ExitNoVcc, true);
        model.setFlashFile(QStringLiteral("/tmp/a b.hex"));
        model.loadFuseDefaults();
        model.setBytePresent(fgExt, false);
        QCOMPARE(changed.size(), 7);
        const TCommandOptions options = model.commandOptions();
        QCOMPARE(options.part, QStringLiteral("m328p"));
        QCOMPARE(options.programmer, QStringLiteral("usbasp"));
        QCOMPARE(options.portText, QStringLiteral("USB"));
        QCOMPARE(options.bitClockUs, 32);
        QVERIFY(!options.verify && options.erase && options.noVcc && !options.reset);
        QCOMPARE(options.flashText, QStringLiteral("/tmp/a b.hex"));
        QCOMPARE(options.groupPresent, (std::array<bool, 4> { true, true, false, true }));
        QCOMPARE(options.fuseBytes[fgLow], std::uint8_t(0x62));
        QCOMPARE(options.fuseBytes[fgHigh], std::uint8_t(0xD9));
        QVERIFY(options.namedFuses.empty());
    }

    // A UPDI chip's bytes are its named ones with their factory values, the lock last; the
    // classic groups are absent from the command line. Back on a classic chip, its four return.
    void namedBytesOfAUpdiChip()
    {
        TSetupModel model;
        model.setPart(QStringLiteral("t1614"));
        QSignalSpy layout(&model, &TSetupModel::fuseLayoutChanged);
        QVERIFY(model.loadFuseDefaults());
        QCOMPARE(layout.size(), 1);
        QVERIFY(model.hasNamedFuses());
        QStringList names;
        for (int i = 0; i < model.fuseByteCount(); ++i)
            names << model.fuseByteState(i).name;
        QCOMPARE(names,
            (QStringList { "WDTCFG", "BODCFG", "OSCCFG", "TCD0CFG", "SYSCFG0", "SYSCFG1", "APPEND", "BOOTEND", "LOCK" }));
        const int syscfg0 = model.namedIndex(QStringLiteral("SYSCFG0"));
        QCOMPARE(model.fuseByte(syscfg0), 0xF6);
        QCOMPARE(model.fuseByte(model.namedIndex(QStringLiteral("OSCCFG"))), 0x7E);
        QCOMPARE(model.fuseByteState(syscfg0).bits[0].name, QStringLiteral("EESAVE"));
        QVERIFY(model.fuseByteState(model.namedIndex(QStringLiteral("LOCK"))).lock);

        QSignalSpy changedByte(&model, &TSetupModel::fuseChanged);
        model.setFuseByte(syscfg0, 0xF7);
        QCOMPARE(changedByte.size(), 1);
        QCOMPARE(model.fuseByte(syscfg0), 0xF7);

        const TCommandOptions options = model.commandOptions();
        QCOMPARE(options.groupPresent, (std::array<bool, 4> { false, false, false, false }));
        QCOMPARE(int(options.namedFuses.size()), 9);
        QCOMPARE(options.namedFuses[4], (TNamedFuse { "syscfg0", 0xF7, true, false }));
        QCOMPARE(options.namedFuses.back(), (TNamedFuse { "lock", 0xC5, true, true }));

        model.setPart(QStringLiteral("m328p"));
        QVERIFY(model.loadFuseDefaults());
        QVERIFY(!model.hasNamedFuses());
        QCOMPARE(model.fuseByteCount(), FuseGroupCount);
        QCOMPARE(model.fuseByte(fgLow), 0x62);
        QVERIFY(model.commandOptions().namedFuses.empty());
    }

    // An XMEGA chip's bytes are FUSEBYTE0..5 as avrdude's fuse0..fuse5 (no FUSEBYTE3), the lock last, with
    // avrdude 8.2's factory values; a fuse read reads each of them into a file of its own.
    void namedBytesOfAnXmegaChip()
    {
        TSetupModel model;
        model.setPart(QStringLiteral("x128a3"));
        QVERIFY(model.loadFuseDefaults());
        QVERIFY(model.hasNamedFuses());
        QStringList names;
        for (int i = 0; i < model.fuseByteCount(); ++i)
            names << model.fuseByteState(i).name;
        QCOMPARE(names, (QStringList { "FUSEBYTE0", "FUSEBYTE1", "FUSEBYTE2", "FUSEBYTE4", "FUSEBYTE5", "LOCK" }));
        const TCommandOptions options = model.commandOptions();
        QCOMPARE(options.namedFuses,
            (std::vector<TNamedFuse> { { "fuse0", 0xFF, true, false }, { "fuse1", 0x00, true, false },
                { "fuse2", 0xFF, true, false }, { "fuse4", 0xFE, true, false }, { "fuse5", 0xFF, true, false },
                { "lock", 0xFF, true, true } }));
        TCommandOptions read = options;
        read.appDir = QStringLiteral("/app/");
        const QStringList arguments = BuildCommandLine(read, TOperationKind::opFuseRead).arguments;
        QStringList memories;
        for (int i = 0; i + 1 < arguments.size(); ++i) {
            if (arguments[i] == QLatin1String("-U"))
                memories << arguments[i + 1].section(QLatin1Char(':'), 0, 1);
        }
        QCOMPARE(memories, (QStringList { "fuse0:r", "fuse1:r", "fuse2:r", "fuse4:r", "fuse5:r", "lock:r" }));
    }

    // A named chip's fuse settings file: its bytes present with their values, the rest left out;
    // a file of another family, or with a byte the chip lacks, changes nothing.
    void namedFuseFiles_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("byte");
        QTest::addColumn<bool>("taken");
        QTest::newRow("its own family") << "tinyAVR 1" << "SYSCFG0" << true;
        QTest::newRow("another family") << "AVR DA" << "SYSCFG0" << false;
        QTest::newRow("a byte the chip lacks") << "tinyAVR 1" << "PDICFG" << false;
    }
    void namedFuseFiles()
    {
        QFETCH(QString, family);
        QFETCH(QString, byte);
        QFETCH(bool, taken);
        TSetupModel model;
        model.setPart(QStringLiteral("t1614"));
        QVERIFY(model.loadFuseDefaults());
        const TNamedFuseFile before = model.namedFuseFile();
        QCOMPARE(before.family, QStringLiteral("tinyAVR 1"));
        QCOMPARE(before.bytes.size(), 9);
        const TNamedFuseFile file { family, { { byte, 0xF7 }, { QStringLiteral("LOCK"), 0xC5 } } };
        try {
            model.applyNamedFuseFile(file, QStringLiteral("a.fuse"));
            QVERIFY(taken);
        } catch (const QeltaError& error) {
            QVERIFY2(!taken, qPrintable(error.message()));
            QVERIFY(error.message().contains(QStringLiteral("a.fuse")));
            QCOMPARE(model.namedFuseFile().bytes, before.bytes);
            return;
        }
        QCOMPARE(model.namedFuseFile().bytes,
            (QList<QPair<QString, std::uint32_t>> { { QStringLiteral("SYSCFG0"), 0xF7 }, { QStringLiteral("LOCK"), 0xC5 } }));
        QVERIFY(!model.bytePresent(model.namedIndex(QStringLiteral("OSCCFG"))));
        QVERIFY(model.commandOptions().namedFuses[2].present == false);
    }

    // An avr-gcc ELF as the FLASH image: its fuse and lock bytes in the panel as a fuse settings
    // file's are, its flash and EEPROM written from it; an ELF that does not belong changes nothing.
    void elfFlash_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("mcu");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("bytes"); // in the panel after; empty: refused, the panel as before
        QTest::newRow("ATmega328P: FUSES {0xE2, 0xD9, 0xFD}, LOCKBITS 0xFC")
            << "m328p" << "atmega328p" << "atmega328p" << QStringList() << "E2 D9 FD 3C";
        QTest::newRow("ATtiny1614: its named bytes in fuse order and the lock")
            << "t1614" << "attiny1614" << "attiny1614" << kNoStartFiles
            << "WDTCFG=00 BODCFG=00 OSCCFG=01 TCD0CFG=00 SYSCFG0=F6 SYSCFG1=07 APPEND=00 BOOTEND=00 LOCK=C5";
        QTest::newRow("an ELF for an ATmega328P, an ATmega88 chosen")
            << "m88" << "atmega328p" << "atmega328p" << QStringList() << QString();
        QTest::newRow("an ELF for an ATmega328P, an ATtiny1614 chosen")
            << "t1614" << "atmega328p" << "atmega328p" << QStringList() << QString();
    }

    void elfFlash()
    {
        if (!TAvrGcc::available())
            QSKIP("needs avr-gcc (gcc-avr)");
        QFETCH(QString, part);
        QFETCH(QString, mcu);
        QFETCH(QString, source);
        QFETCH(QStringList, arguments);
        QFETCH(QString, bytes);
        QTemporaryDir dir;
        const QString elf = Firmware(dir, QStringLiteral("fw"), mcu, source, arguments);
        QVERIFY(!elf.isEmpty());

        TSetupModel model;
        model.setPart(part);
        QVERIFY(model.loadFuseDefaults());
        model.setFlashFile(QStringLiteral("/home/user/old.hex"));
        const QString before = Bytes(model);
        if (bytes.isEmpty()) {
            QSignalSpy changed(&model, &TSetupModel::changed);
            QSignalSpy fuses(&model, &TSetupModel::fuseChanged);
            QSignalSpy layout(&model, &TSetupModel::fuseLayoutChanged);
            try {
                model.takeElfFlash(elf);
                QFAIL("the ELF was taken");
            } catch (const QeltaError& error) {
                QVERIFY2(error.message().contains(QDir::toNativeSeparators(elf)), qPrintable(error.message()));
                QVERIFY2(error.message().contains(QStringLiteral("atmega328p")), qPrintable(error.message()));
            }
            QCOMPARE(Bytes(model), before);
            QCOMPARE(model.flashFile(), QStringLiteral("/home/user/old.hex"));
            QVERIFY(!model.flashIsElf());
            QCOMPARE(changed.size() + fuses.size() + layout.size(), 0);
            return;
        }
        QVERIFY(model.takeElfFlash(elf));
        QCOMPARE(Bytes(model), bytes);
        QCOMPARE(model.flashFile(), elf);
        QVERIFY(model.flashIsElf());
        const TCommandOptions options = model.commandOptions();
        QVERIFY(options.flashElf && options.eepromFromFlash);
        const QStringList line = BuildCommandLine(options, TOperationKind::opProgram).arguments;
        const QString bin = BinFilePath(options.appDir, QString());
        QVERIFY(line.contains(QStringLiteral("flash:w:") + bin + QLatin1String(ElfFlashFileName) + QStringLiteral(":i")));
        QVERIFY(
            line.contains(QStringLiteral("eeprom:w:") + bin + QLatin1String(ElfEepromFileName) + QStringLiteral(":i")));
        // The ATtiny1614's firmware has a user row, written with the flash; the ATmega328P has none.
        QCOMPARE(
            line.contains(QStringLiteral("userrow:w:") + bin + QLatin1String(ElfUserRowFileName) + QStringLiteral(":i")),
            part == QLatin1String("t1614"));

        // The files the run writes hold the bytes avr-objcopy takes from the ELF, each memory from
        // its address 0, in a data folder made for them.
        TCommandOptions written = options;
        written.dataDir = dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
        WriteElfHexFiles(written, TOperationKind::opProgram);
        const auto same = [&](const char* file, const QStringList& sections) {
            const QString reference = dir.filePath(QStringLiteral("reference.hex"));
            QProcess objcopy;
            objcopy.start(QStringLiteral("avr-objcopy"), QStringList { "-O", "ihex" } + sections + QStringList { elf, reference });
            if (!objcopy.waitForFinished() || objcopy.exitCode() != 0)
                return QStringLiteral("avr-objcopy failed: ") + QString::fromLocal8Bit(objcopy.readAllStandardError());
            const TIntelHex expected = TIntelHex::ReadFile(reference);
            const TIntelHex actual = TIntelHex::ReadFile(written.dataDir + QLatin1String(file));
            if (expected.isEmpty() || actual.highest() != expected.highest())
                return QStringLiteral("%1 ends at %2, avr-objcopy's at %3")
                    .arg(QLatin1String(file))
                    .arg(actual.highest().value_or(0))
                    .arg(expected.highest().value_or(0));
            const int size = int(*expected.highest()) + 1;
            return actual.read(0, size) == expected.read(0, size) ? QString()
                                                                  : QStringLiteral("%1 differs").arg(QLatin1String(file));
        };
        QString differs = same(ElfFlashFileName,
            { "-R", ".eeprom", "-R", ".fuse", "-R", ".lock", "-R", ".signature", "-R", ".user_signatures" });
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        differs = same(ElfEepromFileName, { "-j", ".eeprom", "--change-section-lma", ".eeprom=0" });
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        if (part == QLatin1String("t1614")) {
            differs = same(ElfUserRowFileName, { "-j", ".user_signatures", "--change-section-lma", ".user_signatures=0" });
            QVERIFY2(differs.isEmpty(), qPrintable(differs));
        } else {
            QVERIFY(!QFile::exists(written.dataDir + QLatin1String(ElfUserRowFileName)));
        }
        RemoveElfHexFiles(written);
        QVERIFY(!QFile::exists(written.dataDir + QLatin1String(ElfFlashFileName)));
        if (part == QLatin1String("m328p")) {
            for (const char* write : { "lfuse:w:0xE2:m", "hfuse:w:0xD9:m", "efuse:w:0xFD:m", "lock:w:0x3C:m" })
                QVERIFY2(line.contains(QLatin1String(write)), write);
        } else {
            for (const char* write : { "osccfg:w:0x01:m", "syscfg0:w:0xF6:m", "lock:w:0xC5:m" })
                QVERIFY2(line.contains(QLatin1String(write)), write);
        }

        // Another FLASH file is no ELF; the bytes stay as the ELF left them, as a fuse file's do.
        model.setFlashFile(QStringLiteral("/home/user/fw.hex"));
        QVERIFY(!model.flashIsElf());
        QVERIFY(!model.commandOptions().flashElf && !model.commandOptions().eepromFromFlash);
        QCOMPARE(Bytes(model), bytes);
    }

    // Firmware alone leaves the panel's bytes as they are; an ELF without EEPROM writes none.
    void elfWithFirmwareOnly()
    {
        if (!TAvrGcc::available())
            QSKIP("needs avr-gcc (gcc-avr)");
        QTemporaryDir dir;
        const QString elf = Firmware(dir, QStringLiteral("bare"), QStringLiteral("attiny13"), QStringLiteral("big"),
            { QStringLiteral("-nostartfiles") });
        QVERIFY(!elf.isEmpty());
        TSetupModel model;
        model.setPart(QStringLiteral("t85"));
        QVERIFY(model.loadFuseDefaults());
        model.setFuseByte(fgLow, 0xE2);
        const QString before = Bytes(model);
        QSignalSpy layout(&model, &TSetupModel::fuseLayoutChanged);
        QVERIFY(!model.takeElfFlash(elf));
        QCOMPARE(Bytes(model), before);
        QCOMPARE(layout.size(), 0);
        QVERIFY(model.commandOptions().flashElf);
        QVERIFY(!model.commandOptions().eepromFromFlash);
        QVERIFY(!BuildCommandLine(model.commandOptions(), TOperationKind::opProgram)
                     .display.contains(QStringLiteral("eeprom:")));
    }

    // The chip changed after the ELF was taken: the check before Program refuses it. The file
    // rebuilt: the model says so, for Program to take it again.
    void elfCheckedAgainBeforeProgram()
    {
        if (!TAvrGcc::available())
            QSKIP("needs avr-gcc (gcc-avr)");
        QTemporaryDir dir;
        const QString elf = Firmware(dir, QStringLiteral("fw"), QStringLiteral("atmega328p"), QStringLiteral("atmega328p"));
        TSetupModel model;
        model.setPart(QStringLiteral("m328p"));
        QVERIFY(model.loadFuseDefaults());
        model.takeElfFlash(elf);
        model.checkElfFlash();
        QVERIFY(!model.elfFlashChanged());

        // Rebuilt with RSTDISBL programmed: seen as changed, and taken again its bytes are the new ones.
        const QString rebuilt = Firmware(dir, QStringLiteral("fw"), QStringLiteral("atmega328p"),
            QStringLiteral("atmega328p"), { QStringLiteral("-DHIGH_FUSE=0x59") });
        QCOMPARE(rebuilt, elf);
        QFile file(elf);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(model.elfFlashChanged());
        QCOMPARE(model.fuseByte(fgHigh), 0xD9);
        model.takeElfFlash(model.flashFile());
        QCOMPARE(model.fuseByte(fgHigh), 0x59);
        QVERIFY(!model.elfFlashChanged());

        model.setPart(QStringLiteral("m88"));
        QVERIFY_THROWS_EXCEPTION(QeltaError, model.checkElfFlash());
        model.setFlashFile(QStringLiteral("/home/user/fw.hex"));
        model.checkElfFlash(); // no ELF: nothing to check
    }

    // The write guard reads the bytes to be written from the command options, as for a fuse
    // settings file: an ELF whose high fuse programs RSTDISBL is asked about before Program.
    void elfFusesReachTheGuard()
    {
        if (!TAvrGcc::available())
            QSKIP("needs avr-gcc (gcc-avr)");
        QTemporaryDir dir;
        const QString safe = Firmware(dir, QStringLiteral("safe"), QStringLiteral("atmega328p"), QStringLiteral("atmega328p"));
        const QString rstdisbl = Firmware(dir, QStringLiteral("rstdisbl"), QStringLiteral("atmega328p"),
            QStringLiteral("atmega328p"), { QStringLiteral("-DHIGH_FUSE=0x59") });
        const TDeviceFacts* facts = DeviceFactsForCode(QStringLiteral("m328p"));
        QVERIFY(facts);
        auto risks = [&](const QString& elf) {
            TSetupModel model;
            model.setPart(QStringLiteral("m328p"));
            model.loadFuseDefaults();
            model.takeElfFlash(elf);
            const TCommandOptions options = model.commandOptions();
            QStringList ids;
            for (const TFuseWriteGuard::TRisk& risk : TFuseWriteGuard::Risks(*facts,
                     WrittenFuseBytes(options, TOperationKind::opProgram), TFuseBytes(),
                     VerifiesBeforeLock(options, TOperationKind::opProgram)))
                ids << risk.id;
            return ids;
        };
        QVERIFY2(risks(rstdisbl).contains(QStringLiteral("RSTDISBL")), qPrintable(risks(rstdisbl).join(' ')));
        QVERIFY2(!risks(safe).contains(QStringLiteral("RSTDISBL")), qPrintable(risks(safe).join(' ')));
    }

    // A chip without EEPROM (ATtiny10, no EEPROM in avrdude's table) is given no -U eeprom,
    // whatever the EEPROM box and file say; a chip with one is, in every operation that moves it.
    void eepromOnlyWhereTheChipHasOne_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<TOperationKind>("kind");
        QTest::addColumn<QString>("eepromArgument");
        QTest::newRow("ATtiny10 Program") << "t10" << TOperationKind::opProgram << "";
        QTest::newRow("ATtiny10 Read") << "t10" << TOperationKind::opRead << "";
        QTest::newRow("ATtiny10 Verify") << "t10" << TOperationKind::opVerify << "";
        QTest::newRow("ATtiny4 Program") << "t4" << TOperationKind::opProgram << "";
        QTest::newRow("ATmega328P Program") << "m328p" << TOperationKind::opProgram << "eeprom:w:";
        QTest::newRow("ATmega328P Read") << "m328p" << TOperationKind::opRead << "eeprom:r:";
        QTest::newRow("ATmega328P Verify") << "m328p" << TOperationKind::opVerify << "eeprom:v:";
        QTest::newRow("ATtiny1614 Program") << "t1614" << TOperationKind::opProgram << "eeprom:w:";
    }

    void eepromOnlyWhereTheChipHasOne()
    {
        QFETCH(QString, part);
        QFETCH(TOperationKind, kind);
        QFETCH(QString, eepromArgument);
        TSetupModel model;
        model.setPart(part);
        model.setAdapter(QStringLiteral("usbasp"));
        model.setFlashFile(QStringLiteral("/tmp/a.hex"));
        model.setEepromFile(QStringLiteral("/tmp/a.eep"));
        QCOMPARE(model.chipHasEeprom(), !eepromArgument.isEmpty());
        const TCommandLine line = BuildCommandLine(model.commandOptions(), kind);
        QStringList eepromFiles;
        for (const TCommandLine::TFile& file : line.files) {
            if (file.prefix.startsWith(QStringLiteral("eeprom:")))
                eepromFiles << file.prefix;
        }
        QCOMPARE(eepromFiles, eepromArgument.isEmpty() ? QStringList() : QStringList { eepromArgument });
        QVERIFY(!line.display.contains(QStringLiteral("eeprom:")) || !eepromArgument.isEmpty());
        // The flash is moved either way.
        QVERIFY(line.display.contains(QStringLiteral("flash:")));
    }

    // A TPI chip: its configuration byte and its lock bits, by their own avrdude memories.
    void tpiChipBytes()
    {
        TSetupModel model;
        model.setPart(QStringLiteral("t10"));
        QVERIFY(model.loadFuseDefaults());
        const TCommandOptions options = model.commandOptions();
        QCOMPARE(int(options.namedFuses.size()), 2);
        QCOMPARE(options.namedFuses[0], (TNamedFuse { "fuse", 0xFF, true, false }));
        QCOMPARE(options.namedFuses[1], (TNamedFuse { "lockbits", 0xFF, true, true }));
    }

    // The AVR Dx and Ex lock key is one named byte of four: always read, written only when it is
    // not the key the chip is known to hold (the factory's, or one read from the chip), and then
    // as avrdude takes four bytes, the lowest first.
    void lockKeyWrittenWhenChanged_data()
    {
        QTest::addColumn<qint64>("read"); // the key a read brought back; -1 for none
        QTest::addColumn<bool>("fromChip"); // and it counts as read from the chip
        QTest::addColumn<qint64>("chosen"); // then the key chosen; -1 to leave it
        QTest::addColumn<QString>("write"); // the fuse write's "-U lock:w:" value; empty for none

        QTest::newRow("the factory's key") << qint64(-1) << false << qint64(-1) << "";
        QTest::newRow("locked chosen") << qint64(-1) << false << qint64(0xA33A3AA3) << "0xA3,0x3A,0x3A,0xA3";
        QTest::newRow("an unknown key chosen") << qint64(-1) << false << qint64(0x01020304) << "0x04,0x03,0x02,0x01";
        QTest::newRow("unlocked read, left") << qint64(0x5CC5C55C) << true << qint64(-1) << "";
        QTest::newRow("unlocked read, locked chosen")
            << qint64(0x5CC5C55C) << true << qint64(0xA33A3AA3) << "0xA3,0x3A,0x3A,0xA3";
        QTest::newRow("an unknown key read, left") << qint64(0x11223344) << true << qint64(-1) << "";
        QTest::newRow("an unknown key read, unlocked chosen")
            << qint64(0x11223344) << true << qint64(0x5CC5C55C) << "0x5C,0xC5,0xC5,0x5C";
        // A read that failed shows its key, but the chip may hold another: written as shown.
        QTest::newRow("a key not from the chip") << qint64(0x11223344) << false << qint64(-1) << "0x44,0x33,0x22,0x11";
    }
    void lockKeyWrittenWhenChanged()
    {
        QFETCH(qint64, read);
        QFETCH(bool, fromChip);
        QFETCH(qint64, chosen);
        QFETCH(QString, write);
        TSetupModel model;
        model.setPart(QStringLiteral("avr128da28"));
        model.setAdapter(QStringLiteral("serialupdi"));
        QVERIFY(model.loadFuseDefaults());
        const int lock = model.namedIndex(QStringLiteral("LOCK"));
        QCOMPARE(lock, model.fuseByteCount() - 1);
        QVERIFY(model.fuseByteState(lock).lock);
        QCOMPARE(model.namedValue(lock), std::uint32_t(0x5CC5C55C));
        if (read >= 0)
            model.takeNamedRead(lock, std::uint32_t(read), fromChip);
        if (chosen >= 0)
            model.setNamedValue(lock, std::uint32_t(chosen));
        QCOMPARE(model.namedValue(lock), std::uint32_t(chosen >= 0 ? chosen : read >= 0 ? read : 0x5CC5C55C));

        QStringList writes;
        for (const QString& argument : BuildCommandLine(model.commandOptions(), TOperationKind::opFuseWrite).arguments) {
            if (argument.startsWith(QStringLiteral("lock:w:")))
                writes << argument;
        }
        QCOMPARE(writes, write.isEmpty() ? QStringList() : QStringList { QStringLiteral("lock:w:") + write + QStringLiteral(":m") });
        // The other bytes are written all the same, and a read reads the key.
        QVERIFY(BuildCommandLine(model.commandOptions(), TOperationKind::opFuseWrite).display.contains(QStringLiteral("syscfg0:w:")));
        bool readsKey = false;
        for (const TCommandLine::TFile& file : BuildCommandLine(model.commandOptions(), TOperationKind::opRead).files)
            readsKey |= file.prefix == QStringLiteral("lock:r:");
        QVERIFY(readsKey);
    }

    // A fuse settings file keeps the key whole and gives it back; a file saved before the key was
    // kept loads as well and leaves the key as the chip holds it, unwritten.
    void lockKeyInFuseFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TSetupModel saved;
        saved.setPart(QStringLiteral("avr128da28"));
        QVERIFY(saved.loadFuseDefaults());
        const int lock = saved.namedIndex(QStringLiteral("LOCK"));
        saved.setNamedValue(lock, 0xA33A3AA3);
        const QString path = dir.filePath(QStringLiteral("locked.fuse"));
        WriteFuseFile(path, saved.fuseFileText());
        QVERIFY2(saved.fuseFileText().endsWith(QStringLiteral("<LOCK>2738502307</LOCK></fuse>")), qPrintable(saved.fuseFileText()));

        TSetupModel loaded;
        loaded.setPart(QStringLiteral("avr128da28"));
        QVERIFY(loaded.loadFuseDefaults());
        loaded.applyNamedFuseFile(ReadNamedFuseFile(path), path);
        QCOMPARE(loaded.namedValue(lock), std::uint32_t(0xA33A3AA3));
        QVERIFY(loaded.bytePresent(lock));
        QVERIFY(!loaded.commandOptions().namedFuses.back().unchanged);

        const QString older = dir.filePath(QStringLiteral("older.fuse"));
        WriteFuseFile(older, QStringLiteral("<fuse family=\"AVR DA\"><SYSCFG0>201</SYSCFG0></fuse>"));
        loaded.applyNamedFuseFile(ReadNamedFuseFile(older), older);
        QCOMPARE(loaded.namedValue(loaded.namedIndex(QStringLiteral("SYSCFG0"))), std::uint32_t(201));
        QVERIFY(!loaded.bytePresent(loaded.namedIndex(QStringLiteral("OSCCFG"))));
        QCOMPARE(loaded.namedValue(lock), std::uint32_t(0x5CC5C55C));
        QVERIFY(loaded.bytePresent(lock));
        QVERIFY(loaded.commandOptions().namedFuses.back().unchanged);
    }

    // The real avrdude against a pretend AVR128DA48 behind SerialUPDI: a fuse read brings the
    // key back from its four bytes, the key chosen then is written as four bytes, and the chip
    // is locked: the next read finds nothing.
    void lockKeyThroughSerialUpdi()
    {
        TPretendUpdiChip chip(QStringLiteral("avr128da48"));
        if (!chip.isReady())
            QSKIP(qPrintable(chip.problem()));
        TAppFolder folder;
        TSetupModel model;
        model.setPart(QStringLiteral("avr128da48"));
        model.setAdapter(QStringLiteral("serialupdi"));
        QVERIFY(model.loadFuseDefaults());
        model.setOption(TRunOption::Flash, false);
        model.setOption(TRunOption::Eeprom, false);
        auto options = [&] {
            TCommandOptions o = model.commandOptions();
            o.appDir = folder.appDir();
            o.avrdude = TPretendProgrammer::realAvrdude();
            o.serialPort = chip.port();
            o.passSafemodeOff = false;
            return o;
        };
        if (options().avrdude.isEmpty())
            QSKIP("needs the real avrdude beside the built program");
        QStringList memories;
        for (const TNamedFuse& fuse : options().namedFuses)
            memories << fuse.memory;
        const int lock = model.namedIndex(QStringLiteral("LOCK"));
        auto read = [&](QString& output) {
            model.setNamedValue(lock, 0);
            const int code = Run(BuildCommandLine(options(), TOperationKind::opRead), &output);
            for (const TNamedReadback& byte : NamedReadback(*DeviceFactsForCode(QStringLiteral("avr128da48")),
                     options().namedFuses, CollectFuseReadback(DataFilePath(options(), QString()), code == 0, memories))) {
                if (byte.value)
                    model.takeNamedRead(model.namedIndex(byte.name), *byte.value, byte.fromChip.has_value());
            }
            return code;
        };

        QString output;
        QVERIFY2(read(output) == 0, qPrintable(output));
        QCOMPARE(model.namedValue(lock), std::uint32_t(0x5CC5C55C));
        QVERIFY(model.commandOptions().namedFuses.back().unchanged);

        model.setNamedValue(lock, 0xA33A3AA3);
        QVERIFY2(Run(BuildCommandLine(options(), TOperationKind::opFuseWrite), &output) == 0, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("4 bytes of lock verified")), qPrintable(output));

        QVERIFY2(read(output) != 0, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("device is locked")), qPrintable(output));
        QCOMPARE(model.namedValue(lock), std::uint32_t(0));
    }
};

QTEST_GUILESS_MAIN(TestSetupModel)
#include "tst_setupmodel.moc"
