// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Devices.h"
#include "fuses/DeviceFacts.h"

#include <QtTest>

// The built-in facts of the UPDI and TPI chips: fields and value names as avr-libc 2.2.1's headers
// give them (checked here for the chips the closing bars name), and the reader refusing a
// named-fuse file that does not hold together.
class TestNamedFuseFacts : public QObject {
    Q_OBJECT

private slots:
    void field_data();
    void field();
    void fieldsTheHeadersGetWrong_data();
    void fieldsTheHeadersGetWrong();
    void bytes_data();
    void bytes();
    void classicChipsHaveNone();
    void malformed_data();
    void malformed();
};

void TestNamedFuseFacts::field_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("byte");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("values"); // "value=NAME=caption", the header's order
    // iotn1614.h: RSTPINCFG_GPIO_gc = (0x00<<2) /* GPIO mode */, _UPDI_gc (0x01<<2), _RST_gc (0x02<<2).
    QTest::newRow("ATtiny1614 RSTPINCFG")
        << "ATtiny1614" << "SYSCFG0" << "RSTPINCFG" << 0x0C
        << QStringList { "0=GPIO=GPIO mode", "1=UPDI=UPDI mode", "2=RST=Reset mode" };
    QTest::newRow("ATtiny1614 FREQSEL")
        << "ATtiny1614" << "OSCCFG" << "FREQSEL" << 0x03 << QStringList { "1=16MHZ=16 MHz", "2=20MHZ=20 MHz" };
    QTest::newRow("ATtiny3216 BOD level") << "ATtiny3216" << "BODCFG" << "LVL" << 0xE0
                                          << QStringList { "0=BODLEVEL0=1.8 V", "2=BODLEVEL2=2.6 V", "7=BODLEVEL7=4.2 V" };
    QTest::newRow("ATtiny412 CRCSRC") << "ATtiny412" << "SYSCFG0" << "CRCSRC" << 0xC0
                                      << QStringList { "0=FLASH=The CRC is performed on the entire Flash (boot, "
                                                       "application code and application data section).",
                                             "1=BOOT=The CRC is performed on the boot section of Flash",
                                             "2=BOOTAPP=The CRC is performed on the boot and application code "
                                             "section of Flash",
                                             "3=NOCRC=Disable CRC." };
    // tinyAVR 2: a fourth RSTPINCFG value, worded by iotn1626.h as here.
    QTest::newRow("ATtiny1626 RSTPINCFG") << "ATtiny1626" << "SYSCFG0" << "RSTPINCFG" << 0x0C
                                          << QStringList { "0=GPIO=GPIO mode", "1=UPDI=UPDI mode", "2=RST=Reset mode",
                                                 "3=PDIRST=PDI on PDI pad, reset on alternative reset pad" };
    // megaAVR 0: UPDI has a pin of its own; RSTPINCFG is one bit.
    QTest::newRow("ATmega4809 RSTPINCFG") << "ATmega4809" << "SYSCFG0" << "RSTPINCFG" << 0x08
                                          << QStringList { "0=GPIO=GPIO mode", "1=RST=Reset mode" };
    QTest::newRow("AVR128DA48 CLKSEL")
        << "AVR128DA48" << "OSCCFG" << "CLKSEL" << 0x07
        << QStringList { "0=OSCHF=1-32MHz internal oscillator", "1=OSC32K=32.768kHz internal oscillator" };
    QTest::newRow("AVR128DB48 BOD level") << "AVR128DB48" << "BODCFG" << "LVL" << 0xE0
                                          << QStringList { "0=BODLEVEL0=1.9V", "1=BODLEVEL1=2.45V",
                                                 "2=BODLEVEL2=2.7V", "3=BODLEVEL3=2.85V" };
    QTest::newRow("AVR64DD28 UPDIPINCFG") << "AVR64DD28" << "SYSCFG0" << "UPDIPINCFG" << 0x10
                                          << QStringList { "0=GPIO=GPIO Mode", "1=UPDI=UPDI Mode" };
    QTest::newRow("AVR64EA48 UPDIPINCFG") << "AVR64EA48" << "SYSCFG0" << "UPDIPINCFG" << 0x10
                                          << QStringList { "0=GPIO=PF7 Configured as GPIO pin",
                                                 "1=UPDI=PF7 Configured as UPDI pin" };
    // XMEGA: iox128a3u.h's BOD_enum, written for BODPD at bit 0, gives BODPD its values; BODACT has an enum of
    // its own at bit 4. Both hold the same numbers, each relative to its field.
    QTest::newRow("ATxmega128A3U BODPD") << "ATxmega128A3U" << "FUSEBYTE2" << "BODPD" << 0x03
                                         << QStringList { "1=SAMPLED=BOD enabled in sampled mode",
                                                "2=CONTINUOUS=BOD enabled continuously", "3=DISABLED=BOD Disabled" };
    QTest::newRow("ATxmega128A3U BODACT") << "ATxmega128A3U" << "FUSEBYTE5" << "BODACT" << 0x30
                                          << QStringList { "1=SAMPLED=BOD enabled in sampled mode",
                                                 "2=CONTINUOUS=BOD enabled continuously", "3=DISABLED=BOD Disabled" };
    // The older iox128a3.h has one BOD_enum at bit 0 for BODPD and BODACT (bits 5..4), and one WD_enum at bit 4
    // for WDWP and WDP (bits 3..0).
    QTest::newRow("ATxmega128A3 BODACT from the BOD enum")
        << "ATxmega128A3" << "FUSEBYTE5" << "BODACT" << 0x30
        << QStringList { "1=INSAMPLEDMODE=BOD enabled in sampled mode", "2=CONTINOUSLY=BOD enabled continuously",
               "3=DISABLED=BOD Disabled" };
    QTest::newRow("ATxmega128A3 WDP from the WD enum")
        << "ATxmega128A3" << "FUSEBYTE1" << "WDP" << 0x0F
        << QStringList { "0=8CLK=8 cycles (8ms @ 3.3V)", "1=16CLK=16 cycles (16ms @ 3.3V)",
               "2=32CLK=32 cycles (32ms @ 3.3V)", "3=64CLK=64 cycles (64ms @ 3.3V)",
               "4=128CLK=128 cycles (0.125s @ 3.3V)", "5=256CLK=256 cycles (0.25s @ 3.3V)",
               "6=512CLK=512 cycles (0.5s @ 3.3V)", "7=1KCLK=1K cycles (1s @ 3.3V)", "8=2KCLK=2K cycles (2s @ 3.3V)",
               "9=4KCLK=4K cycles (4s @ 3.3V)", "10=8KCLK=8K cycles (8s @ 3.3V)" };
    QTest::newRow("ATxmega32E5 lock bits") << "ATxmega32E5" << "LOCK" << "LB" << 0x03
                                           << QStringList { "0=RWLOCK=Read and write not allowed",
                                                  "2=WLOCK=Write not allowed", "3=NOLOCK=No locks" };
    QTest::newRow("ATxmega32E5 boot section lock")
        << "ATxmega32E5" << "LOCK" << "BLBB" << 0xC0
        << QStringList { "0=RWLOCK=Read and write not allowed", "1=RLOCK=Read not allowed", "2=WLOCK=Write not allowed",
               "3=NOLOCK=No locks" };
    // XMEGA A manual 8077I Table 9-2: the older headers' names are right and their captions wrong; 000 is 3.4 V.
    QTest::newRow("ATxmega128A3 BOD level")
        << "ATxmega128A3" << "FUSEBYTE5" << "BODLVL" << 0x07
        << QStringList { "0=3V4=3.4 V", "1=3V2=3.2 V", "2=2V9=2.9 V", "3=2V6=2.6 V", "4=2V4=2.4 V", "5=2V1=2.1 V",
               "6=1V9=1.9 V", "7=1V6=1.6 V" };
    // The lock key of the AVR Dx and Ex: four bytes.
    QTest::newRow("AVR64EA48 lock key") << "AVR64EA48" << "LOCK" << "KEY" << int(0xFFFFFFFF)
                                        << QStringList { QStringLiteral("%1=NOLOCK=No locks").arg(0x5CC5C55Cu),
                                               QStringLiteral("%1=RWLOCK=Read and write lock").arg(0xA33A3AA3u) };
    QTest::newRow("ATtiny1614 lock") << "ATtiny1614" << "LOCK" << "LB" << 0xFF
                                     << QStringList { "58=RWLOCK=Read and write lock", "197=NOLOCK=No locks" };
    QTest::newRow("ATtiny10 lock") << "ATtiny10" << "LOCK" << "LB" << 0x03
                                   << QStringList { "0=PROG_VER_DISABLED=Further programming and verification disabled",
                                          "2=PROG_DISABLED=Further programming disabled",
                                          "3=NO_LOCK=No memory lock features enabled" };
}

void TestNamedFuseFacts::field()
{
    QFETCH(QString, device);
    QFETCH(QString, byte);
    QFETCH(QString, field);
    QFETCH(int, mask);
    QFETCH(QStringList, values);

    const TDeviceFacts* facts = DeviceFactsForDevice(device);
    QVERIFY(facts);
    const TFuseField* found = facts->namedField(byte, field);
    QVERIFY(found);
    QCOMPARE(found->mask, std::uint32_t(mask));
    QStringList read;
    for (const TFuseFieldValue& value : found->values)
        read << QStringLiteral("%1=%2=%3").arg(value.value).arg(value.name, value.caption);
    QCOMPARE(read, values);
    const QStringList first = values.first().split(QLatin1Char('='));
    QCOMPARE(found->findValue(first[1]), found->findValue(first[0].toUInt()));
    QVERIFY(!found->findValue(QStringLiteral("NO_SUCH_VALUE")));
}

// Where avr-libc's headers leave a field out, leave it without a caption or name it otherwise than
// Microchip does, the facts take the data sheet's or the device file's.
void TestNamedFuseFacts::fieldsTheHeadersGetWrong_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("byte");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("absent"); // a field name the byte must not have
    // ATtiny3216/3217 data sheet §6.10.4.5: bit 4 of SYSCFG0 is TOUTDIS; iotn3216.h lacks it.
    QTest::newRow("ATtiny3216 TOUTDIS") << "ATtiny3216" << "SYSCFG0" << "TOUTDIS" << 0x10 << "Time-Out Disable" << "";
    QTest::newRow("ATtiny3217 TOUTDIS") << "ATtiny3217" << "SYSCFG0" << "TOUTDIS" << 0x10 << "Time-Out Disable" << "";
    // ATtiny102.atdf, ATtiny104.atdf: FUSE.BYTE0 SELFPROGEN "Self programming enable".
    QTest::newRow("ATtiny102 SELFPROGEN")
        << "ATtiny102" << "CONFIG" << "SELFPROGEN" << 0x08 << "Self programming enable" << "";
    QTest::newRow("ATtiny104 SELFPROGEN")
        << "ATtiny104" << "CONFIG" << "SELFPROGEN" << 0x08 << "Self programming enable" << "";
    // The AVR EA's OSCCFG bit 3 is FREQSEL in Microchip's data sheets; the headers say OSCHFFRQ.
    QTest::newRow("AVR64EA48 FREQSEL") << "AVR64EA48" << "OSCCFG" << "FREQSEL" << 0x08
                                       << "High-frequency Oscillator Frequency" << "OSCHFFRQ";
    QTest::newRow("AVR8EA28 FREQSEL") << "AVR8EA28" << "OSCCFG" << "FREQSEL" << 0x08
                                      << "High-frequency Oscillator Frequency" << "OSCHFFRQ";
    // XMEGA A (older headers): RSTDISBL inside avrdude 8.2's bitmask, named as in the AU headers; DVSDON outside it.
    QTest::newRow("ATxmega128A3 RSTDISBL")
        << "ATxmega128A3" << "FUSEBYTE4" << "RSTDISBL" << 0x10 << "External Reset Disable" << "";
    QTest::newRow("ATxmega128A3 no DVSDON")
        << "ATxmega128A3" << "FUSEBYTE2" << "BOOTRST" << 0x40 << "Boot Loader Section Reset Vector" << "DVSDON";
    // iox128a1.h puts BODACT at bits 3..2 of FUSEBYTE2, outside avrdude 8.2's bitmask 0x43; it is FUSEBYTE5's.
    QTest::newRow("ATxmega128A1 BODACT in FUSEBYTE5")
        << "ATxmega128A1" << "FUSEBYTE5" << "BODACT" << 0x30 << "BOD Operation in Active Mode" << "";
    QTest::newRow("ATxmega128A1 no BODACT in FUSEBYTE2")
        << "ATxmega128A1" << "FUSEBYTE2" << "BODPD" << 0x03 << "BOD Operation in Power-Down Mode" << "BODACT";
    // XMEGA D (older headers): TOSCSEL and RSTDISBL as in iox32d3.h.
    QTest::newRow("ATxmega64D3 TOSCSEL")
        << "ATxmega64D3" << "FUSEBYTE2" << "TOSCSEL" << 0x20 << "32.768kHz Timer Oscillator Pin Selection" << "DVSDON";
    QTest::newRow("ATxmega64D3 RSTDISBL")
        << "ATxmega64D3" << "FUSEBYTE4" << "RSTDISBL" << 0x10 << "External Reset Disable" << "";
}

void TestNamedFuseFacts::fieldsTheHeadersGetWrong()
{
    QFETCH(QString, device);
    QFETCH(QString, byte);
    QFETCH(QString, field);
    QFETCH(int, mask);
    QFETCH(QString, caption);
    QFETCH(QString, absent);

    const TDeviceFacts* facts = DeviceFactsForDevice(device);
    QVERIFY(facts);
    const TFuseField* found = facts->namedField(byte, field);
    QVERIFY(found);
    QCOMPARE(found->mask, std::uint32_t(mask));
    QCOMPARE(found->caption, caption);
    if (!absent.isEmpty())
        QVERIFY(!facts->namedField(byte, absent));
}

void TestNamedFuseFacts::bytes_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("bytes"); // "NAME@offset=memory:factory", fuse bytes in order, the lock last
    QTest::newRow("ATtiny1614") << "ATtiny1614"
                                << QStringList { "WDTCFG@0=wdtcfg:0", "BODCFG@1=bodcfg:0", "OSCCFG@2=osccfg:7e",
                                       "TCD0CFG@4=tcd0cfg:0", "SYSCFG0@5=syscfg0:f6", "SYSCFG1@6=syscfg1:ff",
                                       "APPEND@7=append:0", "BOOTEND@8=bootend:0", "LOCK@0=lock:c5" };
    QTest::newRow("AVR64DD28") << "AVR64DD28"
                               << QStringList { "WDTCFG@0=wdtcfg:0", "BODCFG@1=bodcfg:0", "OSCCFG@2=osccfg:0",
                                      "SYSCFG0@5=syscfg0:d0", "SYSCFG1@6=syscfg1:8", "CODESIZE@7=codesize:0",
                                      "BOOTSIZE@8=bootsize:0", "LOCK@0=lock:5cc5c55c" };
    // No header: the AVR16EA28's bytes (its sources say so).
    QTest::newRow("AVR8EA28") << "AVR8EA28"
                              << QStringList { "WDTCFG@0=wdtcfg:0", "BODCFG@1=bodcfg:0", "OSCCFG@2=osccfg:0",
                                     "SYSCFG0@5=syscfg0:d0", "SYSCFG1@6=syscfg1:7", "CODESIZE@7=codesize:0",
                                     "BOOTSIZE@8=bootsize:0", "LOCK@0=lock:5cc5c55c" };
    QTest::newRow("ATtiny10") << "ATtiny10" << QStringList { "CONFIG@0=fuse:ff", "LOCK@0=lockbits:ff" };
    // XMEGA: avrdude 8.2's initval per byte; no FUSEBYTE3; the A chips' JTAGEN programmed at the factory.
    QTest::newRow("ATxmega128A3") << "ATxmega128A3"
                                  << QStringList { "FUSEBYTE0@0=fuse0:ff", "FUSEBYTE1@1=fuse1:0", "FUSEBYTE2@2=fuse2:ff",
                                         "FUSEBYTE4@4=fuse4:fe", "FUSEBYTE5@5=fuse5:ff", "LOCK@0=lock:ff" };
    // No FUSEBYTE0 (no JTAG), and no FUSEBYTE6 on the E5: avrdude 7.1 has no fuse6.
    QTest::newRow("ATxmega32E5") << "ATxmega32E5"
                                 << QStringList { "FUSEBYTE1@1=fuse1:0", "FUSEBYTE2@2=fuse2:ff", "FUSEBYTE4@4=fuse4:ff",
                                        "FUSEBYTE5@5=fuse5:ff", "LOCK@0=lock:ff" };
    // No header: the ATxmega32E5's bytes (its sources say so).
    QTest::newRow("ATxmega16E5") << "ATxmega16E5"
                                 << QStringList { "FUSEBYTE1@1=fuse1:0", "FUSEBYTE2@2=fuse2:ff", "FUSEBYTE4@4=fuse4:ff",
                                        "FUSEBYTE5@5=fuse5:ff", "LOCK@0=lock:ff" };
}

void TestNamedFuseFacts::bytes()
{
    QFETCH(QString, device);
    QFETCH(QStringList, bytes);
    const TDeviceFacts* facts = DeviceFactsForDevice(device);
    QVERIFY(facts);
    QStringList read;
    for (const TNamedFuseByte& byte : facts->namedFuses) {
        read << QStringLiteral("%1@%2=%3:%4").arg(byte.name).arg(byte.offset).arg(byte.memory).arg(byte.factory, 0, 16);
        QCOMPARE(facts->namedByte(byte.name), &byte);
    }
    QCOMPARE(read, bytes);
}

void TestNamedFuseFacts::classicChipsHaveNone()
{
    const TDeviceFacts* facts = DeviceFactsForDevice(QStringLiteral("ATmega328P"));
    QVERIFY(facts);
    QVERIFY(!facts->hasNamedFuses());
    QVERIFY(!facts->namedByte(QStringLiteral("LOCK")));
    QCOMPARE(facts->chipInterface, TChipInterface::Isp);
    QCOMPARE(facts->family, QStringLiteral("megaAVR"));
    QVERIFY(facts->hasByte[fgLow]);

    // TPI configuration bits are programmed at 0, like a classic fuse.
    const TDeviceFacts* tiny10 = DeviceFactsForDevice(QStringLiteral("ATtiny10"));
    QVERIFY(tiny10);
    QCOMPARE(tiny10->chipInterface, TChipInterface::Tpi);
    const TFuseField* rstdisbl = tiny10->namedField(QStringLiteral("CONFIG"), QStringLiteral("RSTDISBL"));
    QVERIFY(rstdisbl);
    QVERIFY(rstdisbl->activeLow);
    QCOMPARE(rstdisbl->mask, 0x01u);
    QCOMPARE(rstdisbl->withValue(0xFF, 0), 0xFEu);
}

// A small file of one chip that holds together; each row breaks it in one way.
static QByteArray Named(const QByteArray& byte, const QByteArray& lock = QByteArray())
{
    return R"({"device": "ATtiny1614", "avrdude": "t1614", "family": "tinyAVR 1", "interface": "UPDI",
        "signature": "0x1E9422", "flash": 16384, "eeprom": 256, "userRow": 32, "namedFuses": [)"
        + byte + ", "
        + (lock.isEmpty() ? QByteArray(R"({"name": "LOCK", "memory": "lock", "offset": 0, "size": 1, "factory": "0xC5",
              "fields": [{"name": "LB", "mask": "0xFF", "shift": 0, "values": [{"value": 197, "name": "NOLOCK"}]}]})")
                          : lock)
        + "]}";
}

static QByteArray Osccfg(const QByteArray& fields, const QByteArray& factory = "0x7E")
{
    return R"({"name": "OSCCFG", "memory": "osccfg", "offset": 2, "address": "0x1282", "size": 1, "factory": ")"
        + factory + R"(", "fields": [)" + fields + "]}";
}

static const QByteArray Freqsel = R"({"name": "FREQSEL", "mask": "0x03", "shift": 0,
    "values": [{"value": 1, "name": "16MHZ", "caption": "16 MHz"}, {"value": 2, "name": "20MHZ", "caption": "20 MHz"}]})";

void TestNamedFuseFacts::malformed_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("read");
    QTest::newRow("sound") << Named(Osccfg(Freqsel + R"(, {"name": "OSCLOCK", "mask": "0x80", "shift": 7})")) << true;
    QTest::newRow("no interface") << QByteArray(Named(Osccfg(Freqsel))).replace(R"("interface": "UPDI",)", "")
                                  << false;
    QTest::newRow("no lock") << Named(Osccfg(Freqsel), Osccfg(R"({"name": "X", "mask": "0x01", "shift": 0})"))
                             << false;
    QTest::newRow("byte named twice") << Named(Osccfg(Freqsel), Osccfg(Freqsel)) << false;
    QTest::newRow("field outside its byte")
        << Named(Osccfg(R"({"name": "WIDE", "mask": "0x180", "shift": 7})")) << false;
    QTest::newRow("mask not at its shift") << Named(Osccfg(R"({"name": "F", "mask": "0x0C", "shift": 1})")) << false;
    QTest::newRow("mask with a hole") << Named(Osccfg(R"({"name": "F", "mask": "0x05", "shift": 0})")) << false;
    QTest::newRow("two fields on one bit")
        << Named(Osccfg(Freqsel + R"(, {"name": "OTHER", "mask": "0x02", "shift": 1})")) << false;
    QTest::newRow("value wider than its field")
        << Named(Osccfg(R"({"name": "F", "mask": "0x03", "shift": 0, "values": [{"value": 4, "name": "X"}]})"))
        << false;
    QTest::newRow("value named twice")
        << Named(Osccfg(R"({"name": "F", "mask": "0x03", "shift": 0,
               "values": [{"value": 1, "name": "X"}, {"value": 2, "name": "X"}]})"))
        << false;
    QTest::newRow("factory wider than its byte") << Named(Osccfg(Freqsel, "0x17E")) << false;
    QTest::newRow("factory not in hex") << Named(Osccfg(Freqsel, "126")) << false;
    QTest::newRow("mask not in hex") << Named(Osccfg(R"({"name": "F", "mask": 3, "shift": 0})")) << false;
    QTest::newRow("no memory") << QByteArray(Named(Osccfg(Freqsel))).replace(R"("memory": "osccfg", )", "")
                               << false;
    QTest::newRow("lock key of five bytes")
        << Named(Osccfg(Freqsel), R"({"name": "LOCK", "memory": "lock", "offset": 0, "size": 5, "factory": "0xC5"})")
        << false;
}

void TestNamedFuseFacts::malformed()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, read);
    QVERIFY2(QJsonDocument::fromJson(json).isObject(), "the fixture itself is no JSON");
    const std::optional<TDeviceFacts> facts = ReadDeviceFacts(json);
    QCOMPARE(bool(facts), read);
    if (read) {
        QCOMPARE(facts->namedFuses.size(), std::size_t(2));
        QCOMPARE(facts->namedField(QStringLiteral("OSCCFG"), QStringLiteral("FREQSEL"))->valueIn(0x7E), 2u);
        QCOMPARE(facts->namedByte(QStringLiteral("LOCK"))->factory, 0xC5u);
    }
}

QTEST_GUILESS_MAIN(TestNamedFuseFacts)
#include "tst_namedfusefacts.moc"
