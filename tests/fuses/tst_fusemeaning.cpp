// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuses/DeviceFacts.h"
#include "fuses/FuseMeaning.h"

#include "base/Devices.h"

#include <QtTest>

// The words for a fuse or lock byte, checked against the devices' datasheets: every clock source
// value of ATmega8 and ATmega88, the start-up table of a crystal range, brown-out levels, boot
// section sizes, lock modes and the single bits.
class TestFuseMeaning : public QObject {
    Q_OBJECT

private slots:
    void everyDeviceHasItsFacts_data();
    void everyDeviceHasItsFacts();
    void clockSource_data();
    void clockSource();
    void crystalStartUp_data();
    void crystalStartUp();
    void brownOut_data();
    void brownOut();
    void bootSection_data();
    void bootSection();
    void lockModes_data();
    void lockModes();
    void singleBits_data();
    void singleBits();
    void consoleLinesOfTheFactoryBytes();
    void missingByteAndUnknownContext();
    void cpuClock_data();
    void cpuClock();
    void namedBytesInWords_data();
    void namedBytesInWords();
    void namedLineNamesTheChip_data();
    void namedLineNamesTheChip();
    void valueWords_data();
    void valueWords();
    void flagWords_data();
    void flagWords();
    void everyNamedFlagSaysWhatItMeans();
};

namespace {

const TDeviceFacts& Facts(const QString& device)
{
    const TDeviceFacts* facts = DeviceFactsForDevice(device);
    if (!facts)
        qFatal("no facts for %s", qPrintable(device));
    return *facts;
}

// A byte of a group with the other bytes at their factory values, or left open where asked.
TFuseBytes Bytes(const TDeviceFacts& facts, int group, int value, int high = -1)
{
    TFuseBytes bytes = facts.factoryBytes();
    bytes[group] = static_cast<std::uint8_t>(value);
    if (high == -2)
        bytes[fgHigh].reset();
    else if (high >= 0)
        bytes[fgHigh] = static_cast<std::uint8_t>(high);
    return bytes;
}

QStringList Settings(const QString& device, int group, int value, int high = -1)
{
    const TDeviceFacts& facts = Facts(device);
    return TFuseMeaning::Settings(facts, group, Bytes(facts, group, value, high));
}

} // namespace

void TestFuseMeaning::everyDeviceHasItsFacts_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<int>>("defaults"); // -1: no such byte
    QTest::newRow("ATmega8") << "ATmega8"
                             << "m8" << QList<int> { 0xE1, 0xD9, -1, 0xFF };
    QTest::newRow("ATmega16") << "ATmega16"
                              << "m16" << QList<int> { 0xE1, 0x99, -1, 0xFF };
    QTest::newRow("ATmega32") << "ATmega32"
                              << "m32" << QList<int> { 0xE1, 0x99, -1, 0xFF };
    QTest::newRow("ATmega48") << "ATmega48"
                              << "m48" << QList<int> { 0x62, 0xDF, 0xFF, 0xFF };
    QTest::newRow("ATmega64") << "ATmega64"
                              << "m64" << QList<int> { 0xE1, 0x99, 0xFD, 0xFF };
    QTest::newRow("ATmega88") << "ATmega88"
                              << "m88" << QList<int> { 0x62, 0xDF, 0xF9, 0xFF };
    QTest::newRow("ATmega128") << "ATmega128"
                               << "m128" << QList<int> { 0xE1, 0x99, 0xFD, 0xFF };
    QTest::newRow("ATmega168") << "ATmega168"
                               << "m168" << QList<int> { 0x62, 0xDF, 0xF9, 0xFF };
}

void TestFuseMeaning::everyDeviceHasItsFacts()
{
    QFETCH(QString, device);
    QFETCH(QString, code);
    QFETCH(QList<int>, defaults);
    const TDeviceFacts* facts = DeviceFactsForCode(code);
    QVERIFY(facts);
    QCOMPARE(facts->device, device);
    QCOMPARE(DeviceFactsForDevice(device), facts);
    for (int group = 0; group < FuseGroupCount; ++group) {
        QCOMPARE(facts->hasByte[group], defaults[group] >= 0);
        if (defaults[group] >= 0)
            QCOMPARE(int(facts->defaults[group]), defaults[group]);
    }
    // Every byte the device has can be put into words, each value of it.
    for (int group = 0; group < FuseGroupCount; ++group) {
        if (!facts->hasByte[group])
            continue;
        for (int value = 0; value < 256; ++value) {
            const QStringList settings = TFuseMeaning::Settings(*facts, group, Bytes(*facts, group, value));
            QVERIFY2(!settings.isEmpty(), qPrintable(QStringLiteral("group %1 value %2").arg(group).arg(value)));
            for (const QString& setting : settings)
                QVERIFY2(!setting.isEmpty(), qPrintable(QStringLiteral("group %1 value %2").arg(group).arg(value)));
        }
    }
    QCOMPARE(AllDeviceFacts().size(), std::size_t(DeviceCount));
}

void TestFuseMeaning::clockSource_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high"); // -1: factory high byte
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("startup"); // empty for a reserved value

    // ATmega8 (2486M Tables 2, 4-10, 12), SUT = 10, BODEN and BODLEVEL unprogrammed; CKOPT
    // unprogrammed in the factory high byte 0xD9, programmed in 0xC9.
    const QString rc = QStringLiteral("启动时间 18 CK + 65 ms（适用于电源缓慢上升）");
    QTest::newRow("m8 0000 external clock") << "ATmega8" << 0xE0 << -1 << "时钟源：外部时钟信号（XTAL1 输入）"
                                            << "启动时间 6 CK + 65 ms（适用于电源缓慢上升）";
    QTest::newRow("m8 0001 internal RC 1 MHz") << "ATmega8" << 0xE1 << -1 << "时钟源：内部校准 RC 振荡器 1.0 MHz"
                                               << "启动时间 6 CK + 65 ms（适用于电源缓慢上升）";
    QTest::newRow("m8 0010 internal RC 2 MHz") << "ATmega8" << 0xE2 << -1 << "时钟源：内部校准 RC 振荡器 2.0 MHz"
                                               << "启动时间 6 CK + 65 ms（适用于电源缓慢上升）";
    QTest::newRow("m8 0011 internal RC 4 MHz") << "ATmega8" << 0xE3 << -1 << "时钟源：内部校准 RC 振荡器 4.0 MHz"
                                               << "启动时间 6 CK + 65 ms（适用于电源缓慢上升）";
    QTest::newRow("m8 0100 internal RC 8 MHz") << "ATmega8" << 0xE4 << -1 << "时钟源：内部校准 RC 振荡器 8.0 MHz"
                                               << "启动时间 6 CK + 65 ms（适用于电源缓慢上升）";
    QTest::newRow("m8 0101 external RC") << "ATmega8" << 0xE5 << -1 << "时钟源：外部 RC 振荡器 ≤ 0.9 MHz" << rc;
    QTest::newRow("m8 0110 external RC") << "ATmega8" << 0xE6 << -1 << "时钟源：外部 RC 振荡器 0.9–3.0 MHz" << rc;
    QTest::newRow("m8 0111 external RC") << "ATmega8" << 0xE7 << -1 << "时钟源：外部 RC 振荡器 3.0–8.0 MHz" << rc;
    QTest::newRow("m8 1000 external RC") << "ATmega8" << 0xE8 << -1 << "时钟源：外部 RC 振荡器 8.0–12.0 MHz" << rc;
    QTest::newRow("m8 1001 low-frequency crystal") << "ATmega8" << 0xE9 << -1 << "时钟源：外部低频手表晶体 32.768 kHz"
                                                   << "启动时间 32K CK + 65 ms（适用于要求起振频率稳定）";
    QTest::newRow("m8 1010 crystal, resonators only")
        << "ATmega8" << 0xEA << -1 << "时钟源：外部石英晶体或陶瓷谐振器 0.4–0.9 MHz，只能用陶瓷谐振器"
        << "启动时间 1K CK（适用于陶瓷谐振器，BOD 开启时）";
    QTest::newRow("m8 1011 crystal") << "ATmega8" << 0xEB << -1
                                     << "时钟源：外部石英晶体或陶瓷谐振器 0.4–0.9 MHz，只能用陶瓷谐振器"
                                     << "启动时间 16K CK + 4.1 ms（适用于石英晶体，电源快速上升）";
    QTest::newRow("m8 1100 crystal") << "ATmega8" << 0xEC << -1 << "时钟源：外部石英晶体或陶瓷谐振器 0.9–3.0 MHz"
                                     << "启动时间 1K CK（适用于陶瓷谐振器，BOD 开启时）";
    QTest::newRow("m8 1101 crystal") << "ATmega8" << 0xED << -1 << "时钟源：外部石英晶体或陶瓷谐振器 0.9–3.0 MHz"
                                     << "启动时间 16K CK + 4.1 ms（适用于石英晶体，电源快速上升）";
    QTest::newRow("m8 1110 crystal") << "ATmega8" << 0xEE << -1 << "时钟源：外部石英晶体或陶瓷谐振器 3.0–8.0 MHz"
                                     << "启动时间 1K CK（适用于陶瓷谐振器，BOD 开启时）";
    QTest::newRow("m8 1111 crystal") << "ATmega8" << 0xEF << -1 << "时钟源：外部石英晶体或陶瓷谐振器 3.0–8.0 MHz"
                                     << "启动时间 16K CK + 4.1 ms（适用于石英晶体，电源快速上升）";
    QTest::newRow("m8 1010 crystal, CKOPT programmed")
        << "ATmega8" << 0xEA << 0xC9 << "时钟源：外部石英晶体或陶瓷谐振器 ≥ 1.0 MHz"
        << "启动时间 1K CK（适用于陶瓷谐振器，BOD 开启时）";
    QTest::newRow("m8 1111 crystal, CKOPT unknown")
        << "ATmega8" << 0xEF << -2
        << "时钟源：外部石英晶体或陶瓷谐振器 3.0–8.0 MHz（CKOPT 未编程）或 ≥ 1.0 MHz（CKOPT 已编程）"
        << "启动时间 16K CK + 4.1 ms（适用于石英晶体，电源快速上升）";
    QTest::newRow("m8 external RC, SUT 11") << "ATmega8" << 0xF7 << -1 << "时钟源：外部 RC 振荡器 3.0–8.0 MHz"
                                            << "启动时间 6 CK + 4.1 ms（适用于电源快速上升或 BOD 开启时）";
    QTest::newRow("m8 external clock, SUT 11 reserved")
        << "ATmega8" << 0xF0 << -1 << "CKSEL=0000 SUT=11：数据手册标为保留值"
        << "";
    QTest::newRow("m8 internal RC, SUT 11 reserved")
        << "ATmega8" << 0xF1 << -1 << "CKSEL=0001 SUT=11：数据手册标为保留值"
        << "";
    QTest::newRow("m8 low-frequency crystal, SUT 11 reserved")
        << "ATmega8" << 0xF9 << -1 << "CKSEL=1001 SUT=11：数据手册标为保留值"
        << "";

    // ATmega88 (2545T Tables 9-1, 9-3 to 9-13), SUT = 10, CKDIV8 programmed, CKOUT unprogrammed.
    const QString slow14 = QStringLiteral("启动时间 6 CK + 14 CK + 65 ms（适用于电源缓慢上升）");
    QTest::newRow("m88 0000 external clock")
        << "ATmega88" << 0x60 << -1 << "时钟源：外部时钟信号（XTAL1 输入） 0–20 MHz" << slow14;
    QTest::newRow("m88 0001 reserved") << "ATmega88" << 0x61 << -1 << "CKSEL=0001 SUT=10：数据手册标为保留值"
                                       << "";
    QTest::newRow("m88 0010 internal RC") << "ATmega88" << 0x62 << -1 << "时钟源：内部校准 RC 振荡器 8.0 MHz" << slow14;
    QTest::newRow("m88 0011 128 kHz") << "ATmega88" << 0x63 << -1 << "时钟源：内部低功耗振荡器 128 kHz"
                                      << "启动时间 6 CK + 14 CK + 64 ms（适用于电源缓慢上升）";
    QTest::newRow("m88 0100 low-frequency crystal, 1K CK")
        << "ATmega88" << 0x64 << -1 << "时钟源：外部低频手表晶体 32.768 kHz"
        << "启动时间 1K CK + 14 CK + 65 ms（适用于电源缓慢上升）";
    QTest::newRow("m88 0101 low-frequency crystal, 32K CK")
        << "ATmega88" << 0x65 << -1 << "时钟源：外部低频手表晶体 32.768 kHz"
        << "启动时间 32K CK + 14 CK + 65 ms（适用于电源缓慢上升）";
    // The ATtiny261A/461A/861A device files say "1 CK" and "32 CK"; the datasheet 1K CK and 32K CK.
    QTest::newRow("t861a low-frequency crystal, 1K CK + 4 ms")
        << "ATtiny861A" << 0xC4 << -1 << "时钟源：外部低频手表晶体 32.768 kHz" << "启动时间 1K CK + 4 ms";
    QTest::newRow("t261a low-frequency crystal, 1K CK + 64 ms")
        << "ATtiny261A" << 0xD4 << -1 << "时钟源：外部低频手表晶体 32.768 kHz" << "启动时间 1K CK + 64 ms";
    QTest::newRow("t461a low-frequency crystal, 32K CK + 64 ms")
        << "ATtiny461A" << 0xE4 << -1 << "时钟源：外部低频手表晶体 32.768 kHz" << "启动时间 32K CK + 64 ms";
    QTest::newRow("m88 0110 full swing") << "ATmega88" << 0x66 << -1
                                         << "时钟源：外部石英晶体或陶瓷谐振器（满幅振荡器） 0.4–20 MHz"
                                         << "启动时间 1K CK + 14 CK（适用于陶瓷谐振器，BOD 开启时）";
    QTest::newRow("m88 0111 full swing") << "ATmega88" << 0x67 << -1
                                         << "时钟源：外部石英晶体或陶瓷谐振器（满幅振荡器） 0.4–20 MHz"
                                         << "启动时间 16K CK + 14 CK + 4.1 ms（适用于石英晶体，电源快速上升）";
    QTest::newRow("m88 1000 low power, resonators only")
        << "ATmega88" << 0x68 << -1 << "时钟源：外部石英晶体或陶瓷谐振器（低功耗振荡器） 0.4–0.9 MHz，只能用陶瓷谐振器"
        << "启动时间 1K CK + 14 CK（适用于陶瓷谐振器，BOD 开启时）";
    QTest::newRow("m88 1001 low power")
        << "ATmega88" << 0x69 << -1 << "时钟源：外部石英晶体或陶瓷谐振器（低功耗振荡器） 0.4–0.9 MHz，只能用陶瓷谐振器"
        << "启动时间 16K CK + 14 CK + 4.1 ms（适用于石英晶体，电源快速上升）";
    QTest::newRow("m88 1010 low power") << "ATmega88" << 0x6A << -1
                                        << "时钟源：外部石英晶体或陶瓷谐振器（低功耗振荡器） 0.9–3.0 MHz"
                                        << "启动时间 1K CK + 14 CK（适用于陶瓷谐振器，BOD 开启时）";
    QTest::newRow("m88 1011 low power") << "ATmega88" << 0x6B << -1
                                        << "时钟源：外部石英晶体或陶瓷谐振器（低功耗振荡器） 0.9–3.0 MHz"
                                        << "启动时间 16K CK + 14 CK + 4.1 ms（适用于石英晶体，电源快速上升）";
    QTest::newRow("m88 1100 low power") << "ATmega88" << 0x6C << -1
                                        << "时钟源：外部石英晶体或陶瓷谐振器（低功耗振荡器） 3.0–8.0 MHz"
                                        << "启动时间 1K CK + 14 CK（适用于陶瓷谐振器，BOD 开启时）";
    QTest::newRow("m88 1101 low power") << "ATmega88" << 0x6D << -1
                                        << "时钟源：外部石英晶体或陶瓷谐振器（低功耗振荡器） 3.0–8.0 MHz"
                                        << "启动时间 16K CK + 14 CK + 4.1 ms（适用于石英晶体，电源快速上升）";
    QTest::newRow("m88 1110 low power") << "ATmega88" << 0x6E << -1
                                        << "时钟源：外部石英晶体或陶瓷谐振器（低功耗振荡器） 8.0–16.0 MHz"
                                        << "启动时间 1K CK + 14 CK（适用于陶瓷谐振器，BOD 开启时）";
    QTest::newRow("m88 1111 low power") << "ATmega88" << 0x6F << -1
                                        << "时钟源：外部石英晶体或陶瓷谐振器（低功耗振荡器） 8.0–16.0 MHz"
                                        << "启动时间 16K CK + 14 CK + 4.1 ms（适用于石英晶体，电源快速上升）";
    QTest::newRow("m88 internal RC, SUT 11 reserved")
        << "ATmega88" << 0x72 << -1 << "CKSEL=0010 SUT=11：数据手册标为保留值"
        << "";
    QTest::newRow("m88 low-frequency crystal, SUT 11 reserved")
        << "ATmega88" << 0x75 << -1 << "CKSEL=0101 SUT=11：数据手册标为保留值"
        << "";

    // The chips added later, by family (tools/fuse_facts.py): a clock field of four bits on the
    // ATtiny13A, five on the ATtiny841, the PLL of the ATtiny85, values not typed.
    QTest::newRow("t13a 10 9.6 MHz") << "ATtiny13A" << 0x6A << -1 << "时钟源：内部校准 RC 振荡器 9.6 MHz"
                                     << "启动时间 6 CK + 14 CK + 64 ms（适用于电源缓慢上升）";
    QTest::newRow("t13a 11 128 kHz") << "ATtiny13A" << 0x6B << -1 << "时钟源：内部低功耗振荡器 128 kHz"
                                     << "启动时间 6 CK + 14 CK + 64 ms（适用于电源缓慢上升）";
    // The start-up the datasheet's table left out, from the device file (SUT_CKSEL 0x21).
    QTest::newRow("t85 0001 PLL") << "ATtiny85" << 0xE1 << -1 << "时钟源：内部 PLL 时钟 16 MHz"
                                  << "启动时间 1K CK + 14 CK + 64 ms";
    QTest::newRow("t85 0010 internal") << "ATtiny85" << 0x62 << -1 << "时钟源：内部校准 RC 振荡器 8.0 MHz"
                                       << "启动时间 6 CK + 14 CK + 64 ms（适用于电源缓慢上升）";
    QTest::newRow("m328p 1111 crystal") << "ATmega328P" << 0xFF << -1
                                        << "时钟源：外部石英晶体或陶瓷谐振器（低功耗振荡器） 8.0–16.0 MHz"
                                        << "启动时间 16K CK + 14 CK + 65 ms（适用于石英晶体，电源缓慢上升）";
    QTest::newRow("m16u2 0010 internal, 4.1 ms and 65 ms") << "ATmega16U2" << 0x62 << -1
                                                          << "时钟源：内部校准 RC 振荡器 8.0 MHz"
                                                          << "启动时间 6 CK + 14 CK + 65 ms（适用于电源缓慢上升）";
    // 7799D Table 8-1 and the full swing start-up table: the range of that oscillator was not read.
    // The device file: CKSEL 0100..0111 are all the low-frequency crystal, 0110/0111 with internal capacitors.
    QTest::newRow("m16u2 0111 low-frequency crystal") << "ATmega16U2" << 0x67 << -1
                                                     << "时钟源：外部低频手表晶体" << "启动时间 32K CK + 65 ms";
    QTest::newRow("m16u2 0100 low-frequency crystal") << "ATmega16U2" << 0x54 << -1
                                                     << "时钟源：外部低频手表晶体" << "启动时间 1K CK + 4.1 ms";
    QTest::newRow("m16u2 0111 SUT 11 reserved") << "ATmega16U2" << 0x77 << -1
                                               << "CKSEL=0111 SUT=11：数据手册标为保留值" << "";
    // 7766G Table 6-4: rows CKSEL0 = 0 read, CKSEL0 = 1 not.
    QTest::newRow("m32u4 1110 resonator, 1K CK") << "ATmega32U4" << 0xEE << -1
                                                << "时钟源：外部石英晶体或陶瓷谐振器（低功耗振荡器） 8.0–16.0 MHz"
                                                << "启动时间 1K CK + 14 CK（适用于陶瓷谐振器，BOD 开启时）";
    QTest::newRow("m32u4 1111 crystal, start-up from the device file") << "ATmega32U4" << 0xFF << -1
                                                          << "时钟源：外部石英晶体或陶瓷谐振器（低功耗振荡器） 8.0–16.0 MHz"
                                                          << "启动时间 16K CK + 65 ms";
    // 8284D Tables 9-5, 9-10, 9-11.
    QTest::newRow("m169a 0110 low-frequency crystal, 4 CK") << "ATmega169A" << 0x66 << -1
                                                           << "时钟源：外部低频手表晶体 32.768 kHz"
                                                           << "启动时间 1K CK + 4 CK + 65 ms（适用于要求起振频率稳定）";
    QTest::newRow("m169a 1110 crystal, open range") << "ATmega169A" << 0xCE << -1
                                                   << "时钟源：外部石英晶体或陶瓷谐振器 ≥ 8.0 MHz"
                                                   << "启动时间 258 CK + 14 CK + 4.1 ms（适用于陶瓷谐振器，电源快速上升）";
    // DS40001906C Tables 11-15 and 11-5; 0111..0110 are not in its Table 11-1 at all.
    QTest::newRow("m328pb 0000 external clock, 19 CK") << "ATmega328PB" << 0x60 << -1
                                                      << "时钟源：外部时钟信号（XTAL1 输入） 0–20 MHz"
                                                      << "启动时间 6 CK + 19 CK + 65 ms（适用于电源缓慢上升）";
    QTest::newRow("m328pb 1110 resonator, 19 CK + 4 ms as printed")
        << "ATmega328PB" << 0xCE << -1 << "时钟源：外部石英晶体或陶瓷谐振器（低功耗振荡器） 8.0–16.0 MHz"
        << "启动时间 258 CK + 19 CK + 4 ms（适用于陶瓷谐振器，电源快速上升）";
    QTest::newRow("m328pb 0111 not in the clock table")
        << "ATmega328PB" << 0xE7 << -1
        << "CKSEL=0111 SUT=10：数据手册的时钟源表中没有这个值（ATmega328PB datasheet, Microchip DS40001906C: Table "
           "11-1 Device clocking options select）"
        << "";
    // DS40001909A: the reset delays count 19 CK; the low-frequency crystal's SUT rows are its own.
    QTest::newRow("m168pb 0010 internal, 19 CK") << "ATmega168PB" << 0x62 << -1 << "时钟源：内部校准 RC 振荡器 8.0 MHz"
                                               << "启动时间 6 CK + 19 CK + 65 ms（适用于电源缓慢上升）";
    QTest::newRow("m48pb 0101 low-frequency crystal, stable start")
        << "ATmega48PB" << 0x65 << -1 << "时钟源：外部低频手表晶体 32.768 kHz"
        << "启动时间 32K CK + 19 CK + 65 ms（适用于要求起振频率稳定）";
    QTest::newRow("m88pb 0110 not in the clock table")
        << "ATmega88PB" << 0x46 << -1
        << "CKSEL=0110 SUT=00：数据手册的时钟源表中没有这个值（ATmega48PB/88PB/168PB datasheet, Microchip "
           "DS40001909A (was Atmel 42176): section 14.2 Clock Sources, table of device clocking options (CKSEL3..0)）"
        << "";
    // DS40001906C Table 11-13: 19 CK.
    QTest::newRow("m328pb 0011 128 kHz") << "ATmega328PB" << 0x63 << -1 << "时钟源：内部低功耗振荡器 128 kHz"
                                        << "启动时间 6 CK + 19 CK + 65 ms（适用于电源缓慢上升）";
    // ATmega324PB, chapter 10: 14 CK and 65 ms (Tables 10-12, 10-14), no full swing oscillator, the crystals'
    // start-up tables not read.
    QTest::newRow("m324pb 0011 128 kHz") << "ATmega324PB" << 0x63 << -1 << "时钟源：内部低功耗振荡器 128 kHz"
                                        << "启动时间 6 CK + 14 CK + 65 ms（适用于电源缓慢上升）";
    QTest::newRow("m324pb 0000 external clock, 4 ms") << "ATmega324PB" << 0x50 << -1 << "时钟源：外部时钟信号（XTAL1 输入） 0–20 MHz"
                                                     << "启动时间 6 CK + 14 CK + 4 ms（适用于电源快速上升）";
    QTest::newRow("m324pb 0010 factory SUT 10, start-up from the device file")
        << "ATmega324PB" << 0x62 << -1 << "时钟源：内部校准 RC 振荡器 8.0 MHz" << "启动时间 6 CK + 14 CK + 65 ms";
    QTest::newRow("m324pb 0111 no full swing oscillator")
        << "ATmega324PB" << 0x67 << -1
        << "CKSEL=0111 SUT=10：本程序没有收录这个值的含义，请查阅数据手册（ATmega324PB datasheet, Microchip online "
           "edition GUID-74F8229E (6): 10.2 Clock Sources, Table 10-1* Device clocking options select: 0111..0110 "
           "not in the table）"
        << "";
    // 2586N Table 6-10: the low-frequency crystal's delays are printed without 14 CK.
    QTest::newRow("t85 0110 low-frequency crystal, 32K CK") << "ATtiny85" << 0x66 << -1
                                                          << "时钟源：外部低频手表晶体 32.768 kHz"
                                                          << "启动时间 32K CK + 14 CK + 64 ms（适用于要求起振频率稳定）";
    // The device file: 1K CK with 14 CK + 0 ms (the datasheet's table said 4 ms).
    QTest::newRow("t85 0110 low-frequency crystal, 1K CK") << "ATtiny85" << 0x46 << -1
                                                         << "时钟源：外部低频手表晶体 32.768 kHz"
                                                         << "启动时间 1K CK + 14 CK（适用于电源快速上升或 BOD 开启时）";
    // The ATtiny15 compatibility mode, untyped before; the device file names it.
    QTest::newRow("t85 0011 ATtiny15 mode") << "ATtiny85" << 0x43 << -1 << "时钟源：内部校准 RC 振荡器 6.4 MHz"
                                            << "启动时间 6 CK + 14 CK + 64 ms";
    // The ATmega48PA family's low-frequency crystal: 14 CK from reset, as the device file and the ATmega48A say.
    QTest::newRow("m328p 0100 low-frequency crystal, 14 CK") << "ATmega328P" << 0x54 << -1
                                                            << "时钟源：外部低频手表晶体 32.768 kHz"
                                                            << "启动时间 1K CK + 14 CK + 4.1 ms（适用于电源快速上升）";
    QTest::newRow("t85 0110 low-frequency crystal, SUT 11 reserved")
        << "ATtiny85" << 0x76 << -1 << "CKSEL=0110 SUT=11：数据手册标为保留值" << "";
    // 8197C Table 6-12: rows with CKSEL0 = 0 read, CKSEL0 = 1 not.
    QTest::newRow("t861a 1000 resonator, 258 CK") << "ATtiny861A" << 0x58 << -1
                                                 << "时钟源：外部石英晶体或陶瓷谐振器 0.4–0.9 MHz，只能用陶瓷谐振器"
                                                 << "启动时间 258 CK + 14 CK + 64 ms（适用于陶瓷谐振器，电源缓慢上升）";
    QTest::newRow("t861a 1111 crystal, start-up from the device file") << "ATtiny861A" << 0x5F << -1
                                                          << "时钟源：外部石英晶体或陶瓷谐振器 ≥ 8.0 MHz"
                                                          << "启动时间 16K CK + 14 CK";
    QTest::newRow("t861a 0100 SUT 11 reserved") << "ATtiny861A" << 0x74 << -1
                                                << "CKSEL=0100 SUT=11：数据手册标为保留值" << "";
    // The ultra low power oscillator, untyped before; the device files name it.
    QTest::newRow("t1634 0100 ULP 32 kHz") << "ATtiny1634" << 0x64 << -1 << "时钟源：内部超低功耗振荡器 32 kHz"
                                           << "启动时间 6 CK + 16 CK + 16 ms";
    QTest::newRow("t841 CKSEL 0010, one SUT bit") << "ATtiny841" << 0x62 << -1 << "时钟源：内部校准 RC 振荡器 8.0 MHz"
                                                 << "启动时间 6 CK + 16 CK + 16 ms";
    QTest::newRow("t88 a value not typed")
        << "ATtiny88" << 0x62 << -1
        << "CKSEL=0010 SUT=10：本程序没有收录这个值的含义，请查阅数据手册（ATtiny48/88 datasheet, Atmel 8008: Device "
           "clocking options select*）"
        << "";
}

void TestFuseMeaning::clockSource()
{
    QFETCH(QString, device);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(QString, source);
    QFETCH(QString, startup);
    const QStringList settings = Settings(device, fgLow, low, high);
    QCOMPARE(settings.value(0), source);
    if (startup.isEmpty()) {
        for (const QString& setting : settings)
            QVERIFY2(!setting.startsWith(QStringLiteral("启动时间")), qPrintable(setting));
    } else {
        QVERIFY2(settings.contains(startup), qPrintable(settings.join(QLatin1Char('|'))));
    }
}

void TestFuseMeaning::crystalStartUp_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("startup");

    // ATmega8 3.0-8.0 MHz crystal (CKSEL3..1 = 111): Table 5 for each CKSEL0 and SUT, with CKOPT
    // unprogrammed and programmed (Table 4) - all 16 combinations of that range.
    const char* const startup[8] = {
        "258 CK + 4.1 ms（适用于陶瓷谐振器，电源快速上升）",
        "258 CK + 65 ms（适用于陶瓷谐振器，电源缓慢上升）",
        "1K CK（适用于陶瓷谐振器，BOD 开启时）",
        "1K CK + 4.1 ms（适用于陶瓷谐振器，电源快速上升）",
        "1K CK + 65 ms（适用于陶瓷谐振器，电源缓慢上升）",
        "16K CK（适用于石英晶体，BOD 开启时）",
        "16K CK + 4.1 ms（适用于石英晶体，电源快速上升）",
        "16K CK + 65 ms（适用于石英晶体，电源缓慢上升）",
    };
    for (int ckopt = 0; ckopt < 2; ++ckopt) {
        for (int row = 0; row < 8; ++row) {
            const int cksel0 = row / 4;
            const int sut = row % 4;
            const int low = 0xC0 | (sut << 4) | 0x0E | cksel0;
            QTest::addRow("m8 CKOPT=%d CKSEL0=%d SUT=%d", 1 - ckopt, cksel0, sut)
                << "ATmega8" << low << (ckopt ? 0xC9 : 0xD9) << (ckopt ? "≥ 1.0 MHz" : "3.0–8.0 MHz")
                << QString::fromUtf8(startup[row]);
        }
    }
    // ATmega88 8.0-16.0 MHz low power crystal (CKSEL3..1 = 111): Table 9-4, delays counted from 14 CK.
    const char* const startup14[8] = {
        "258 CK + 14 CK + 4.1 ms（适用于陶瓷谐振器，电源快速上升）",
        "258 CK + 14 CK + 65 ms（适用于陶瓷谐振器，电源缓慢上升）",
        "1K CK + 14 CK（适用于陶瓷谐振器，BOD 开启时）",
        "1K CK + 14 CK + 4.1 ms（适用于陶瓷谐振器，电源快速上升）",
        "1K CK + 14 CK + 65 ms（适用于陶瓷谐振器，电源缓慢上升）",
        "16K CK + 14 CK（适用于石英晶体，BOD 开启时）",
        "16K CK + 14 CK + 4.1 ms（适用于石英晶体，电源快速上升）",
        "16K CK + 14 CK + 65 ms（适用于石英晶体，电源缓慢上升）",
    };
    for (int row = 0; row < 8; ++row) {
        const int cksel0 = row / 4;
        const int sut = row % 4;
        QTest::addRow("m88 CKSEL0=%d SUT=%d", cksel0, sut) << "ATmega88" << (0x40 | (sut << 4) | 0x0E | cksel0) << 0xDF
                                                           << "8.0–16.0 MHz" << QString::fromUtf8(startup14[row]);
    }
}

void TestFuseMeaning::crystalStartUp()
{
    QFETCH(QString, device);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(QString, range);
    QFETCH(QString, startup);
    const QStringList settings = Settings(device, fgLow, low, high);
    QVERIFY2(settings.value(0).endsWith(QLatin1Char(' ') + range), qPrintable(settings.value(0)));
    QVERIFY2(settings.contains(QStringLiteral("启动时间 ") + startup), qPrintable(settings.join(QLatin1Char('|'))));
}

void TestFuseMeaning::brownOut_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");

    // ATmega8/16/32/64/128: BODEN (bit 6) switches it on, BODLEVEL (bit 7) picks 2.7 V or 4.0 V.
    for (const char* device : { "ATmega8", "ATmega16", "ATmega32", "ATmega64", "ATmega128" }) {
        QTest::addRow("%s off, 2.7 V", device)
            << device << int(fgLow) << 0xE1 << "掉电检测关闭（BODLEVEL 选择的阈值为 2.7 V）";
        QTest::addRow("%s off, 4.0 V", device)
            << device << int(fgLow) << 0x61 << "掉电检测关闭（BODLEVEL 选择的阈值为 4.0 V）";
        QTest::addRow("%s on, 2.7 V", device) << device << int(fgLow) << 0xA1 << "掉电检测开启，阈值 2.7 V";
        QTest::addRow("%s on, 4.0 V", device) << device << int(fgLow) << 0x21 << "掉电检测开启，阈值 4.0 V";
    }
    // ATmega48/88/168: BODLEVEL2..0 in the high byte (BODLEVEL fuse coding table).
    const char* const levels[8] = { "BODLEVEL=000：数据手册标为保留值", "BODLEVEL=001：数据手册标为保留值",
        "BODLEVEL=010：数据手册标为保留值", "BODLEVEL=011：数据手册标为保留值", "掉电检测开启，阈值 4.3 V",
        "掉电检测开启，阈值 2.7 V", "掉电检测开启，阈值 1.8 V", "掉电检测关闭" };
    for (const char* device : { "ATmega48", "ATmega88", "ATmega168" }) {
        for (int level = 0; level < 8; ++level)
            QTest::addRow("%s BODLEVEL=%d", device, level)
                << device << int(fgHigh) << (0xD8 | level) << QString::fromUtf8(levels[level]);
    }
    // ATmega328PB: BODLEVEL2..0 in the extended byte, DS40001906C Table 33-7 (CFD bit 3 programmed).
    QTest::newRow("m328pb BODLEVEL=101 2.7 V") << "ATmega328PB" << int(fgExt) << 0xF5 << "掉电检测开启，阈值 2.7 V";
    QTest::newRow("m328pb BODLEVEL=011 reserved")
        << "ATmega328PB" << int(fgExt) << 0xF3 << "BODLEVEL=011：数据手册标为保留值";
    // ATmega16U2/32U2 (7799D Table 26-4, HWBE bit 3 programmed): factory 100 is 3.0 V, 101 reserved.
    QTest::newRow("m16u2 BODLEVEL=100 3.0 V") << "ATmega16U2" << int(fgExt) << 0xF4 << "掉电检测开启，阈值 3.0 V";
    // Levels the datasheet's table left reserved, named by the device files.
    QTest::newRow("m32u2 BODLEVEL=101 2.9 V") << "ATmega32U2" << int(fgExt) << 0xF5 << "掉电检测开启，阈值 2.9 V";
    QTest::newRow("m162 BODLEVEL=011 2.3 V") << "ATmega162" << int(fgExt) << 0xF7 << "掉电检测开启，阈值 2.3 V";
    QTest::newRow("t861a BODLEVEL=000 2.0 V") << "ATtiny861A" << int(fgHigh) << 0xD8 << "掉电检测开启，阈值 2.0 V";
    QTest::newRow("t841 BODLEVEL=111 not typed: BODACT/BODPD switch the detector")
        << "ATtiny841" << int(fgHigh) << 0xDF << "BODLEVEL=111：本程序没有收录这个值的含义，请查阅数据手册";
    // ATmega16U4/32U4 (7766J Table 8-1): eight levels, none reserved; the factory byte 0xF3 is 2.6 V.
    QTest::newRow("m32u4 BODLEVEL=011 2.6 V") << "ATmega32U4" << int(fgExt) << 0xF3 << "掉电检测开启，阈值 2.6 V";
    QTest::newRow("m16u4 BODLEVEL=010 3.4 V") << "ATmega16U4" << int(fgExt) << 0xF2 << "掉电检测开启，阈值 3.4 V";
    // AT90USB1286 (7593L Table 9-2): the factory byte 0xF3 is 2.6 V, 110..100 reserved.
    QTest::newRow("usb1286 BODLEVEL=011 2.6 V") << "AT90USB1286" << int(fgExt) << 0xF3 << "掉电检测开启，阈值 2.6 V";
    QTest::newRow("usb1286 BODLEVEL=100 2.4 V") << "AT90USB1286" << int(fgExt) << 0xF4 << "掉电检测开启，阈值 2.4 V";
    // ATmega324PB: its BODLEVEL coding table was not read; the device file names the levels.
    QTest::newRow("m324pb BODLEVEL=111 off") << "ATmega324PB" << int(fgExt) << 0xF7 << "掉电检测关闭";
    QTest::newRow("m324pb BODLEVEL=100 4.3 V") << "ATmega324PB" << int(fgExt) << 0xF4 << "掉电检测开启，阈值 4.3 V";
}

void TestFuseMeaning::brownOut()
{
    QFETCH(QString, device);
    QFETCH(int, group);
    QFETCH(int, value);
    QFETCH(QString, expected);
    const QStringList settings = Settings(device, group, value);
    QVERIFY2(settings.contains(expected), qPrintable(settings.join(QLatin1Char('|'))));
}

void TestFuseMeaning::bootSection_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("value"); // BOOTSZ1..0 at bits 2..1, BOOTRST programmed
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("reset");

    struct Row {
        const char* device;
        int group;
        int base; // the byte with BOOTSZ1..0 = 00 and BOOTRST programmed
        const char* sizes[4]; // BOOTSZ1..0 = 00, 01, 10, 11
        const char* addresses[4];
    };
    const Row rows[] = {
        { "ATmega8", fgHigh, 0xD8, { "1024 字（32 页）", "512 字（16 页）", "256 字（8 页）", "128 字（4 页）" },
            { "0xC00", "0xE00", "0xF00", "0xF80" } },
        { "ATmega16", fgHigh, 0x98, { "1024 字（16 页）", "512 字（8 页）", "256 字（4 页）", "128 字（2 页）" },
            { "0x1C00", "0x1E00", "0x1F00", "0x1F80" } },
        { "ATmega32", fgHigh, 0x98, { "2048 字（32 页）", "1024 字（16 页）", "512 字（8 页）", "256 字（4 页）" },
            { "0x3800", "0x3C00", "0x3E00", "0x3F00" } },
        { "ATmega64", fgHigh, 0x98, { "4096 字（32 页）", "2048 字（16 页）", "1024 字（8 页）", "512 字（4 页）" },
            { "0x7000", "0x7800", "0x7C00", "0x7E00" } },
        { "ATmega128", fgHigh, 0x98, { "4096 字（32 页）", "2048 字（16 页）", "1024 字（8 页）", "512 字（4 页）" },
            { "0xF000", "0xF800", "0xFC00", "0xFE00" } },
        { "ATmega88", fgExt, 0xF8, { "1024 字（32 页）", "512 字（16 页）", "256 字（8 页）", "128 字（4 页）" },
            { "0xC00", "0xE00", "0xF00", "0xF80" } },
        { "ATmega168", fgExt, 0xF8, { "1024 字（16 页）", "512 字（8 页）", "256 字（4 页）", "128 字（2 页）" },
            { "0x1C00", "0x1E00", "0x1F00", "0x1F80" } },
    };
    for (const Row& row : rows) {
        for (int bootsz = 0; bootsz < 4; ++bootsz) {
            QTest::addRow("%s BOOTSZ=%d%d", row.device, bootsz >> 1, bootsz & 1)
                << row.device << row.group << (row.base | (bootsz << 1)) << QString::fromUtf8(row.sizes[bootsz])
                << QString::fromLatin1(row.addresses[bootsz]);
        }
    }
}

void TestFuseMeaning::bootSection()
{
    QFETCH(QString, device);
    QFETCH(int, group);
    QFETCH(int, value);
    QFETCH(QString, size);
    QFETCH(QString, reset);
    const QStringList programmed = Settings(device, group, value);
    const QString joined = programmed.join(QLatin1Char('|'));
    QVERIFY2(programmed.contains(QStringLiteral("引导区 %1，起始字地址 %2").arg(size, reset)), qPrintable(joined));
    QVERIFY2(programmed.contains(QStringLiteral("BOOTRST 已编程：复位后从引导区起始地址 %1 开始执行").arg(reset)),
        qPrintable(joined));
    const QStringList unprogrammed = Settings(device, group, value | 1);
    QVERIFY(unprogrammed.contains(QStringLiteral("BOOTRST 未编程：复位后从地址 0x0000 开始执行")));
}

void TestFuseMeaning::lockModes_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("lock");
    QTest::addColumn<QStringList>("expected");

    const QString blb0Free = QStringLiteral("BLB0 模式 1：SPM 和 LPM 访问应用区不受限制");
    const QString blb1Free = QStringLiteral("BLB1 模式 1：SPM 和 LPM 访问引导区不受限制");
    // Lock Bit Protection Modes (ATmega8 Table 86; ATmega88 Table 28-2).
    QTest::newRow("m8 unlocked, read as 0x3F")
        << "ATmega8" << 0x3F << QStringList { "LB 模式 1：不加密", blb0Free, blb1Free };
    QTest::newRow("m88 unlocked, read as 0xFF")
        << "ATmega88" << 0xFF << QStringList { "LB 模式 1：不加密", blb0Free, blb1Free };
    QTest::newRow("m88 LB mode 2") << "ATmega88" << 0xFE
                                   << QStringList { "LB 模式 2：不能再编程 FLASH 和 EEPROM，熔丝位被锁定", blb0Free,
                                          blb1Free };
    QTest::newRow("m88 LB mode 3") << "ATmega88" << 0xFC
                                   << QStringList { "LB 模式 3：不能再编程、读出或校验 FLASH 和 EEPROM，熔丝位被锁定",
                                          blb0Free, blb1Free };
    QTest::newRow("m88 LB2 alone: not in the table")
        << "ATmega88" << 0xFD
        << QStringList { "LB2 已编程、LB1 未编程：数据手册的加密模式表中没有这种组合", blb0Free, blb1Free };
    QTest::newRow("m88 BLB0 modes 2, BLB1 mode 3")
        << "ATmega88" << 0xCB
        << QStringList { "LB 模式 1：不加密", "BLB0 模式 2：SPM 不能写应用区",
               "BLB1 模式 3：SPM 不能写引导区，应用区中的 LPM 不能读引导区" };
    QTest::newRow("m8 BLB0 mode 3, BLB1 mode 2")
        << "ATmega8" << 0x23
        << QStringList { "LB 模式 1：不加密", "BLB0 模式 3：SPM 不能写应用区，引导区中的 LPM 不能读应用区",
               "BLB1 模式 2：SPM 不能写引导区" };
    QTest::newRow("m128 BLB0 mode 4, BLB1 mode 4")
        << "ATmega128" << 0x17
        << QStringList { "LB 模式 1：不加密", "BLB0 模式 4：引导区中的 LPM 不能读应用区",
               "BLB1 模式 4：应用区中的 LPM 不能读引导区" };
    // ATmega48 has LB1 and LB2 only.
    QTest::newRow("m48 LB mode 3, no boot lock bits")
        << "ATmega48" << 0xFC << QStringList { "LB 模式 3：不能再编程、读出或校验 FLASH 和 EEPROM，熔丝位被锁定" };
}

void TestFuseMeaning::lockModes()
{
    QFETCH(QString, device);
    QFETCH(int, lock);
    QFETCH(QStringList, expected);
    QCOMPARE(Settings(device, fgLock, lock), expected);
}

void TestFuseMeaning::singleBits_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("low"); // the low byte beside it; -1: the factory one

    QTest::newRow("m8 RSTDISBL is bit 7 of the high byte")
        << "ATmega8" << int(fgHigh) << 0x59 << "RSTDISBL 已编程：RESET 引脚用作普通 I/O，不能再串行编程" << -1;
    QTest::newRow("m8 WDTON") << "ATmega8" << int(fgHigh) << 0x99 << "WDTON 已编程：看门狗始终开启，程序不能关闭" << -1;
    QTest::newRow("m16 JTAGEN programmed from the factory")
        << "ATmega16" << int(fgHigh) << 0x99 << "JTAGEN 已编程：JTAG 接口开启" << -1;
    QTest::newRow("m16 OCDEN") << "ATmega16" << int(fgHigh) << 0x19
                               << "OCDEN 已编程：片上调试开启（需 JTAGEN 也已编程），功耗增加" << -1;
    QTest::newRow("m128 M103C from the factory")
        << "ATmega128" << int(fgExt) << 0xFD << "M103C 已编程：ATmega103 兼容模式" << -1;
    QTest::newRow("m64 WDTON in the extended byte")
        << "ATmega64" << int(fgExt) << 0xFC << "WDTON 已编程：看门狗始终开启，程序不能关闭" << -1;
    QTest::newRow("m88 SPIEN unprogrammed") << "ATmega88" << int(fgHigh) << 0xFF << "SPIEN 未编程：禁止串行编程" << -1;
    QTest::newRow("m88 DWEN") << "ATmega88" << int(fgHigh) << 0x9F
                              << "DWEN 已编程：debugWIRE 开启，RESET 引脚用于调试，不能再串行编程" << -1;
    QTest::newRow("m88 EESAVE") << "ATmega88" << int(fgHigh) << 0xD7 << "EESAVE 已编程：芯片擦除时保留 EEPROM" << -1;
    // The CLKO pin as the device file's signals give it (ATmega2560: PE7); a chip whose file names none is
    // told without a pin, not as PB0 on every chip (the ATtiny85's is PB4).
    QTest::newRow("m88 CKOUT, no pin in its device file")
        << "ATmega88" << int(fgLow) << 0x22 << "CKOUT 已编程：系统时钟从 CLKO 引脚输出" << -1;
    QTest::newRow("m2560 CKOUT on PE7") << "ATmega2560" << int(fgLow) << 0x22 << "CKOUT 已编程：系统时钟从 PE7（CLKO）输出"
                                        << -1;
    QTest::newRow("t85 CKOUT, not PB0") << "ATtiny85" << int(fgLow) << 0x22 << "CKOUT 已编程：系统时钟从 CLKO 引脚输出"
                                        << -1;
    QTest::newRow("m88 CKDIV8 unprogrammed")
        << "ATmega88" << int(fgLow) << 0xE2 << "CKDIV8 未编程：系统时钟不分频" << -1;
    QTest::newRow("m328pb CFD programmed from the factory")
        << "ATmega328PB" << int(fgExt) << 0xF7 << "CFD 已编程：时钟失效检测关闭" << -1;
    QTest::newRow("m324pb CFD programmed from the factory")
        << "ATmega324PB" << int(fgExt) << 0xF7 << "CFD 已编程：时钟失效检测关闭" << -1;
    QTest::newRow("m324pb CFD unprogrammed") << "ATmega324PB" << int(fgExt) << 0xFF << "CFD 未编程：时钟失效检测开启" << -1;
    QTest::newRow("m48 SELFPRGEN") << "ATmega48" << int(fgExt) << 0xFE << "SELFPRGEN 已编程：允许自编程（SPM 指令）"
                                   << -1;
    // CKOPT says what it does for the clock source of the low byte.
    QTest::newRow("m8 CKOPT with a crystal")
        << "ATmega8" << int(fgHigh) << 0xC9 << "CKOPT 已编程：晶体振荡器满幅振荡，频率范围宽" << 0xEF;
    QTest::newRow("m8 CKOPT with the internal RC")
        << "ATmega8" << int(fgHigh) << 0xC9 << "CKOPT 已编程：数据手册要求使用内部 RC 振荡器时保持 CKOPT 未编程" << -1;
}

void TestFuseMeaning::singleBits()
{
    QFETCH(QString, device);
    QFETCH(int, group);
    QFETCH(int, value);
    QFETCH(QString, expected);
    QFETCH(int, low);
    const TDeviceFacts& facts = Facts(device);
    TFuseBytes bytes = Bytes(facts, group, value);
    if (low >= 0)
        bytes[fgLow] = static_cast<std::uint8_t>(low);
    const QStringList settings = TFuseMeaning::Settings(facts, group, bytes);
    QVERIFY2(settings.contains(expected), qPrintable(settings.join(QLatin1Char('|'))));
}

void TestFuseMeaning::consoleLinesOfTheFactoryBytes()
{
    // The bytes an ATmega88 leaves the factory with, as avrdude reads them.
    const TDeviceFacts& facts = Facts(QStringLiteral("ATmega88"));
    const TFuseBytes bytes { 0x62, 0xDF, 0xF9, 0xFF };
    QCOMPARE(TFuseMeaning::Line(facts, fgLow, bytes),
        QStringLiteral("ATmega88 低字节 0x62：时钟源：内部校准 RC 振荡器 8.0 MHz；CKDIV8 已编程：系统时钟 8 分频；"
                       "启动时间 6 CK + 14 CK + 65 ms（适用于电源缓慢上升）；CKOUT 未编程：不输出系统时钟"));
    QCOMPARE(TFuseMeaning::Line(facts, fgHigh, bytes),
        QStringLiteral(
            "ATmega88 高字节 0xDF：掉电检测关闭；RSTDISBL 未编程：RESET 引脚用于复位；DWEN 未编程：debugWIRE 关闭；"
            "SPIEN 已编程：允许串行编程；WDTON 未编程：看门狗由程序控制；EESAVE 未编程：芯片擦除时清除 EEPROM"));
    QCOMPARE(TFuseMeaning::Line(facts, fgExt, bytes),
        QStringLiteral("ATmega88 扩展位 0xF9：引导区 1024 字（32 页），起始字地址 0xC00；"
                       "BOOTRST 未编程：复位后从地址 0x0000 开始执行"));
    QCOMPARE(TFuseMeaning::Line(facts, fgLock, bytes),
        QStringLiteral("ATmega88 加密位 0xFF：LB 模式 1：不加密；BLB0 模式 1：SPM 和 LPM 访问应用区不受限制；"
                       "BLB1 模式 1：SPM 和 LPM 访问引导区不受限制"));
    // The window's extended byte has the unused bits at 0: the same words.
    TFuseBytes window = bytes;
    window[fgExt] = 0x01;
    QCOMPARE(TFuseMeaning::Settings(facts, fgExt, window), TFuseMeaning::Settings(facts, fgExt, bytes));
    QCOMPARE(TFuseMeaning::ToolTip(facts, fgLow, bytes).section(QLatin1Char('\n'), 0, 0),
        QStringLiteral("ATmega88 低字节 0x62"));
}

void TestFuseMeaning::missingByteAndUnknownContext()
{
    const TDeviceFacts& m8 = Facts(QStringLiteral("ATmega8"));
    TFuseBytes bytes = m8.factoryBytes();
    bytes[fgExt] = 0xFF;
    QCOMPARE(TFuseMeaning::Settings(m8, fgExt, bytes), QStringList { QStringLiteral("ATmega8 没有这个字节") });
    // Nothing to say about a byte that is not given.
    QVERIFY(TFuseMeaning::Settings(m8, fgHigh, TFuseBytes {}).isEmpty());
    QVERIFY(TFuseMeaning::Line(m8, fgHigh, TFuseBytes {}).isEmpty());
    // CKOPT without the low byte: its effect depends on the clock source, which is not known.
    TFuseBytes highOnly;
    highOnly[fgHigh] = 0xC9;
    QVERIFY(TFuseMeaning::Settings(m8, fgHigh, highOnly)
                .contains(QStringLiteral("CKOPT 已编程：振荡器选项，作用取决于时钟源")));
}


void TestFuseMeaning::cpuClock_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("low");
    QTest::addColumn<double>("hz"); // -1: not known from the fuses
    QTest::newRow("m88 factory: 8 MHz / 8") << "ATmega88" << 0x62 << 1e6;
    QTest::newRow("m88 CKDIV8 off") << "ATmega88" << 0xE2 << 8e6;
    QTest::newRow("m88 128 kHz / 8") << "ATmega88" << 0x63 << 16e3;
    QTest::newRow("m88 crystal: from outside") << "ATmega88" << 0xFF << -1.0;
    QTest::newRow("m8 1 MHz, no CKDIV8") << "ATmega8" << 0xE1 << 1e6;
    QTest::newRow("t13a factory: 9.6 MHz / 8") << "ATtiny13A" << 0x6A << 1.2e6;
    QTest::newRow("t85 PLL") << "ATtiny85" << 0xE1 << 16e6;
    QTest::newRow("t88 not typed") << "ATtiny88" << 0x62 << -1.0;
}

void TestFuseMeaning::cpuClock()
{
    QFETCH(QString, device);
    QFETCH(int, low);
    QFETCH(double, hz);
    const TDeviceFacts& facts = Facts(device);
    const std::optional<double> clock = TFuseMeaning::CpuClockHz(facts, Bytes(facts, fgLow, low));
    QCOMPARE(clock.value_or(-1.0), hz);
}

// A UPDI or TPI chip's byte read back: each field with the chip's own caption of its value, for
// the factory byte and for every value each field can name.
// A UPDI or TPI chip's console line names the chip, as a classic chip's ("ATmega88 低字节 0x62：…") does.
void TestFuseMeaning::namedLineNamesTheChip_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("byte");
    QTest::addColumn<uint>("value");
    QTest::addColumn<QString>("line");
    QTest::newRow("UPDI") << "ATtiny1614" << "OSCCFG" << 0x7Du
                          << "ATtiny1614 OSCCFG = 0x7D：FREQSEL 16 MHz，OSCLOCK 振荡器校准未锁定";
    QTest::newRow("TPI") << "ATtiny10" << "CONFIG" << 0xFFu
                         << "ATtiny10 CONFIG = 0xFF：RSTDISBL RESET 引脚用于复位，WDTON 看门狗由程序控制，CKOUT 不输出系统时钟";
    // The AVR Dx and Ex lock key whole, locked or not.
    QTest::newRow("AVR DA key unlocked") << "AVR128DA28" << "LOCK" << 0x5CC5C55Cu << "AVR128DA28 LOCK = 0x5CC5C55C：未锁定";
    QTest::newRow("AVR DA key locked") << "AVR128DA28" << "LOCK" << 0xA33A3AA3u
                                       << "AVR128DA28 LOCK = 0xA33A3AA3：已锁定（读写都不允许）";
    QTest::newRow("AVR EA key of no name") << "AVR16EA28" << "LOCK" << 0x000000FFu
                                           << "AVR16EA28 LOCK = 0x000000FF：不是已知的密钥（0x000000FF）：芯片已锁定";
}

void TestFuseMeaning::namedLineNamesTheChip()
{
    QFETCH(QString, device);
    QFETCH(QString, byte);
    QFETCH(uint, value);
    QFETCH(QString, line);
    const TDeviceFacts* facts = DeviceFactsForDevice(device);
    QVERIFY(facts && facts->namedByte(byte));
    QCOMPARE(TFuseMeaning::NamedLine(facts->device, *facts->namedByte(byte), std::uint32_t(value)), line);
}

// The common words of the named values are said in the window's language, Microchip's value name beside;
// numbers and units stay as Microchip writes them.
void TestFuseMeaning::valueWords_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("byte");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("words");
    QTest::newRow("Disabled") << "ATtiny1614" << "BODCFG" << "ACTIVE" << "DIS" << "关闭（DIS）";
    QTest::newRow("Sampled") << "ATtiny1614" << "BODCFG" << "SLEEP" << "SAMPLED" << "采样模式（SAMPLED）";
    QTest::newRow("watchdog off") << "ATtiny1614" << "WDTCFG" << "PERIOD" << "OFF" << "关闭（OFF）";
    QTest::newRow("watchdog 8 cycles") << "ATtiny1614" << "WDTCFG" << "PERIOD" << "8CLK" << "8 个周期，8 ms（8CLK）";
    QTest::newRow("watchdog 1K cycles") << "ATtiny1614" << "WDTCFG" << "PERIOD" << "1KCLK" << "1K 个周期，1.0 s（1KCLK）";
    QTest::newRow("1kHz sampling") << "ATtiny1614" << "BODCFG" << "SAMPFREQ" << "1KHZ" << "采样频率 1kHz（1KHZ）";
    QTest::newRow("sample frequency is 32 Hz") << "AVR64EA48" << "BODCFG" << "SAMPFREQ" << "32HZ" << "采样频率 32 Hz（32HZ）";
    QTest::newRow("EEPROM preserved") << "AVR64EA48" << "SYSCFG0" << "EESAVE" << "ENABLE" << "芯片擦除时保留 EEPROM（ENABLE）";
    QTest::newRow("XMEGA watchdog at 3.3 V") << "ATxmega128A4U" << "FUSEBYTE1" << "WDP" << "1KCLK"
                                             << "1K 个周期，3.3 V 时 1 s（1KCLK）";
    QTest::newRow("XMEGA lock") << "ATxmega128A4U" << "LOCK" << "LB" << "WLOCK" << "禁止写（WLOCK）";
    QTest::newRow("XMEGA BOD continuous") << "ATxmega128A4U" << "FUSEBYTE5" << "BODACT" << "CONTINUOUS"
                                          << "掉电检测持续开启（CONTINUOUS）";
    QTest::newRow("XMEGA A BOD level from its name") << "ATxmega128A3" << "FUSEBYTE5" << "BODLVL" << "1V9" << "1.9 V";
    QTest::newRow("a frequency stays") << "ATtiny1614" << "OSCCFG" << "FREQSEL" << "20MHZ" << "20 MHz";
    QTest::newRow("a level stays") << "ATtiny1614" << "BODCFG" << "LVL" << "BODLEVEL7" << "4.2 V";
}

void TestFuseMeaning::valueWords()
{
    QFETCH(QString, device);
    QFETCH(QString, byte);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, words);
    const TDeviceFacts* facts = DeviceFactsForDevice(device);
    QVERIFY(facts);
    const TFuseField* found = facts->namedField(byte, field);
    QVERIFY(found && found->findValue(value));
    QCOMPARE(TFuseMeaning::ValueWords(*found->findValue(value)), words);
}

// A named single bit says what its state means, not on or off; a TPI bit is on when programmed (0).
void TestFuseMeaning::flagWords_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("byte");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("words"); // what the console line says of the bit
    QTest::newRow("EESAVE 1") << "ATtiny1614" << "SYSCFG0" << 0xF7 << "EESAVE 芯片擦除时保留 EEPROM";
    QTest::newRow("EESAVE 0") << "ATtiny1614" << "SYSCFG0" << 0xF6 << "EESAVE 芯片擦除时清除 EEPROM";
    QTest::newRow("AVR DA EESAVE") << "AVR128DA48" << "SYSCFG0" << 0xC9 << "EESAVE 芯片擦除时保留 EEPROM";
    QTest::newRow("OSCLOCK 1") << "ATtiny1614" << "OSCCFG" << 0xFE << "OSCLOCK 振荡器校准已锁定";
    QTest::newRow("TOUTDIS 0") << "ATtiny3216" << "SYSCFG0" << 0xE6
                               << "TOUTDIS 上电后 768 个 OSC32K 周期内阻止写 NVM（RESET 引脚为普通 I/O 或复位时）";
    QTest::newRow("TOUTDIS 1") << "ATtiny1626" << "SYSCFG0" << 0xF6 << "TOUTDIS 上电后不阻止写 NVM";
    QTest::newRow("TCD0CFG CMPAEN") << "ATtiny1614" << "TCD0CFG" << 0x10 << "CMPAEN 比较输出 A 开启";
    QTest::newRow("TCD0CFG CMPDEN off") << "ATtiny1614" << "TCD0CFG" << 0x10 << "CMPDEN 比较输出 D 关闭";
    QTest::newRow("TCD0CFG CMPB") << "ATtiny1614" << "TCD0CFG" << 0x02 << "CMPB 比较输出 B 默认值为 1";
    QTest::newRow("ATtiny10 RSTDISBL programmed")
        << "ATtiny10" << "CONFIG" << 0xFE << "RSTDISBL 外部复位关闭：RESET 引脚用作普通 I/O，要再编程须在 RESET 上加 12 V";
    QTest::newRow("ATtiny10 WDTON programmed") << "ATtiny10" << "CONFIG" << 0xFD << "WDTON 看门狗始终开启，程序不能关闭";
    QTest::newRow("ATtiny10 WDTON unprogrammed") << "ATtiny10" << "CONFIG" << 0xFF << "WDTON 看门狗由程序控制";
    QTest::newRow("XMEGA EESAVE programmed") << "ATxmega128A4U" << "FUSEBYTE5" << 0xF7 << "EESAVE 芯片擦除时保留 EEPROM";
    QTest::newRow("XMEGA EESAVE unprogrammed") << "ATxmega128A4U" << "FUSEBYTE5" << 0xFF << "EESAVE 芯片擦除时清除 EEPROM";
    QTest::newRow("XMEGA WDLOCK unprogrammed") << "ATxmega128A4U" << "FUSEBYTE4" << 0xFE << "WDLOCK 看门狗由程序设置";
    QTest::newRow("XMEGA RSTDISBL programmed")
        << "ATxmega128A4U" << "FUSEBYTE4" << 0xEE << "RSTDISBL 外部复位关闭：拉低 RESET 引脚不再复位芯片";
    QTest::newRow("ATtiny102 SELFPROGEN programmed")
        << "ATtiny102" << "CONFIG" << 0xF7 << "SELFPROGEN 允许自编程（SPM 指令）";
}

void TestFuseMeaning::flagWords()
{
    QFETCH(QString, device);
    QFETCH(QString, byte);
    QFETCH(int, value);
    QFETCH(QString, words);
    const TDeviceFacts* facts = DeviceFactsForDevice(device);
    QVERIFY(facts && facts->namedByte(byte));
    const QString line = TFuseMeaning::NamedLine(facts->device, *facts->namedByte(byte), std::uint8_t(value));
    QVERIFY2(line.contains(words), qPrintable(line));
}

// Every single bit of every UPDI, TPI and XMEGA chip has words for both its states.
void TestFuseMeaning::everyNamedFlagSaysWhatItMeans()
{
    int flags = 0;
    for (const TDevice& device : Devices()) {
        const TDeviceFacts* facts = DeviceFactsForDevice(QLatin1String(device.name));
        if (!facts || !facts->hasNamedFuses())
            continue;
        for (const TNamedFuseByte& byte : facts->namedFuses) {
            for (const TFuseField& field : byte.fields) {
                if (!field.values.empty() || field.mask == 0 || (field.mask & (field.mask - 1)) != 0)
                    continue;
                ++flags;
                const QString on = TFuseMeaning::FlagWords(field, true);
                const QString off = TFuseMeaning::FlagWords(field, false);
                const QString where = QStringLiteral("%1 %2.%3").arg(facts->device, byte.name, field.name);
                QVERIFY2(on != QStringLiteral("开") && off != QStringLiteral("关") && on != off, qPrintable(where));
            }
        }
    }
    QVERIFY(flags > 100);
}

void TestFuseMeaning::namedBytesInWords_data()
{
    QTest::addColumn<QString>("device");
    for (const char* device : { "ATtiny1614", "ATtiny3216", "ATtiny412", "ATtiny1626", "ATmega4809", "AVR128DA48",
             "AVR128DB48", "AVR64DD28", "AVR64EA48", "ATtiny10" })
        QTest::newRow(device) << QString::fromLatin1(device);
}

void TestFuseMeaning::namedBytesInWords()
{
    QFETCH(QString, device);
    const TDeviceFacts* facts = DeviceFactsForDevice(device);
    QVERIFY(facts && facts->hasNamedFuses());
    int lines = 0;
    for (const TNamedFuseByte& byte : facts->namedFuses) {
        if (byte.size != 1)
            continue; // the AVR Dx and Ex lock key
        QList<std::uint8_t> values { std::uint8_t(byte.factory) };
        for (const TFuseField& field : byte.fields) {
            for (const TFuseFieldValue& value : field.values)
                values << std::uint8_t(field.withValue(byte.factory, value.value));
        }
        for (const std::uint8_t value : values) {
            const QString line = TFuseMeaning::NamedLine(byte, value);
            ++lines;
            QVERIFY2(line.startsWith(byte.name + QStringLiteral(" = 0x")), qPrintable(line));
            for (const TFuseField& field : byte.fields) {
                const TFuseFieldValue* named = field.findValue(field.valueIn(value));
                if (field.values.empty() || !named)
                    continue;
                const QString words = field.name + QLatin1Char(' ') + TFuseMeaning::ValueWords(*named);
                QVERIFY2(line.contains(words), qPrintable(line + QStringLiteral(" lacks ") + words));
            }
        }
    }
    QVERIFY(lines >= 4); // a TPI chip has two bytes
    // Two by hand: the tinyAVR's 16 MHz oscillator, and a TPI chip's reset pin disabled.
    if (device == QLatin1String("ATtiny1614"))
        QCOMPARE(TFuseMeaning::NamedLine(*facts->namedByte("OSCCFG"), 0x7D),
            QStringLiteral("OSCCFG = 0x7D：FREQSEL 16 MHz，OSCLOCK 振荡器校准未锁定"));
    if (device == QLatin1String("ATtiny10"))
        QVERIFY(TFuseMeaning::NamedLine(*facts->namedByte("CONFIG"), 0xFE).contains(QStringLiteral("RSTDISBL 外部复位关闭")));
}

QTEST_GUILESS_MAIN(TestFuseMeaning)
#include "tst_fusemeaning.moc"
