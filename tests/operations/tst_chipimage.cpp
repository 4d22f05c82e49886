// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/ChipImage.h"

#include "base/Error.h"
#include "fuses/ElfImage.h"
#include "fuses/FuseWriteGuard.h"
#include "operations/CommandLine.h"
#include "operations/ElfHexFiles.h"
#include "operations/SetupModel.h"
#include "support/AppFolder.h"
#include "support/AvrGcc.h"
#include "support/PretendProgrammer.h"
#include "support/PretendUpdiChip.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs avrdude as a command line says; its exit code, its words in output.
int Run(const TCommandLine& line, QString* output = nullptr)
{
    QProcess avrdude;
    avrdude.setProcessChannelMode(QProcess::MergedChannels);
    avrdude.start(line.program, line.arguments);
    // Bounds a run that never ends; not a measurement.
    if (!avrdude.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromUtf8(avrdude.readAll());
    return avrdude.exitStatus() == QProcess::NormalExit ? avrdude.exitCode() : -1;
}

// An image as Intel HEX text: the bytes at their addresses.
QByteArray ImageText(const QList<QPair<quint32, QByteArray>>& bytes)
{
    TIntelHex image;
    for (const auto& [address, data] : bytes)
        image.write(address, data);
    return image.toText();
}

const QByteArray kM328pSignature("\x1e\x95\x0f", 3);

} // namespace

// The whole chip in one Intel HEX file: read from one chip, written to the next, every memory
// where avr-gcc's ELF puts it; a file that is not this chip's is refused.
class TestChipImage : public QObject {
    Q_OBJECT

private slots:
    void memoriesOfAChip()
    {
        auto names = [](const QString& part) {
            QStringList list;
            for (const TChipImageMemory& memory : ChipImageMemories(*DeviceFactsForCode(part)))
                list << QStringLiteral("%1@%2").arg(memory.memory).arg(memory.address, 0, 16);
            return list.join(QLatin1Char(' '));
        };
        QCOMPARE(names(QStringLiteral("m328p")),
            QStringLiteral(
                "flash@0 eeprom@810000 lfuse@820000 hfuse@820001 efuse@820002 lock@830000 signature@840000"));
        QCOMPARE(names(QStringLiteral("m8")),
            QStringLiteral("flash@0 eeprom@810000 lfuse@820000 hfuse@820001 lock@830000 signature@840000"));
        QCOMPARE(names(QStringLiteral("t1614")),
            QStringLiteral("flash@0 eeprom@810000 userrow@850000 wdtcfg@820000 bodcfg@820001 osccfg@820002 "
                           "tcd0cfg@820004 syscfg0@820005 syscfg1@820006 append@820007 bootend@820008 lock@830000 "
                           "signature@840000"));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("another chip's signature")
            << ImageText({ { 0, "\x0c\x94" }, { 0x840000, QByteArray("\x1e\x93\x0a", 3) } })
            << "签名为 1E 93 0A 的芯片读出的，不是 ATmega328P（签名 1E 95 0F）";
        QTest::newRow("no signature") << ImageText({ { 0, "\x0c\x94" } }) << "它没有签名";
        QTest::newRow("flash beyond the chip's 32 KiB")
            << ImageText({ { 0x7FFF, "\x01\x02" }, { 0x840000, kM328pSignature } }) << "地址 0x8000 处的字节";
        QTest::newRow("a fourth fuse byte")
            << ImageText({ { 0x820000, "\xe2\xd9\xfd\xff" }, { 0x840000, kM328pSignature } })
            << "地址 0x820003 处的字节";
        QTest::newRow("a user row the chip lacks")
            << ImageText({ { 0x850000, "\x01" }, { 0x840000, kM328pSignature } }) << "地址 0x850000 处的字节";
        QTest::newRow("not Intel HEX") << QByteArray("\x7f"
                                                     "ELF")
                                       << "记录没有以“:”开头";
    }

    void refused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        try {
            TChipImage::Parse(text, *DeviceFactsForCode(QStringLiteral("m328p")), QStringLiteral("D:\\chip.hex"));
            QFAIL("the image was taken");
        } catch (const QeltaError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("“D:\\chip.hex”")), qPrintable(error.message()));
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    // What avrdude 8 writes into the signature area besides the signature (the calibration
    // bytes) is read-only: the image takes the file, never writes them, and holes stay holes.
    void splitsIntoMemoryFiles()
    {
        QTemporaryDir dir;
        const TChipImage image = TChipImage::Parse(
            ImageText({ { 0, "\x0c\x94\x34\x00" }, { 0x100, "\xaa" }, { 0x810000, "\x11\x22" }, { 0x810010, "\x33" },
                { 0x820000, "\xe2\xd9\xfd" }, { 0x830000, "\xff" }, { 0x840000, kM328pSignature + "\x9b" } }),
            *DeviceFactsForCode(QStringLiteral("m328p")), QStringLiteral("chip.hex"));
        QCOMPARE(image.memories(), (QStringList { "flash", "eeprom", "lfuse", "hfuse", "efuse", "lock", "signature" }));
        QCOMPARE(image.memory(QStringLiteral("signature")), kM328pSignature);
        const auto files = image.writeMemoryFiles(dir.path());
        QStringList written;
        for (const TMemoryFile& file : files)
            written << file.memory;
        QCOMPARE(written, (QStringList { "flash", "eeprom", "lfuse", "hfuse", "efuse", "lock" }));
        const TIntelHex eeprom = TIntelHex::ReadFile(dir.filePath(QStringLiteral("chip-eeprom.hex")));
        QCOMPARE(int(eeprom.blocks().size()), 2); // 0 and 0x10, nothing written between
        QCOMPARE(eeprom.read(0x10, 1), QByteArray("\x33"));
        QCOMPARE(TIntelHex::ReadFile(dir.filePath(QStringLiteral("chip-hfuse.hex"))).read(0, 1), QByteArray("\xd9"));
        QVERIFY2(image.summary().contains(QStringLiteral("hfuse 0xD9")), qPrintable(image.summary()));
        QVERIFY2(!image.summary().contains(QStringLiteral("加密")), qPrintable(image.summary()));
    }

    // The guard is asked about the bytes the image would write before anything is written.
    void fuseBytesForTheGuard()
    {
        const TDeviceFacts& m328p = *DeviceFactsForCode(QStringLiteral("m328p"));
        const TChipImage classic = TChipImage::Parse(
            ImageText({ { 0x820000, "\xe2\x59" }, { 0x830000, "\xff" }, { 0x840000, kM328pSignature } }), m328p,
            QStringLiteral("chip.hex"));
        const TFuseBytes bytes = classic.fuseBytes();
        QCOMPARE(bytes[fgLow], std::optional<std::uint8_t>(0xE2));
        QCOMPARE(bytes[fgHigh], std::optional<std::uint8_t>(0x59));
        QVERIFY(!bytes[fgExt]);
        QStringList ids;
        for (const TFuseWriteGuard::TRisk& risk : TFuseWriteGuard::Risks(m328p, bytes, TFuseBytes(), true))
            ids << risk.id;
        QVERIFY2(ids.contains(QStringLiteral("RSTDISBL")), qPrintable(ids.join(' ')));

        const TDeviceFacts& t1614 = *DeviceFactsForCode(QStringLiteral("t1614"));
        const TChipImage named
            = TChipImage::Parse(ImageText({ { 0x820005, "\xfa" }, { 0x840000, QByteArray("\x1e\x94\x22", 3) } }), t1614,
                QStringLiteral("chip.hex"));
        QCOMPARE(named.namedFuseBytes(), (TFuseWriteGuard::TNamedBytes { { QStringLiteral("SYSCFG0"), 0xFA } }));
        QVERIFY(!named.fuseBytes()[fgLow]);
        QStringList namedIds;
        for (const TFuseWriteGuard::TRisk& risk : TFuseWriteGuard::NamedRisks(t1614, named.namedFuseBytes(), {}))
            namedIds << risk.id;
        QVERIFY2(namedIds.contains(QStringLiteral("UPDIPIN")), qPrintable(namedIds.join(' ')));

        // The AVR Dx and Ex lock key whole, its first byte lowest: a locking one is asked about.
        const TDeviceFacts& da = *DeviceFactsForCode(QStringLiteral("avr128da28"));
        const TChipImage key = TChipImage::Parse(
            ImageText({ { 0x830000, "\x01\x02\x03\x04" }, { 0x840000, QByteArray("\x1e\x97\x0a", 3) } }), da,
            QStringLiteral("chip.hex"));
        QCOMPARE(key.namedFuseBytes(), (TFuseWriteGuard::TNamedBytes { { QStringLiteral("LOCK"), 0x04030201 } }));
        QCOMPARE(TFuseWriteGuard::NamedRisks(da, key.namedFuseBytes(), {}).value(0).id, QStringLiteral("LOCK"));
    }

    // A good ATmega328P programmed from the compiler's ELF, read whole into one file, written to a
    // second, erased chip, read again: every memory the same. The real avrdude 7.1 against pretend
    // STK500 programmers.
    void roundTripThroughStk500()
    {
        if (!TAvrGcc::available())
            QSKIP("needs avr-gcc (gcc-avr)");
        const TDeviceFacts& facts = *DeviceFactsForCode(QStringLiteral("m328p"));
        TAppFolder first;
        TAppFolder second;
        TPretendProgrammer good(first, QStringLiteral("m328p"));
        TPretendProgrammer erased(second, QStringLiteral("m328p"));
        if (!good.isReady() || !erased.isReady())
            QSKIP(qPrintable(good.problem() + erased.problem()));
        TAvrGcc gcc;
        const QString elf = gcc.build(first.path(QString()), QStringLiteral("fw"), QStringLiteral("atmega328p"),
            ReadAll(QStringLiteral(QELTA_TEST_DATA_DIR "/elf/atmega328p.c")));
        QVERIFY2(!elf.isEmpty(), qPrintable(gcc.error()));

        TSetupModel model;
        model.setPart(QStringLiteral("m328p"));
        model.setAdapter(QStringLiteral("usbasp")); // the pretend programmer stands in for it
        QVERIFY(model.loadFuseDefaults());
        model.takeElfFlash(elf);
        auto options = [&](const TAppFolder& folder) {
            TCommandOptions o = model.commandOptions();
            o.appDir = folder.appDir();
            return o;
        };
        QString output;
        WriteElfHexFiles(options(first), TOperationKind::opProgram);
        QVERIFY2(Run(BuildCommandLine(options(first), TOperationKind::opProgram), &output) == 0, qPrintable(output));

        TChipImage image;
        const QString failure = roundTrip(facts, options(first), options(second), first, second, image);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(image.memory(QStringLiteral("flash")), TElfImage::ReadFile(elf).flash);
        QCOMPARE(image.memory(QStringLiteral("eeprom")).left(4), QByteArray("\x11\x22\x33\x44"));
        QCOMPARE(image.memory(QStringLiteral("lfuse")), QByteArray("\xe2"));
        QCOMPARE(image.memory(QStringLiteral("hfuse")), QByteArray("\xd9"));
        QCOMPARE(image.memory(QStringLiteral("signature")), kM328pSignature);
        // LOCKBITS 0xFC forbids reading: a real chip would have given 0xFF, and the line says so.
        QVERIFY2(image.summary().contains(QStringLiteral("加密")), qPrintable(image.summary()));
    }

    // The same for an ATtiny1614 behind SerialUPDI: its named fuse bytes, lock and user row.
    void roundTripThroughSerialUpdi()
    {
        if (!TAvrGcc::available())
            QSKIP("needs avr-gcc (gcc-avr)");
        const TDeviceFacts& facts = *DeviceFactsForCode(QStringLiteral("t1614"));
        TPretendUpdiChip good(QStringLiteral("t1614"));
        TPretendUpdiChip erased(QStringLiteral("t1614"));
        if (!good.isReady() || !erased.isReady())
            QSKIP(qPrintable(good.problem() + erased.problem()));
        TAppFolder first;
        TAppFolder second;
        TAvrGcc gcc;
        const QString elf = gcc.build(first.path(QString()), QStringLiteral("fw"), QStringLiteral("attiny1614"),
            ReadAll(QStringLiteral(QELTA_TEST_DATA_DIR "/elf/attiny1614.c")),
            { QStringLiteral("-nostartfiles"), QStringLiteral("-nostdlib"),
                // The lock byte left as the factory's: a locked UPDI chip is not read at all.
                QStringLiteral("-DNO_LOCKBITS") });
        QVERIFY2(!elf.isEmpty(), qPrintable(gcc.error()));

        TSetupModel model;
        model.setPart(QStringLiteral("t1614"));
        model.setAdapter(QStringLiteral("serialupdi"));
        QVERIFY(model.loadFuseDefaults());
        model.takeElfFlash(elf);
        auto options = [&](const TAppFolder& folder, const TPretendUpdiChip& chip) {
            TCommandOptions o = model.commandOptions();
            o.appDir = folder.appDir();
            o.avrdude = TPretendProgrammer::realAvrdude();
            o.serialPort = chip.port();
            return o;
        };
        if (options(first, good).avrdude.isEmpty())
            QSKIP("needs the real avrdude beside the built program");
        QString output;
        WriteElfHexFiles(options(first, good), TOperationKind::opProgram);
        QVERIFY2(
            Run(BuildCommandLine(options(first, good), TOperationKind::opProgram), &output) == 0, qPrintable(output));

        TChipImage image;
        const QString failure = roundTrip(facts, options(first, good), options(second, erased), first, second, image);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(image.memory(QStringLiteral("flash")), TElfImage::ReadFile(elf).flash);
        QCOMPARE(image.memory(QStringLiteral("osccfg")), QByteArray("\x01"));
        QCOMPARE(image.memory(QStringLiteral("eeprom")).left(2), QByteArray("\x07\x08"));
        QCOMPARE(image.memory(QStringLiteral("userrow")).left(4), QByteArray("\xb0\xa2\xd0\x01"));
    }

private:
    // Reads every memory of the first chip into one image file, writes that file to the second
    // chip, reads the second chip whole. Empty when every memory compares equal, else what went
    // wrong; image is the first chip's.
    static QString roundTrip(const TDeviceFacts& facts, const TCommandOptions& from, const TCommandOptions& to,
        const TAppFolder& first, const TAppFolder& second, TChipImage& image)
    {
        QString output;
        const QString readFolder = first.path(QStringLiteral("bin"));
        if (Run(BuildMemoryFilesLine(from, ChipImageReadFiles(facts, readFolder), false), &output) != 0)
            return QStringLiteral("reading the first chip failed:\n") + output;
        image = TChipImage::FromMemoryFiles(facts, readFolder);
        const QString file = first.path(QStringLiteral("chip.hex"));
        WriteAll(file, image.toText());

        const TChipImage again = TChipImage::ReadFile(file, facts);
        QDir().mkpath(second.path(QStringLiteral("out")));
        const auto written = again.writeMemoryFiles(second.path(QStringLiteral("out")));
        if (written.empty() || !written.back().memory.startsWith(QLatin1String("lock")))
            return QStringLiteral("the lock is not written last");
        if (Run(BuildMemoryFilesLine(to, written, true), &output) != 0)
            return QStringLiteral("writing the second chip failed:\n") + output;

        const QString backFolder = second.path(QStringLiteral("bin"));
        if (Run(BuildMemoryFilesLine(to, ChipImageReadFiles(facts, backFolder), false), &output) != 0)
            return QStringLiteral("reading the second chip failed:\n") + output;
        const TChipImage back = TChipImage::FromMemoryFiles(facts, backFolder);
        if (back.memories() != image.memories())
            return QStringLiteral("memories %1 came back as %2")
                .arg(image.memories().join(' '), back.memories().join(' '));
        for (const QString& memory : image.memories()) {
            if (back.memory(memory) != image.memory(memory))
                return QStringLiteral("%1 differs: %2, then %3")
                    .arg(memory, QString::fromLatin1(image.memory(memory).toHex()),
                        QString::fromLatin1(back.memory(memory).toHex()));
        }
        return QString();
    }
};

QTEST_GUILESS_MAIN(TestChipImage)
#include "tst_chipimage.moc"
