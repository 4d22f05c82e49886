// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuses/DeviceFacts.h"
#include "fuses/FuseWriteGuard.h"

#include <QtTest>

// When a fuse or lock write asks first: a setting that can lock a serial programmer out, unless
// it is the factory one or the one last read from the chip.
class TestFuseWriteGuard : public QObject {
    Q_OBJECT

private slots:
    void asks_data();
    void asks();
    void factoryBytesNeverAsk();
    void readsCountPerDevice();
    void questionListsEveryConsequence();
    void namedRisks_data();
    void namedRisks();
    void namedReadsCountPerDevice();
    void lockSentenceNamesBothBytes();
    void lockKeySentenceSaysWhatUndoesIt();
    void xmegaLockSentenceSaysWhatIsLocked_data();
    void xmegaLockSentenceSaysWhatIsLocked();
};

namespace {

// "low,high,ext,lock" in hex, "-" for a byte that is not written or not read.
TFuseBytes Parse(const QString& text)
{
    TFuseBytes bytes;
    if (text.isEmpty())
        return bytes;
    const QStringList parts = text.split(QLatin1Char(','));
    for (int group = 0; group < FuseGroupCount && group < parts.size(); ++group) {
        if (parts[group] != QLatin1String("-"))
            bytes[group] = static_cast<std::uint8_t>(parts[group].toInt(nullptr, 16));
    }
    return bytes;
}

} // namespace

void TestFuseWriteGuard::asks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("read"); // empty: nothing read since start
    QTest::addColumn<bool>("verifies");
    QTest::addColumn<QStringList>("expected"); // the start of each sentence, in order; empty: no question

    const QStringList none;
    const QString rstdisbl = QStringLiteral("RSTDISBL 将被编程");
    const QString lockMode2 = QStringLiteral("加密位将设为 LB 模式 2");

    // The chips added later: their own bit positions, a clock field of four bits, values not typed.
    QTest::newRow("t13a RSTDISBL in the high byte") << "t13a"
                                                    << "6A,FE,-,3F"
                                                    << "" << false << QStringList { rstdisbl };
    QTest::newRow("t13a external clock") << "t13a"
                                         << "68,FF,-,3F"
                                         << "" << false << QStringList { "时钟源将改为外部时钟" };
    QTest::newRow("t1634 ultra low power oscillator: inside the chip") << "t1634"
                                                                       << "64,DF,FF,3F"
                                                                       << "" << false << none;
    QTest::newRow("t85 PLL: inside the chip") << "t85"
                                              << "E1,DF,FF,3F"
                                              << "" << false << none;
    // 0000/10: neither the datasheet's table nor the device file names it.
    QTest::newRow("t88 a clock value not typed") << "t88"
                                                 << "60,DF,FF,3F"
                                                 << "" << false
                                                 << QStringList { "时钟选择 CKSEL=0000 SUT=10 的含义本程序没有收录" };
    // avr-libc's iom169a.h leaves extended bit 0 unnamed; the device file names it RSTDISBL.
    QTest::newRow("m169a RSTDISBL in the extended byte") << "m169a"
                                                         << "62,99,FE,3F"
                                                         << "" << false << QStringList { rstdisbl };
    QTest::newRow("m169a factory bytes") << "m169a"
                                         << "62,99,FF,3F"
                                         << "" << false << none;
    // 0111..0110 are missing from the ATmega48PB's clock source table: asked like a reserved value.
    QTest::newRow("m48pb a clock value the datasheet does not list") << "m48pb"
                                                                    << "E7,DF,FF,3F"
                                                                    << "" << false
                                                                    << QStringList { "时钟选择 CKSEL=0111 SUT=10 不在数据手册的时钟源表中" };
    QTest::newRow("m328p RSTDISBL") << "m328p"
                                    << "62,59,FF,3F"
                                    << "" << false << QStringList { rstdisbl };

    // The bits that end serial programming, and WDTON, by the device's own bit positions.
    QTest::newRow("m88 RSTDISBL") << "m88"
                                  << "62,5F,F9,3F"
                                  << "" << false << QStringList { rstdisbl };
    QTest::newRow("m88 SPIEN unprogrammed") << "m88"
                                            << "62,FF,F9,3F"
                                            << "" << false << QStringList { "SPIEN 将变为未编程" };
    QTest::newRow("m88 DWEN") << "m88"
                              << "62,9F,F9,3F"
                              << "" << false << QStringList { "DWEN 将被编程" };
    QTest::newRow("m88 WDTON") << "m88"
                               << "62,CF,F9,3F"
                               << "" << false << QStringList { "WDTON 将被编程" };
    QTest::newRow("m8 RSTDISBL is bit 7 of its high byte") << "m8"
                                                           << "E1,59,-,3F"
                                                           << "" << false << QStringList { rstdisbl };
    QTest::newRow("m16 bit 7 of the high byte is OCDEN: no question") << "m16"
                                                                      << "E1,19,-,3F"
                                                                      << "" << false << none;
    QTest::newRow("m64 WDTON in the extended byte") << "m64"
                                                    << "E1,99,FC,3F"
                                                    << "" << false << QStringList { "WDTON 将被编程" };
    QTest::newRow("m88 harmless changes") << "m88"
                                          << "A2,D5,F8,0F"
                                          << "" << false << none;
    // A chip that answered a serial programmer cannot have RSTDISBL or DWEN programmed or SPIEN
    // unprogrammed: such a read is wrong and spares nothing. WDTON can be read as it is.
    QTest::newRow("m88 RSTDISBL as read from the chip") << "m88"
                                                        << "62,5F,F9,3F"
                                                        << "62,5F,F9,3F" << false << QStringList { rstdisbl };
    QTest::newRow("m88 SPIEN unprogrammed as read from the chip")
        << "m88"
        << "62,FF,F9,3F"
        << "62,FF,F9,3F" << false << QStringList { "SPIEN 将变为未编程" };
    QTest::newRow("m88 RSTDISBL and DWEN as read (a read of 0)")
        << "m88"
        << "62,00,F9,3F"
        << "62,00,F9,3F" << false << QStringList { rstdisbl, "DWEN 将被编程" };
    QTest::newRow("m88 WDTON as read from the chip") << "m88"
                                                     << "62,CF,F9,3F"
                                                     << "62,CF,F9,3F" << false << none;
    QTest::newRow("m88 RSTDISBL, only the lock byte read") << "m88"
                                                           << "62,5F,F9,3F"
                                                           << "-,-,-,3F" << false << QStringList { rstdisbl };
    QTest::newRow("m88 a byte not written is not judged") << "m88"
                                                          << "62,-,F9,3F"
                                                          << "-,5F,-,-" << false << none;

    // Clock sources that need something on XTAL1/XTAL2.
    QTest::newRow("m88 low power crystal")
        << "m88"
        << "FF,DF,F9,3F"
        << "" << false
        << QStringList { "时钟源将改为外部晶振：XTAL1 和 XTAL2 之间必须接 8.0–16.0 MHz 的石英晶体或陶瓷谐振器" };
    QTest::newRow("m88 full swing crystal")
        << "m88"
        << "F7,DF,F9,3F"
        << "" << false
        << QStringList { "时钟源将改为外部晶振：XTAL1 和 XTAL2 之间必须接 0.4–20 MHz 的石英晶体或陶瓷谐振器" };
    QTest::newRow("m88 resonators only")
        << "m88"
        << "E8,DF,F9,3F"
        << "" << false << QStringList { "时钟源将改为外部晶振：XTAL1 和 XTAL2 之间必须接 0.4–0.9 MHz 的陶瓷谐振器；" };
    QTest::newRow("m8 resonators only with CKOPT unprogrammed")
        << "m8"
        << "EA,D9,-,3F"
        << "" << false << QStringList { "时钟源将改为外部晶振：XTAL1 和 XTAL2 之间必须接 0.4–0.9 MHz 的陶瓷谐振器；" };
    QTest::newRow("m8 same CKSEL with CKOPT programmed")
        << "m8"
        << "EA,C9,-,3F"
        << "" << false
        << QStringList { "时钟源将改为外部晶振：XTAL1 和 XTAL2 之间必须接 ≥ 1.0 MHz 的石英晶体或陶瓷谐振器" };
    QTest::newRow("m88 external clock") << "m88"
                                        << "E0,DF,F9,3F"
                                        << "" << false
                                        << QStringList { "时钟源将改为外部时钟：XTAL1 上必须输入 0–20 MHz 的时钟信号" };
    QTest::newRow("m88 watch crystal") << "m88"
                                       << "E5,DF,F9,3F"
                                       << "" << false
                                       << QStringList {
                                              "时钟源将改为外部低频晶体：XTAL1 和 XTAL2 之间必须接 32.768 kHz 手表晶体"
                                          };
    QTest::newRow("m88 reserved CKSEL") << "m88"
                                        << "E1,DF,F9,3F"
                                        << "" << false
                                        << QStringList { "时钟选择 CKSEL=0001 SUT=10 是数据手册标为保留的值" };
    QTest::newRow("m88 reserved SUT of the internal RC")
        << "m88"
        << "F2,DF,F9,3F"
        << "" << false << QStringList { "时钟选择 CKSEL=0010 SUT=11 是数据手册标为保留的值" };
    QTest::newRow("m88 128 kHz internal oscillator") << "m88"
                                                     << "63,DF,F9,3F"
                                                     << "" << false << none;
    QTest::newRow("m88 crystal as read, other start-up") << "m88"
                                                         << "EF,DF,F9,3F"
                                                         << "FF,DF,F9,3F" << false << none;
    QTest::newRow("m88 crystal of another range than read")
        << "m88"
        << "FD,DF,F9,3F"
        << "FF,DF,F9,3F" << false
        << QStringList { "时钟源将改为外部晶振：XTAL1 和 XTAL2 之间必须接 3.0–8.0 MHz 的石英晶体或陶瓷谐振器" };
    QTest::newRow("m8 crystal, CKOPT unprogrammed")
        << "m8"
        << "FF,D9,-,3F"
        << "" << false
        << QStringList { "时钟源将改为外部晶振：XTAL1 和 XTAL2 之间必须接 3.0–8.0 MHz 的石英晶体或陶瓷谐振器" };
    QTest::newRow("m8 crystal, CKOPT programmed")
        << "m8"
        << "FF,C9,-,3F"
        << "" << false
        << QStringList { "时钟源将改为外部晶振：XTAL1 和 XTAL2 之间必须接 ≥ 1.0 MHz 的石英晶体或陶瓷谐振器" };
    QTest::newRow("m8 crystal as read, CKOPT as read") << "m8"
                                                       << "FF,C9,-,3F"
                                                       << "FF,C9,-,3F" << false << none;
    QTest::newRow("m8 CKOPT alone narrows the range read")
        << "m8"
        << "-,D9,-,-"
        << "FF,C9,-,3F" << false
        << QStringList { "时钟源将改为外部晶振：XTAL1 和 XTAL2 之间必须接 3.0–8.0 MHz 的石英晶体或陶瓷谐振器" };
    QTest::newRow("m8 external RC") << "m8"
                                    << "E6,D9,-,3F"
                                    << "" << false
                                    << QStringList {
                                           "时钟源将改为外部 RC 振荡器：XTAL1 上必须接 RC 网络（0.9–3.0 MHz）"
                                       };
    QTest::newRow("m8 external clock, no range given")
        << "m8"
        << "E0,D9,-,3F"
        << "" << false << QStringList { "时钟源将改为外部时钟：XTAL1 上必须输入时钟信号" };
    QTest::newRow("m8 internal RC 8 MHz") << "m8"
                                          << "E4,D9,-,3F"
                                          << "" << false << none;

    // Lock modes.
    QTest::newRow("m88 LB mode 2") << "m88"
                                   << "62,DF,F9,3E"
                                   << "" << false << QStringList { lockMode2 };
    QTest::newRow("m88 LB mode 3") << "m88"
                                   << "62,DF,F9,3C"
                                   << "" << false << QStringList { "加密位将设为 LB 模式 3" };
    QTest::newRow("m88 LB2 alone") << "m88"
                                   << "62,DF,F9,3D"
                                   << "" << false << QStringList { "加密位将设为数据手册未列出的组合" };
    QTest::newRow("m88 boot lock bits only") << "m88"
                                             << "62,DF,F9,03"
                                             << "" << false << none;
    QTest::newRow("m88 lock mode as read") << "m88"
                                           << "62,DF,F9,3C"
                                           << "-,-,-,FC" << false << none;
    QTest::newRow("m88 lock written by Program with verify") << "m88"
                                                             << "-,-,-,3E"
                                                             << "" << true << QStringList { lockMode2 };

    // Several at once, in a fixed order.
    QTest::newRow("m88 everything") << "m88"
                                    << "FF,0F,F9,3C"
                                    << "" << false
                                    << QStringList { rstdisbl, "DWEN 将被编程", "WDTON 将被编程",
                                           "时钟源将改为外部晶振", "加密位将设为 LB 模式 3" };
}

void TestFuseWriteGuard::asks()
{
    QFETCH(QString, code);
    QFETCH(QString, write);
    QFETCH(QString, read);
    QFETCH(bool, verifies);
    QFETCH(QStringList, expected);

    TFuseWriteGuard guard;
    const TFuseBytes readBytes = Parse(read);
    for (int group = 0; group < FuseGroupCount; ++group) {
        if (readBytes[group])
            guard.recordRead(code, group, *readBytes[group]);
    }
    const QStringList sentences = guard.consequences(code, Parse(write), verifies);
    QCOMPARE(sentences.size(), expected.size());
    for (int n = 0; n < expected.size(); ++n)
        QVERIFY2(sentences[n].startsWith(expected[n]), qPrintable(sentences[n]));
    // Each says what undoes it; a lock written by Program says that it verifies first.
    for (const QString& sentence : sentences)
        QVERIFY2(sentence.contains(QStringLiteral("能恢复")) || sentence.contains(QStringLiteral("能解除"))
                || sentence.contains(QStringLiteral("接上之前")),
            qPrintable(sentence));
    if (verifies)
        QVERIFY(sentences.last().endsWith(QStringLiteral("编程会先校验 FLASH 和 EEPROM，之后才写入加密位。")));
    // A bit asked about although it was read so says that the read cannot be right.
    const TFuseBytes written = Parse(write);
    const TDeviceFacts* facts = DeviceFactsForCode(code);
    for (const QString& sentence : sentences) {
        bool readSo = false;
        for (const char* bit : { "RSTDISBL", "DWEN", "SPIEN" }) {
            if (sentence.startsWith(QLatin1String(bit)))
                readSo = facts->bit(readBytes, QLatin1String(bit)) == facts->bit(written, QLatin1String(bit));
        }
        QCOMPARE(sentence.contains(QStringLiteral("那次读出的值不可信")), readSo);
    }
}

void TestFuseWriteGuard::factoryBytesNeverAsk()
{
    // ATmega16's programmed JTAGEN and ATmega64/128's programmed M103C are their defaults.
    for (const TDeviceFacts* each : AllDeviceFacts()) {
        const TDeviceFacts& facts = *each;
        if (facts.hasNamedFuses())
            continue; // no low, high, extended and lock group to write
        TFuseWriteGuard guard;
        QVERIFY2(guard.consequences(facts.avrdude, facts.factoryBytes(), true).isEmpty(), qPrintable(facts.device));
        // The lock byte as the window writes it (bits 6 and 7 at 0) is the factory mode too.
        TFuseBytes window = facts.factoryBytes();
        window[fgLock] = 0x3F;
        QVERIFY2(guard.consequences(facts.avrdude, window, true).isEmpty(), qPrintable(facts.device));
    }
    // An unknown device code has no facts to go by; the program never sends one.
    QVERIFY(
        TFuseWriteGuard().consequences(QStringLiteral("m9"), TFuseBytes { 0xFF, 0x00, 0x00, 0x00 }, false).isEmpty());
}

void TestFuseWriteGuard::readsCountPerDevice()
{
    TFuseWriteGuard guard;
    const TFuseBytes risky { 0x62, 0xCF, 0xF9, 0x3F }; // WDTON programmed
    guard.recordRead(QStringLiteral("m88"), fgHigh, 0xCF);
    QVERIFY(guard.consequences(QStringLiteral("m88"), risky, false).isEmpty());
    QCOMPARE(guard.lastRead(QStringLiteral("m88"))[fgHigh], std::optional<std::uint8_t>(0xCF));
    QVERIFY(!guard.lastRead(QStringLiteral("m168"))[fgHigh]);
    QCOMPARE(guard.consequences(QStringLiteral("m168"), risky, false).size(), 1);
    // A read made as another device replaces what was read before.
    guard.recordRead(QStringLiteral("m168"), fgLow, 0x62);
    QVERIFY(!guard.lastRead(QStringLiteral("m88"))[fgHigh]);
    QCOMPARE(guard.consequences(QStringLiteral("m88"), risky, false).size(), 1);
}

void TestFuseWriteGuard::questionListsEveryConsequence()
{
    const QString text = TFuseWriteGuard::QuestionText({ QStringLiteral("一"), QStringLiteral("二") });
    QCOMPARE(text, QStringLiteral("这次写入会改变可能让芯片无法再编程的设置：\n\n• 一\n\n• 二\n\n仍要写入吗？"));
    QCOMPARE(TFuseWriteGuard::QuestionCaption(), QStringLiteral("写入前确认"));
}

using TNamed = TFuseWriteGuard::TNamedBytes;

void TestFuseWriteGuard::namedRisks_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<TNamed>("toWrite");
    QTest::addColumn<TNamed>("lastRead");
    QTest::addColumn<QStringList>("risks");

    // ATtiny1614 SYSCFG0: EESAVE bit 0, RSTPINCFG bits 3..2 (GPIO 0, UPDI 1, RST 2), CRCSRC bits 7..6 (NOCRC 3).
    QTest::newRow("tinyAVR factory bytes") << "ATtiny1614"
                                           << TNamed { { "SYSCFG0", 0xF6 }, { "BODCFG", 0x00 }, { "LOCK", 0xC5 } }
                                           << TNamed {} << QStringList {};
    QTest::newRow("tinyAVR UPDI pin as GPIO") << "ATtiny1614" << TNamed { { "SYSCFG0", 0xF2 } } << TNamed {}
                                              << QStringList { "UPDIPIN" };
    QTest::newRow("tinyAVR UPDI pin as reset") << "ATtiny1614" << TNamed { { "SYSCFG0", 0xFA } } << TNamed {}
                                               << QStringList { "UPDIPIN" };
    QTest::newRow("tinyAVR UPDI pin as read: asked all the same")
        << "ATtiny1614" << TNamed { { "SYSCFG0", 0xF2 } } << TNamed { { "SYSCFG0", 0xF2 } }
        << QStringList { "UPDIPIN" };
    QTest::newRow("tinyAVR EESAVE alone") << "ATtiny1614" << TNamed { { "SYSCFG0", 0xF7 } } << TNamed {}
                                          << QStringList {};
    QTest::newRow("megaAVR 0 reset pin as GPIO: UPDI has its own pin")
        << "ATmega4809" << TNamed { { "SYSCFG0", 0xF2 } } << TNamed {} << QStringList {};
    QTest::newRow("AVR DA reset pin as GPIO") << "AVR128DA48" << TNamed { { "SYSCFG0", 0xC0 & ~0x08 } } << TNamed {}
                                              << QStringList {};
    // AVR64DD28 SYSCFG0 factory 0xD0: UPDIPINCFG is bit 4 (UPDI 1).
    QTest::newRow("AVR DD UPDI pin as GPIO") << "AVR64DD28" << TNamed { { "SYSCFG0", 0xC0 } } << TNamed {}
                                             << QStringList { "UPDIPIN" };
    QTest::newRow("CRC of the whole flash") << "ATtiny1614" << TNamed { { "SYSCFG0", 0x36 } } << TNamed {}
                                            << QStringList { "CRCSRC" };
    QTest::newRow("CRC as last read") << "ATtiny1614" << TNamed { { "SYSCFG0", 0x36 } }
                                      << TNamed { { "SYSCFG0", 0x36 } } << QStringList {};
    QTest::newRow("lock byte locked") << "ATtiny1614" << TNamed { { "LOCK", 0x00 } } << TNamed {}
                                      << QStringList { "LOCK" };
    QTest::newRow("TPI: RSTDISBL programmed") << "ATtiny10" << TNamed { { "CONFIG", 0xFE } } << TNamed {}
                                              << QStringList { "RSTDISBL" };
    QTest::newRow("TPI: WDTON alone") << "ATtiny10" << TNamed { { "CONFIG", 0xFD } } << TNamed {} << QStringList {};
    QTest::newRow("TPI: lock bits") << "ATtiny10" << TNamed { { "LOCK", 0xFC } } << TNamed {}
                                    << QStringList { "LOCK" };
    // BODCFG: ACTIVE bits 3..2 (DIS 0, ENABLED 1), LVL bits 7..5 (BODLEVEL7 4.2 V, BODLEVEL2 2.6 V).
    QTest::newRow("brown-out at 4.2 V, enabled") << "ATtiny1614" << TNamed { { "BODCFG", 0xE4 } } << TNamed {}
                                                 << QStringList { "BODLEVEL" };
    QTest::newRow("brown-out at 4.2 V, disabled") << "ATtiny1614" << TNamed { { "BODCFG", 0xE0 } } << TNamed {}
                                                  << QStringList {};
    QTest::newRow("brown-out at 2.6 V, enabled") << "ATtiny1614" << TNamed { { "BODCFG", 0x44 } } << TNamed {}
                                                 << QStringList {};
    // The risky state is judged, whichever field brings it: ACTIVE switching the detector on
    // (enabled 0x04, sampled 0x08) asks as much as LVL rising. SLEEP (bits 1..0) is the
    // detector in standby and power-down only.
    QTest::newRow("brown-out at 4.2 V switched on, read off")
        << "ATtiny1614" << TNamed { { "BODCFG", 0xE4 } } << TNamed { { "BODCFG", 0xE0 } } << QStringList { "BODLEVEL" };
    QTest::newRow("brown-out at 4.2 V sampled, read off")
        << "ATtiny1614" << TNamed { { "BODCFG", 0xE8 } } << TNamed { { "BODCFG", 0xE0 } } << QStringList { "BODLEVEL" };
    QTest::newRow("brown-out raised to 4.2 V, on as read")
        << "ATtiny1614" << TNamed { { "BODCFG", 0xE4 } } << TNamed { { "BODCFG", 0x44 } } << QStringList { "BODLEVEL" };
    QTest::newRow("brown-out at 4.2 V on, as read")
        << "ATtiny1614" << TNamed { { "BODCFG", 0xE4 } } << TNamed { { "BODCFG", 0xE4 } } << QStringList {};
    QTest::newRow("brown-out at 4.2 V sampled, read enabled")
        << "ATtiny1614" << TNamed { { "BODCFG", 0xE8 } } << TNamed { { "BODCFG", 0xE4 } } << QStringList {};
    QTest::newRow("brown-out at 4.2 V in sleep only, read off")
        << "ATtiny1614" << TNamed { { "BODCFG", 0xE1 } } << TNamed { { "BODCFG", 0xE0 } } << QStringList {};
    QTest::newRow("brown-out at 4.2 V switched off, read on")
        << "ATtiny1614" << TNamed { { "BODCFG", 0xE0 } } << TNamed { { "BODCFG", 0xE4 } } << QStringList {};
    // The AVR Dx and Ex lock key: every key but NOLOCK (0x5CC5C55C) locks, and a key read from
    // the chip spares nothing, as a locked chip's key cannot be read.
    QTest::newRow("AVR DA key unlocked") << "AVR128DA28" << TNamed { { "LOCK", 0x5CC5C55C } } << TNamed {}
                                         << QStringList {};
    QTest::newRow("AVR DA key RWLOCK") << "AVR128DA28" << TNamed { { "LOCK", 0xA33A3AA3 } } << TNamed {}
                                       << QStringList { "LOCK" };
    QTest::newRow("AVR DA key of no name") << "AVR128DA28" << TNamed { { "LOCK", 0x5CC5C55D } } << TNamed {}
                                           << QStringList { "LOCK" };
    QTest::newRow("AVR DA key RWLOCK, as read")
        << "AVR128DA28" << TNamed { { "LOCK", 0xA33A3AA3 } } << TNamed { { "LOCK", 0xA33A3AA3 } }
        << QStringList { "LOCK" };
    QTest::newRow("AVR EA key RWLOCK") << "AVR16EA28" << TNamed { { "LOCK", 0xA33A3AA3 } } << TNamed {}
                                       << QStringList { "LOCK" };
    // XMEGA FUSEBYTE4: RSTDISBL bit 4, SUT bits 3..2, WDLOCK bit 1, programmed at 0; LOCK: BLBB 7..6, BLBA 5..4,
    // BLBAT 3..2, LB 1..0, 11 for no lock.
    QTest::newRow("XMEGA factory bytes")
        << "ATxmega128A4U"
        << TNamed { { "FUSEBYTE1", 0x00 }, { "FUSEBYTE2", 0xFF }, { "FUSEBYTE4", 0xFE }, { "FUSEBYTE5", 0xFF }, { "LOCK", 0xFF } }
        << TNamed {} << QStringList {};
    QTest::newRow("XMEGA RSTDISBL programmed") << "ATxmega128A4U" << TNamed { { "FUSEBYTE4", 0xEE } } << TNamed {}
                                               << QStringList { "RSTDISBL" };
    QTest::newRow("XMEGA RSTDISBL as read") << "ATxmega128A4U" << TNamed { { "FUSEBYTE4", 0xEE } }
                                            << TNamed { { "FUSEBYTE4", 0xEE } } << QStringList {};
    QTest::newRow("XMEGA A: RSTDISBL the header leaves out")
        << "ATxmega128A3" << TNamed { { "FUSEBYTE4", 0xEE } } << TNamed {} << QStringList { "RSTDISBL" };
    QTest::newRow("XMEGA WDLOCK programmed") << "ATxmega32E5" << TNamed { { "FUSEBYTE4", 0xFD } } << TNamed {}
                                             << QStringList { "WDLOCK" };
    QTest::newRow("XMEGA E both, in order") << "ATxmega8E5" << TNamed { { "FUSEBYTE4", 0xED } } << TNamed {}
                                            << QStringList { "RSTDISBL", "WDLOCK" };
    QTest::newRow("XMEGA start-up time alone") << "ATxmega128A4U" << TNamed { { "FUSEBYTE4", 0xF2 } } << TNamed {}
                                               << QStringList {};
    QTest::newRow("XMEGA lock bits read and write locked")
        << "ATxmega128A1" << TNamed { { "LOCK", 0xFC } } << TNamed {} << QStringList { "LOCK" };
    QTest::newRow("XMEGA boot section write locked")
        << "ATxmega256A3BU" << TNamed { { "LOCK", 0xBF } } << TNamed {} << QStringList { "LOCK" };
    QTest::newRow("everything at once, in order")
        << "ATtiny1614" << TNamed { { "SYSCFG0", 0x32 }, { "LOCK", 0x3A }, { "BODCFG", 0xE4 } } << TNamed {}
        << QStringList { "UPDIPIN", "CRCSRC", "LOCK", "BODLEVEL" };
}

void TestFuseWriteGuard::namedRisks()
{
    QFETCH(QString, device);
    QFETCH(TNamed, toWrite);
    QFETCH(TNamed, lastRead);
    QFETCH(QStringList, risks);
    const TDeviceFacts* facts = DeviceFactsForDevice(device);
    QVERIFY(facts);
    QStringList ids;
    for (const TFuseWriteGuard::TRisk& risk : TFuseWriteGuard::NamedRisks(*facts, toWrite, lastRead)) {
        ids << risk.id;
        QVERIFY(!risk.sentence.isEmpty());
    }
    QCOMPARE(ids, risks);
}

void TestFuseWriteGuard::namedReadsCountPerDevice()
{
    TFuseWriteGuard guard;
    guard.recordNamedRead("t1614", "SYSCFG0", 0x36);
    QVERIFY(guard.namedConsequences("t1614", { { "SYSCFG0", 0x36 } }).isEmpty());
    // A read as another chip forgets it.
    guard.recordNamedRead("t412", "SYSCFG0", 0xF6);
    QCOMPARE(guard.namedConsequences("t1614", { { "SYSCFG0", 0x36 } }).size(), 1);
    QVERIFY(guard.namedConsequences("nosuchchip", { { "SYSCFG0", 0x00 } }).isEmpty());
}

// The bytes as the window's labels write them, and nothing else of the sentence changed in case
// (the English one was once all capitals).
void TestFuseWriteGuard::lockSentenceNamesBothBytes()
{
    const QList<TFuseWriteGuard::TRisk> risks
        = TFuseWriteGuard::NamedRisks(*DeviceFactsForDevice("ATtiny1614"), { { "LOCK", 0x3A } }, {});
    QCOMPARE(risks.size(), 1);
    QVERIFY2(risks[0].sentence.startsWith(QStringLiteral("加密字节将设为 0x3A（不加密是 0xC5）：之后闪存和 EEPROM")),
        qPrintable(risks[0].sentence));
}

// The key's question says the chip locks and that only a chip erase, taking flash and EEPROM,
// opens it; the key is named as the datasheet writes it.
void TestFuseWriteGuard::lockKeySentenceSaysWhatUndoesIt()
{
    const QList<TFuseWriteGuard::TRisk> risks
        = TFuseWriteGuard::NamedRisks(*DeviceFactsForDevice("AVR128DA28"), { { "LOCK", 0xA33A3AA3 } }, {});
    QCOMPARE(risks.size(), 1);
    QCOMPARE(risks[0].sentence,
        QStringLiteral("锁定密钥将设为 0xA33A3AA3（不锁定是 0x5CC5C55C）：芯片将被锁定，之后编程器不能再读写闪存、EEPROM 和熔丝位；"
                       "只有整片擦除能解除锁定，而整片擦除会擦掉闪存和 EEPROM 的全部内容。"));
}

// XMEGA: LB locks the memories against the programmer; the boot lock bits only against the
// chip's own program. A boot-lock change must not be said as a lock-out.
void TestFuseWriteGuard::xmegaLockSentenceSaysWhatIsLocked_data()
{
    QTest::addColumn<int>("lock");
    QTest::addColumn<int>("read"); // -1: not read
    QTest::addColumn<QString>("said"); // a piece of the one sentence; empty: nothing asked

    QTest::newRow("LB read and write locked") << 0xFC << -1 << "无法读出也无法写入";
    QTest::newRow("LB write locked, boot locks too") << 0x3E << -1 << "无法读出也无法写入";
    QTest::newRow("boot section write locked") << 0xBF << -1 << "编程器仍能读写";
    QTest::newRow("application table read locked") << 0xF7 << -1 << "编程器仍能读写";
    QTest::newRow("boot lock as read") << 0xBF << 0xBF << "";
    QTest::newRow("LB as read, boot lock added") << 0xBC << 0xFC << "编程器仍能读写";
    QTest::newRow("no lock") << 0xFF << -1 << "";
}

void TestFuseWriteGuard::xmegaLockSentenceSaysWhatIsLocked()
{
    QFETCH(int, lock);
    QFETCH(int, read);
    QFETCH(QString, said);
    TFuseWriteGuard::TNamedBytes lastRead;
    if (read >= 0)
        lastRead.insert(QStringLiteral("LOCK"), std::uint32_t(read));
    const QList<TFuseWriteGuard::TRisk> risks = TFuseWriteGuard::NamedRisks(
        *DeviceFactsForDevice("ATxmega128A4U"), { { "LOCK", std::uint32_t(lock) } }, lastRead);
    if (said.isEmpty()) {
        QVERIFY(risks.isEmpty());
        return;
    }
    QCOMPARE(risks.size(), 1);
    QCOMPARE(risks[0].id, QStringLiteral("LOCK"));
    QVERIFY2(risks[0].sentence.contains(said), qPrintable(risks[0].sentence));
}

QTEST_GUILESS_MAIN(TestFuseWriteGuard)
#include "tst_fusewriteguard.moc"
