// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/CommandLine.h"

#include "operations/AvrdudeVersion.h"

#include "base/Devices.h"
#include "operations/SetupModel.h"

#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(TCommandOptions)

namespace {

const QString appDir = QStringLiteral("/opt/qelta app/");
const QString avrdude = QStringLiteral("/opt/qelta app/bin/avrdude");

/** The window at its start values, with an application folder holding a blank. */
TCommandOptions StartOptions()
{
    TCommandOptions options;
    options.appDir = appDir;
    options.portText = QStringLiteral("LPT1");
    options.flashText = QStringLiteral("/home/user/fw.hex");
    options.fuseBytes = { { 0xE1, 0xD9, 0xFF, 0x3F } };
    return options;
}

TCommandOptions With(const std::function<void(TCommandOptions&)>& change)
{
    TCommandOptions options = StartOptions();
    change(options);
    return options;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void buildsLine_data();
    void buildsLine();
    void workedExampleOnWindows();
    void deviceCodes_data();
    void deviceCodes();
    void portArguments_data();
    void portArguments();
    void adapterPorts_data();
    void adapterPorts();
    void usbSerialNumbers_data();
    void usbSerialNumbers();
    void avrdudeFromTheSettings();
    void detectionPart_data();
    void detectionPart();
    void memoryFilesLine();
    void eraseByAvrdudeVersion_data();
    void eraseByAvrdudeVersion();
};

void TestCommandLine::buildsLine_data()
{
    QTest::addColumn<TCommandOptions>("options");
    QTest::addColumn<TOperationKind>("kind");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QStringList>("arguments");

    const QStringList head { "-p", "m8", "-c", "pony-stk200", "-P", "/dev/parport0" };
    const QString headText = avrdude + " -p m8 -c pony-stk200 -P /dev/parport0";

    QTest::newRow("worked example") << With([](TCommandOptions& o) {
        o.portText = "LPT2";
        o.reset = true;
        o.groupPresent = { { true, true, false, true } };
    }) << TOperationKind::opFuseWrite
                                    << avrdude
            + " -p m8 -c pony-stk200 -P /dev/parport1 -u -U lfuse:w:0xE1:m -U hfuse:w:0xD9:m -U lock:w:0x3F:m -E reset"
                                    << QStringList { "-p", "m8", "-c", "pony-stk200", "-P", "/dev/parport1", "-u", "-U",
                                           "lfuse:w:0xE1:m", "-U", "hfuse:w:0xD9:m", "-U", "lock:w:0x3F:m", "-E",
                                           "reset" };

    QTest::newRow("program, everything") << With([](TCommandOptions& o) { o.eepromText = "/home/user/ee.hex"; })
                                         << TOperationKind::opProgram
                                         << headText
            + " -U flash:w:\"/home/user/fw.hex\":a -U eeprom:w:\"/home/user/ee.hex\":a -U lfuse:w:0xE1:m"
              " -U hfuse:w:0xD9:m -U efuse:w:0xFF:m -U lock:w:0x3F:m"
                                         << head
            + QStringList { "-U", "flash:w:/home/user/fw.hex:a", "-U", "eeprom:w:/home/user/ee.hex:a", "-U",
                  "lfuse:w:0xE1:m", "-U", "hfuse:w:0xD9:m", "-U", "efuse:w:0xFF:m", "-U", "lock:w:0x3F:m" };

    QTest::newRow("program, flash off and empty eeprom")
        << With([](TCommandOptions& o) { o.flash = false; }) << TOperationKind::opProgram
        << headText + " -U lfuse:w:0xE1:m -U hfuse:w:0xD9:m -U efuse:w:0xFF:m -U lock:w:0x3F:m"
        << head
            + QStringList { "-U", "lfuse:w:0xE1:m", "-U", "hfuse:w:0xD9:m", "-U", "efuse:w:0xFF:m", "-U",
                  "lock:w:0x3F:m" };

    QTest::newRow("program, all four groups off, general options flipped") << With([](TCommandOptions& o) {
        o.flash = o.eeprom = o.fuse = o.lock = false;
        o.eepromText = "/home/user/ee.hex";
        o.verify = o.erase = o.progress = false;
        o.delay = true;
    }) << TOperationKind::opProgram << headText + " -V -D -q -v" << head + QStringList { "-V", "-D", "-q", "-v" };

    QTest::newRow("program, eeprom box off ignores its text")
        << With([](TCommandOptions& o) {
               o.eeprom = false;
               o.fuse = o.lock = false;
               o.eepromText = "/home/user/ee.hex";
           })
        << TOperationKind::opProgram << headText + " -U flash:w:\"/home/user/fw.hex\":a"
        << head + QStringList { "-U", "flash:w:/home/user/fw.hex:a" };

    // A production lane: its own adapter id and port, the signature read first.
    QTest::newRow("lane, stk500 over the network, signature first") << With([](TCommandOptions& o) {
        o.programmer = "stk500v1";
        o.portArgument = "net:127.0.0.1:5001";
        o.signatureFile = "/tmp/lane1/signature.hex";
        o.fuse = o.lock = false;
    }) << TOperationKind::opProgram
        << avrdude
            + " -p m8 -c stk500v1 -P net:127.0.0.1:5001 -b 19200 -U signature:r:\"/tmp/lane1/signature.hex\":h"
              " -U flash:w:\"/home/user/fw.hex\":a"
        << QStringList { "-p", "m8", "-c", "stk500v1", "-P", "net:127.0.0.1:5001", "-b", "19200", "-U",
               "signature:r:/tmp/lane1/signature.hex:h", "-U", "flash:w:/home/user/fw.hex:a" };
    QTest::newRow("lane, USBasp by serial number keeps its case") << With([](TCommandOptions& o) {
        o.programmer = "usbasp";
        o.portArgument = "usb:QeLtA01";
    }) << TOperationKind::opErase << avrdude + " -p m8 -c usbasp -P usb:QeLtA01 -e"
        << QStringList { "-p", "m8", "-c", "usbasp", "-P", "usb:QeLtA01", "-e" };

    const auto blankEeprom = [](TCommandOptions& o) {
        o.eepromText = " \t ";
        o.fuse = o.lock = false;
    };
    QTest::newRow("program, blank eeprom counts as empty")
        << With(blankEeprom) << TOperationKind::opProgram << headText + " -U flash:w:\"/home/user/fw.hex\":a"
        << head + QStringList { "-U", "flash:w:/home/user/fw.hex:a" };
    QTest::newRow("read, blank eeprom counts as empty")
        << With(blankEeprom) << TOperationKind::opRead << headText + " -U flash:r:\"/opt/qelta app/bin/flash.hex\":i"
        << head + QStringList { "-U", "flash:r:/opt/qelta app/bin/flash.hex:i" };
    QTest::newRow("verify, blank eeprom counts as empty")
        << With(blankEeprom) << TOperationKind::opVerify << headText + " -U flash:v:\"/opt/qelta app/bin/flash.hex\":i"
        << head + QStringList { "-U", "flash:v:/opt/qelta app/bin/flash.hex:i" };

    QTest::newRow("program, eeprom with surrounding blanks passed untrimmed")
        << With([](TCommandOptions& o) {
               o.flash = o.fuse = o.lock = false;
               o.eepromText = "  ee file.hex ";
           })
        << TOperationKind::opProgram << headText + " -U eeprom:w:\"  ee file.hex \":a"
        << head + QStringList { "-U", "eeprom:w:  ee file.hex :a" };

    QTest::newRow("program, hostile file names stay one argument")
        << With([](TCommandOptions& o) {
               o.fuse = o.lock = false;
               o.flashText = "-x \"y\".hex";
               o.eepromText = "C:/a b/x:1.hex -U flash:w:evil.hex";
           })
        << TOperationKind::opProgram
        << headText + " -U flash:w:\"-x \"y\".hex\":a -U eeprom:w:\"C:/a b/x:1.hex -U flash:w:evil.hex\":a"
        << head + QStringList { "-U", "flash:w:-x \"y\".hex:a", "-U", "eeprom:w:C:/a b/x:1.hex -U flash:w:evil.hex:a" };

    QTest::newRow("read, everything") << With([](TCommandOptions& o) { o.eepromText = "ee.hex"; }) << TOperationKind::opRead
                                      << headText
            + " -U flash:r:\"/opt/qelta app/bin/flash.hex\":i -U eeprom:r:\"/opt/qelta app/bin/eeprom.hex\":i"
              " -U lfuse:r:\"/opt/qelta app/bin/lowbyte.hex\":d -U hfuse:r:\"/opt/qelta app/bin/highbyte.hex\":d"
              " -U efuse:r:\"/opt/qelta app/bin/extbyte.hex\":d -U lock:r:\"/opt/qelta app/bin/lockbyte.hex\":d"
                                      << head
            + QStringList { "-U", "flash:r:/opt/qelta app/bin/flash.hex:i", "-U",
                  "eeprom:r:/opt/qelta app/bin/eeprom.hex:i", "-U", "lfuse:r:/opt/qelta app/bin/lowbyte.hex:d", "-U",
                  "hfuse:r:/opt/qelta app/bin/highbyte.hex:d", "-U", "efuse:r:/opt/qelta app/bin/extbyte.hex:d", "-U",
                  "lock:r:/opt/qelta app/bin/lockbyte.hex:d" };

    QTest::newRow("read, only the lock box")
        << With([](TCommandOptions& o) { o.flash = o.fuse = false; }) << TOperationKind::opRead
        << headText + " -U lock:r:\"/opt/qelta app/bin/lockbyte.hex\":d"
        << head + QStringList { "-U", "lock:r:/opt/qelta app/bin/lockbyte.hex:d" };

    QTest::newRow("erase") << StartOptions() << TOperationKind::opErase << headText + " -e" << head + QStringList { "-e" };

    QTest::newRow("verify compares with the saved images, not the user's files")
        << With([](TCommandOptions& o) { o.eepromText = "/home/user/ee.hex"; }) << TOperationKind::opVerify
        << headText + " -U flash:v:\"/opt/qelta app/bin/flash.hex\":i -U eeprom:v:\"/opt/qelta app/bin/eeprom.hex\":i"
        << head
            + QStringList { "-U", "flash:v:/opt/qelta app/bin/flash.hex:i", "-U",
                  "eeprom:v:/opt/qelta app/bin/eeprom.hex:i" };

    QTest::newRow("fuse read ignores the fuse and lock boxes")
        << With([](TCommandOptions& o) { o.fuse = o.lock = false; }) << TOperationKind::opFuseRead
        << headText
            + " -U lfuse:r:\"/opt/qelta app/bin/lowbyte.hex\":d -U hfuse:r:\"/opt/qelta app/bin/highbyte.hex\":d"
              " -U efuse:r:\"/opt/qelta app/bin/extbyte.hex\":d -U lock:r:\"/opt/qelta app/bin/lockbyte.hex\":d"
        << head
            + QStringList { "-U", "lfuse:r:/opt/qelta app/bin/lowbyte.hex:d", "-U",
                  "hfuse:r:/opt/qelta app/bin/highbyte.hex:d", "-U", "efuse:r:/opt/qelta app/bin/extbyte.hex:d", "-U",
                  "lock:r:/opt/qelta app/bin/lockbyte.hex:d" };

    QTest::newRow("fuse write ignores the fuse and lock boxes")
        << With([](TCommandOptions& o) { o.fuse = o.lock = false; }) << TOperationKind::opFuseWrite
        << headText + " -u -U lfuse:w:0xE1:m -U hfuse:w:0xD9:m -U efuse:w:0xFF:m -U lock:w:0x3F:m"
        << head
            + QStringList { "-u", "-U", "lfuse:w:0xE1:m", "-U", "hfuse:w:0xD9:m", "-U", "efuse:w:0xFF:m", "-U",
                  "lock:w:0x3F:m" };

    QTest::newRow("fuse write without -u for a newer avrdude") << With([](TCommandOptions& o) {
        o.passSafemodeOff = false;
        o.groupPresent = { { true, false, false, false } };
        o.fuseBytes = { { 0x05, 0xD9, 0xFF, 0x3F } };
    }) << TOperationKind::opFuseWrite << headText + " -U lfuse:w:0x05:m" << head + QStringList { "-U", "lfuse:w:0x05:m" };

    const auto extAndLockAbsent = [](TCommandOptions& o) {
        o.flash = false;
        o.groupPresent = { { true, false, true, false } };
    };
    QTest::newRow("absent groups: program")
        << With(extAndLockAbsent) << TOperationKind::opProgram << headText + " -U lfuse:w:0xE1:m -U efuse:w:0xFF:m"
        << head + QStringList { "-U", "lfuse:w:0xE1:m", "-U", "efuse:w:0xFF:m" };
    QTest::newRow("absent groups: read") << With(extAndLockAbsent) << TOperationKind::opRead
                                         << headText
            + " -U lfuse:r:\"/opt/qelta app/bin/lowbyte.hex\":d -U efuse:r:\"/opt/qelta app/bin/extbyte.hex\":d"
                                         << head
            + QStringList { "-U", "lfuse:r:/opt/qelta app/bin/lowbyte.hex:d", "-U",
                  "efuse:r:/opt/qelta app/bin/extbyte.hex:d" };
    QTest::newRow("absent groups: fuse read")
        << With(extAndLockAbsent) << TOperationKind::opFuseRead
        << headText + " -U lfuse:r:\"/opt/qelta app/bin/lowbyte.hex\":d -U efuse:r:\"/opt/qelta app/bin/extbyte.hex\":d"
        << head
            + QStringList { "-U", "lfuse:r:/opt/qelta app/bin/lowbyte.hex:d", "-U",
                  "efuse:r:/opt/qelta app/bin/extbyte.hex:d" };
    QTest::newRow("absent groups: fuse write")
        << With(extAndLockAbsent) << TOperationKind::opFuseWrite << headText + " -u -U lfuse:w:0xE1:m -U efuse:w:0xFF:m"
        << head + QStringList { "-u", "-U", "lfuse:w:0xE1:m", "-U", "efuse:w:0xFF:m" };

    const auto noGroups = [](TCommandOptions& o) { o.groupPresent = { { false, false, false, false } }; };
    QTest::newRow("fuse write with no group still passes -u")
        << With(noGroups) << TOperationKind::opFuseWrite << headText + " -u" << head + QStringList { "-u" };
    QTest::newRow("fuse read with no group") << With(noGroups) << TOperationKind::opFuseRead << headText << head;

    QTest::newRow("USBasp has no port, whatever the list shows") << With([](TCommandOptions& o) {
        o.programmer = "usbasp";
        o.portText = "LPT3";
    }) << TOperationKind::opErase << avrdude + " -p m8 -c usbasp -e" << QStringList { "-p", "m8", "-c", "usbasp", "-e" };


    QTest::newRow("all four exit boxes") << With([](TCommandOptions& o) {
        o.reset = o.noReset = o.vcc = o.noVcc = true;
    }) << TOperationKind::opErase << headText + " -e -E reset,noreset,vcc,novcc"
                                         << head + QStringList { "-e", "-E", "reset,noreset,vcc,novcc" };
    QTest::newRow("only vcc") << With([](TCommandOptions& o) { o.vcc = true; }) << TOperationKind::opErase
                              << headText + " -e -E vcc" << head + QStringList { "-e", "-E", "vcc" };
    QTest::newRow("noreset and novcc") << With([](TCommandOptions& o) { o.noReset = o.noVcc = true; }) << TOperationKind::opErase
                                       << headText + " -e -E noreset,novcc"
                                       << head + QStringList { "-e", "-E", "noreset,novcc" };

    // A UPDI chip: its named bytes in order, an absent one left out, the lock byte last; the
    // classic groups are absent.
    const auto updi = [](TCommandOptions& o) {
        o.part = "t1614";
        o.programmer = "serialupdi";
        o.portArgument = "/dev/ttyUSB0";
        o.groupPresent = { { false, false, false, false } };
        o.namedFuses = { { "wdtcfg", 0x00, true, false }, { "osccfg", 0x7E, true, false },
            { "tcd0cfg", 0x00, false, false }, { "syscfg0", 0xF6, true, false }, { "lock", 0xC5, true, true } };
    };
    const QStringList updiHead { "-p", "t1614", "-c", "serialupdi", "-P", "/dev/ttyUSB0", "-b", "115200" };
    QTest::newRow("named fuses: write") << With(updi) << TOperationKind::opFuseWrite
                                        << avrdude
            + " -p t1614 -c serialupdi -P /dev/ttyUSB0 -b 115200 -u -U wdtcfg:w:0x00:m -U osccfg:w:0x7E:m -U syscfg0:w:0xF6:m"
              " -U lock:w:0xC5:m"
                                        << updiHead
            + QStringList { "-u", "-U", "wdtcfg:w:0x00:m", "-U", "osccfg:w:0x7E:m", "-U", "syscfg0:w:0xF6:m", "-U",
                  "lock:w:0xC5:m" };
    QTest::newRow("named fuses: read into one file each")
        << With(updi) << TOperationKind::opFuseRead
        << avrdude
            + " -p t1614 -c serialupdi -P /dev/ttyUSB0 -b 115200 -U wdtcfg:r:\"/opt/qelta app/bin/fuse-wdtcfg.hex\":d"
              " -U osccfg:r:\"/opt/qelta app/bin/fuse-osccfg.hex\":d -U syscfg0:r:\"/opt/qelta app/bin/fuse-syscfg0.hex\":d"
              " -U lock:r:\"/opt/qelta app/bin/fuse-lock.hex\":d"
        << updiHead
            + QStringList { "-U", "wdtcfg:r:/opt/qelta app/bin/fuse-wdtcfg.hex:d", "-U",
                  "osccfg:r:/opt/qelta app/bin/fuse-osccfg.hex:d", "-U", "syscfg0:r:/opt/qelta app/bin/fuse-syscfg0.hex:d",
                  "-U", "lock:r:/opt/qelta app/bin/fuse-lock.hex:d" };
    QTest::newRow("a user row image after the images, before the fuses")
        << With([&](TCommandOptions& o) {
               updi(o);
               o.lock = false;
               o.flashText = "/tmp/fw.hex";
               o.userRowText = "/tmp/lane1/userrow.hex";
               o.namedFuses = { { "syscfg0", 0xF6, true, false } };
           })
        << TOperationKind::opProgram
        << avrdude
            + " -p t1614 -c serialupdi -P /dev/ttyUSB0 -b 115200 -U flash:w:\"/tmp/fw.hex\":a -U userrow:w:\"/tmp/lane1/userrow.hex\":i"
              " -U syscfg0:w:0xF6:m"
        << updiHead
            + QStringList { "-U", "flash:w:/tmp/fw.hex:a", "-U", "userrow:w:/tmp/lane1/userrow.hex:i", "-U",
                  "syscfg0:w:0xF6:m" };
    QTest::newRow("a serial adapter is not given a programming clock chosen for another")
        << With([&](TCommandOptions& o) {
               updi(o);
               o.bitClockUs = 32;
           })
        << TOperationKind::opErase << avrdude + " -p t1614 -c serialupdi -P /dev/ttyUSB0 -b 115200 -e"
        << updiHead + QStringList { "-e" };
    QTest::newRow("named fuses: program with the fuse box off writes only the lock byte")
        << With([&](TCommandOptions& o) {
               updi(o);
               o.fuse = false;
               o.flash = false;
           })
        << TOperationKind::opProgram << avrdude + " -p t1614 -c serialupdi -P /dev/ttyUSB0 -b 115200 -U lock:w:0xC5:m"
        << updiHead + QStringList { "-U", "lock:w:0xC5:m" };

    // The FLASH file an avr-gcc ELF: its flash and EEPROM go as the Intel HEX files the run writes of
    // them in the data folder (":i"), so that no avrdude needs to read an ELF; the fuse and lock bytes
    // come from the ELF too, but as the bytes the model holds, which the guard saw.
    const auto elf = [](TCommandOptions& o) {
        o.part = "m328p";
        o.flashText = "/home/user/fw.elf";
        o.flashElf = o.eepromFromFlash = true;
        o.fuseBytes = { { 0xE2, 0xD9, 0xFD, 0x3C } };
    };
    const QStringList elfHead { "-p", "m328p", "-c", "pony-stk200", "-P", "/dev/parport0" };
    const QString elfHeadText = avrdude + " -p m328p -c pony-stk200 -P /dev/parport0";
    const QString elfFlash = "flash:w:/opt/qelta app/bin/elf-flash.hex:i";
    const QString elfFlashText = " -U flash:w:\"/opt/qelta app/bin/elf-flash.hex\":i";
    const QString elfEeprom = "eeprom:w:/opt/qelta app/bin/elf-eeprom.hex:i";
    const QString elfEepromText = " -U eeprom:w:\"/opt/qelta app/bin/elf-eeprom.hex\":i";
    QTest::newRow("ELF: flash, its EEPROM, three fuses and the lock")
        << With(elf) << TOperationKind::opProgram
        << elfHeadText + elfFlashText + elfEepromText
            + " -U lfuse:w:0xE2:m -U hfuse:w:0xD9:m -U efuse:w:0xFD:m -U lock:w:0x3C:m"
        << elfHead
            + QStringList { "-U", elfFlash, "-U", elfEeprom, "-U", "lfuse:w:0xE2:m", "-U", "hfuse:w:0xD9:m", "-U",
                  "efuse:w:0xFD:m", "-U", "lock:w:0x3C:m" };
    QTest::newRow("ELF: the files go to the data folder when one is set")
        << With([&](TCommandOptions& o) {
               elf(o);
               o.fuse = o.lock = o.eeprom = false;
               o.dataDir = "/home/user/.local/share/QELTA/";
           })
        << TOperationKind::opProgram
        << elfHeadText + " -U flash:w:\"/home/user/.local/share/QELTA/elf-flash.hex\":i"
        << elfHead + QStringList { "-U", "flash:w:/home/user/.local/share/QELTA/elf-flash.hex:i" };
    QTest::newRow("ELF: a named EEPROM file is written instead of the ELF's")
        << With([&](TCommandOptions& o) {
               elf(o);
               o.fuse = o.lock = false;
               o.eepromText = "/home/user/ee.hex";
           })
        << TOperationKind::opProgram << elfHeadText + elfFlashText + " -U eeprom:w:\"/home/user/ee.hex\":a"
        << elfHead + QStringList { "-U", elfFlash, "-U", "eeprom:w:/home/user/ee.hex:a" };
    QTest::newRow("ELF: the EEPROM box off writes none of its EEPROM")
        << With([&](TCommandOptions& o) {
               elf(o);
               o.fuse = o.lock = false;
               o.eeprom = false;
           })
        << TOperationKind::opProgram << elfHeadText + elfFlashText << elfHead + QStringList { "-U", elfFlash };
    QTest::newRow("ELF: the flash box off still writes its EEPROM")
        << With([&](TCommandOptions& o) {
               elf(o);
               o.fuse = o.lock = false;
               o.flash = false;
           })
        << TOperationKind::opProgram << elfHeadText + elfEepromText << elfHead + QStringList { "-U", elfEeprom };
    QTest::newRow("ELF: its user row with the flash, before the fuses")
        << With([&](TCommandOptions& o) {
               elf(o);
               o.fuse = o.lock = o.eeprom = false;
               o.userRowFromFlash = true;
           })
        << TOperationKind::opProgram
        << elfHeadText + elfFlashText + " -U userrow:w:\"/opt/qelta app/bin/elf-userrow.hex\":i"
        << elfHead + QStringList { "-U", elfFlash, "-U", "userrow:w:/opt/qelta app/bin/elf-userrow.hex:i" };
    QTest::newRow("ELF: a read leaves the ELF alone")
        << With([&](TCommandOptions& o) {
               elf(o);
               o.fuse = o.lock = false;
           })
        << TOperationKind::opRead
        << elfHeadText + " -U flash:r:\"/opt/qelta app/bin/flash.hex\":i"
        << elfHead + QStringList { "-U", "flash:r:/opt/qelta app/bin/flash.hex:i" };

    QTest::newRow("signature read: -F, the signature memory in avrdude's hex format")
        << With([](TCommandOptions& o) { o.bitClockUs = 32; }) << TOperationKind::opDetect
        << headText + " -B 32 -F -U signature:r:\"/opt/qelta app/bin/signature.hex\":h"
        << head + QStringList { "-B", "32", "-F", "-U", "signature:r:/opt/qelta app/bin/signature.hex:h" };
    QTest::newRow("unknown kind adds no operation pieces")
        << With([](TCommandOptions& o) { o.reset = true; }) << static_cast<TOperationKind>(-1) << headText + " -E reset"
        << head + QStringList { "-E", "reset" };
}

void TestCommandLine::buildsLine()
{
#ifdef Q_OS_WIN
    QSKIP("the table is written with Unix paths and port names");
#endif
    QFETCH(TCommandOptions, options);
    QFETCH(TOperationKind, kind);
    QFETCH(QString, display);
    QFETCH(QStringList, arguments);

    const TCommandLine line = BuildCommandLine(options, kind);
    QCOMPARE(line.display, display);
    QCOMPARE(line.program, avrdude);
    QCOMPARE(line.arguments, arguments);
}

void TestCommandLine::workedExampleOnWindows()
{
#ifndef Q_OS_WIN
    QSKIP("Windows paths and port names");
#else
    TCommandOptions options = StartOptions();
    options.appDir = QStringLiteral("C:\\QELTA 1.1\\");
    options.portText = QStringLiteral("LPT2");
    options.reset = true;
    options.groupPresent = { { true, true, false, true } };
    const TCommandLine line = BuildCommandLine(options, TOperationKind::opFuseWrite);
    QCOMPARE(line.display,
        QStringLiteral("C:\\QELTA 1.1\\bin\\avrdude.exe -p m8 -c pony-stk200 -P lpt2 -u -U lfuse:w:0xE1:m"
                       " -U hfuse:w:0xD9:m -U lock:w:0x3F:m -E reset"));
    QCOMPARE(line.program, QStringLiteral("C:\\QELTA 1.1\\bin\\avrdude.exe"));
    QCOMPARE(line.arguments.mid(4, 2), QStringList({ "-P", "lpt2" }));
#endif
}

void TestCommandLine::deviceCodes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("code");

    QTest::newRow("none selected") << -1 << "m168";
    QTest::newRow("ATmega8") << 0 << "m8";
    QTest::newRow("ATmega16") << 1 << "m16";
    QTest::newRow("ATmega32") << 2 << "m32";
    QTest::newRow("ATmega48") << 3 << "m48";
    QTest::newRow("ATmega64") << 4 << "m64";
    QTest::newRow("ATmega88") << 5 << "m88";
    QTest::newRow("ATmega128") << 6 << "m128";
    QTest::newRow("ATmega168") << 7 << "m168";
    QTest::newRow("ATmega8A, the first chip added") << 8 << "m8a";
    QTest::newRow("ATtiny167") << 66 << "t167";
    QTest::newRow("ATmega328PB") << 67 << "m328pb";
    QTest::newRow("ATmega324PB, the last classic chip") << ClassicDeviceCount - 1 << "m324pb";
    QTest::newRow("ATtiny104") << 166 << "t104";
    QTest::newRow("ATtiny828") << 236 << "t828";
    QTest::newRow("ATxmega256A3B, the last") << DeviceCount - 1 << "x256a3b";
    QTest::newRow("beyond the list") << DeviceCount << "m168";
    QTest::newRow("far negative") << -100 << "m168";
}

void TestCommandLine::deviceCodes()
{
    QFETCH(int, index);
    QFETCH(QString, code);

    // A place in the list as config.ini keeps it; one outside the list is no chip, which the
    // model names when it makes the options.
    TSetupModel model;
    model.setPart(index >= 0 && index < DeviceCount ? QLatin1String(Devices()[std::size_t(index)].code) : QString());
    TCommandOptions options = StartOptions();
    options.part = model.commandOptions().part;
    const TCommandLine line = BuildCommandLine(options, TOperationKind::opErase);
    QCOMPARE(line.arguments.mid(0, 2), QStringList({ "-p", code }));
    QVERIFY(line.display.contains(" -p " + code + " -c "));
}

// config.ini's "avrdude" key: empty is bin/avrdude, a bare name is looked up on PATH, an absolute
// path is kept, a relative one is taken from the program's folder. The line starts what it names.
// 识别 asks avrdude for a part the adapter reaches: the chosen chip when it can, else the first
// chip of the list the adapter does reach, whose kind of signature read finds the chip there.
void TestCommandLine::detectionPart_data()
{
    QTest::addColumn<QString>("programmer");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("asked");
    QTest::newRow("ISP chip, ISP adapter") << "usbasp" << "m328p" << "m328p";
    QTest::newRow("ISP chip, SerialUPDI") << "serialupdi" << "m328p" << "t202";
    QTest::newRow("UPDI chip, SerialUPDI") << "serialupdi" << "avr128da48" << "avr128da48";
    QTest::newRow("UPDI chip, USBasp") << "usbasp" << "t1614" << "m8";
    QTest::newRow("TPI chip, USBasp") << "usbasp" << "t10" << "t10";
    QTest::newRow("TPI chip, Atmel-ICE UPDI") << "atmelice_updi" << "t10" << "t202";
    QTest::newRow("XMEGA chip, Atmel-ICE PDI") << "atmelice_pdi" << "x128a4u" << "x128a4u";
    QTest::newRow("ISP chip, Atmel-ICE PDI") << "atmelice_pdi" << "m328p" << "x16a4u";
    QTest::newRow("another avrdude programmer") << "dragon_isp" << "t1614" << "t1614";
}

void TestCommandLine::detectionPart()
{
    QFETCH(QString, programmer);
    QFETCH(QString, part);
    QFETCH(QString, asked);
    TCommandOptions options;
    options.programmer = programmer;
    options.part = part;
    QCOMPARE(DetectionPart(options), asked);
    const QStringList arguments = BuildCommandLine(options, TOperationKind::opDetect).arguments;
    QCOMPARE(arguments.mid(0, 2), (QStringList { "-p", asked }));
}

void TestCommandLine::avrdudeFromTheSettings()
{
#ifdef Q_OS_WIN
    QSKIP("Unix paths");
#endif
    const QString folder = QStringLiteral("/opt/qelta/");
    QCOMPARE(AvrdudeProgram(folder, QString()), AvrdudePath(folder));
    QCOMPARE(AvrdudeProgram(folder, QStringLiteral("  ")), AvrdudePath(folder));
    QCOMPARE(
        AvrdudeProgram(folder, QStringLiteral("/usr/local/bin/avrdude")), QStringLiteral("/usr/local/bin/avrdude"));
    QCOMPARE(AvrdudeProgram(folder, QStringLiteral("tools/avrdude")), QStringLiteral("/opt/qelta/tools/avrdude"));
    QCOMPARE(AvrdudeProgram(folder, QStringLiteral("sh")), QStandardPaths::findExecutable(QStringLiteral("sh")));
    QCOMPARE(AvrdudeProgram(folder, QStringLiteral("no-such-avrdude-here")), QStringLiteral("no-such-avrdude-here"));

    TCommandOptions options = StartOptions();
    options.avrdude = QStringLiteral("/usr/local/bin/avrdude");
    const TCommandLine line = BuildCommandLine(options, TOperationKind::opErase);
    QCOMPARE(line.program, options.avrdude);
    QVERIFY(line.display.startsWith(options.avrdude + QStringLiteral(" -p m8 ")));
}

void TestCommandLine::portArguments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

#ifdef Q_OS_WIN
    QTest::newRow("LPT1") << "LPT1"
                          << "lpt1";
    QTest::newRow("LPT3") << "LPT3"
                          << "lpt3";
#else
    QTest::newRow("LPT1") << "LPT1"
                          << "/dev/parport0";
    QTest::newRow("LPT2") << "LPT2"
                          << "/dev/parport1";
    QTest::newRow("LPT3") << "LPT3"
                          << "/dev/parport2";
    QTest::newRow("lower case lpt2") << "lpt2"
                                     << "/dev/parport1";
#endif
    QTest::newRow("LPT4 is no known parallel port") << "LPT4"
                                                    << "lpt4";
    QTest::newRow("USB") << "USB"
                         << "usb";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCommandLine::portArguments()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(PortArgument(text), expected);

    TCommandOptions options = StartOptions();
    options.portText = text;
    const TCommandLine line = BuildCommandLine(options, TOperationKind::opErase);
    QCOMPARE(line.arguments.mid(4, 2), QStringList({ "-P", expected }));
    QVERIFY(line.display.contains(" -P " + expected + " -e"));
}

// What each kind of adapter is given after "-c": its port, and a serial adapter's baud rate.
void TestCommandLine::adapterPorts_data()
{
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<QString>("serialPort");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("portArgument");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("Arduino as ISP, its usual 19200") << "stk500v1" << "/dev/ttyACM0" << 0 << ""
                                                     << QStringList { "-c", "stk500v1", "-P", "/dev/ttyACM0", "-b", "19200" };
    QTest::newRow("Arduino as ISP, a baud rate chosen")
        << "stk500v1" << "/dev/serial/by-id/usb-Arduino_Uno_75735-if00" << 115200 << ""
        << QStringList { "-c", "stk500v1", "-P", "/dev/serial/by-id/usb-Arduino_Uno_75735-if00", "-b", "115200" };
    QTest::newRow("USBtinyISP takes no port") << "usbtiny" << "/dev/ttyACM0" << 9600 << ""
                                              << QStringList { "-c", "usbtiny" };
    QTest::newRow("SerialUPDI at 115200") << "serialupdi" << "/dev/ttyUSB0" << 0 << ""
                                          << QStringList { "-c", "serialupdi", "-P", "/dev/ttyUSB0", "-b", "115200" };
    QTest::newRow("jtag2updi") << "jtag2updi" << "/dev/ttyUSB1" << 0 << ""
                               << QStringList { "-c", "jtag2updi", "-P", "/dev/ttyUSB1", "-b", "115200" };
    QTest::newRow("Atmel-ICE on usb") << "atmelice_isp" << "" << 0 << ""
                                      << QStringList { "-c", "atmelice_isp", "-P", "usb" };
    QTest::newRow("Atmel-ICE by serial number") << "atmelice_updi" << "" << 0 << "usb:J41800012345"
                                                << QStringList { "-c", "atmelice_updi", "-P", "usb:J41800012345" };
    QTest::newRow("USBasp chosen by serial number in the window")
        << "usbasp" << "usb:0001" << 0 << "" << QStringList { "-c", "usbasp", "-P", "usb:0001" };
    QTest::newRow("a serial adapter ignores a serial number")
        << "stk500v1" << "usb:0001" << 0 << "" << QStringList { "-c", "stk500v1", "-b", "19200" };
    QTest::newRow("a USB adapter ignores a serial port")
        << "atmelice_isp" << "/dev/ttyACM0" << 0 << "" << QStringList { "-c", "atmelice_isp", "-P", "usb" };
    QTest::newRow("AVRISP mkII on usb") << "avrisp2" << "" << 0 << "" << QStringList { "-c", "avrisp2", "-P", "usb" };
    QTest::newRow("AVRISP mkII clone on a serial port") << "stk500v2" << "/dev/ttyACM1" << 0 << ""
                                                        << QStringList { "-c", "stk500v2", "-P", "/dev/ttyACM1", "-b", "115200" };
    QTest::newRow("a serial port name stays one argument")
        << "serialupdi" << "/dev/serial/by-id/usb-FTDI one -e two" << 0 << ""
        << QStringList { "-c", "serialupdi", "-P", "/dev/serial/by-id/usb-FTDI one -e two", "-b", "115200" };
    QTest::newRow("another programmer with a port and baud rate")
        << "arduino" << "/dev/ttyUSB0" << 57600 << "" << QStringList { "-c", "arduino", "-P", "/dev/ttyUSB0", "-b", "57600" };
    QTest::newRow("another programmer with nothing chosen") << "dragon_isp" << "" << 0 << ""
                                                            << QStringList { "-c", "dragon_isp" };
#ifdef Q_OS_WIN
    QTest::newRow("COM10 and up as Windows opens them") << "stk500v1" << "COM12" << 0 << ""
                                                       << QStringList { "-c", "stk500v1", "-P", "\\\\.\\COM12", "-b", "19200" };
#endif
}

void TestCommandLine::adapterPorts()
{
    QFETCH(QString, adapter);
    QFETCH(QString, serialPort);
    QFETCH(int, baud);
    QFETCH(QString, portArgument);
    QFETCH(QStringList, arguments);

    TCommandOptions options = StartOptions();
    options.programmer = adapter;
    options.serialPort = serialPort;
    options.baud = baud;
    options.portArgument = portArgument;
    const TCommandLine line = BuildCommandLine(options, TOperationKind::opErase);
    QCOMPARE(line.arguments.mid(2, line.arguments.indexOf("-e") - 2), arguments);
}

void TestCommandLine::usbSerialNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("port");

    QTest::newRow("the list's own item") << "USB" << "";
    QTest::newRow("nothing") << "  " << "";
    QTest::newRow("a serial number") << "J41800012345" << "usb:J41800012345";
    QTest::newRow("with usb: in any case") << "USB:0001" << "usb:0001";
    QTest::newRow("blanks are no serial number") << "usb:00 -e" << "";
    QTest::newRow("nor is an option") << "-x" << "";
}

void TestCommandLine::usbSerialNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, port);
    QCOMPARE(UsbPortForText(typed), port);
}

// A whole-chip run: every memory through its own Intel HEX file; a write erases first, as the
// erase box says, so that a chip image of an empty flash still leaves the next chip's flash empty.
void TestCommandLine::memoryFilesLine()
{
#ifdef Q_OS_WIN
    QSKIP("written with Unix paths and port names");
#endif
    const std::vector<TMemoryFile> files { { "flash", "/tmp/chip-flash.hex" }, { "lock", "/tmp/chip-lock.hex" } };
    const QStringList head { "-p", "m8", "-c", "pony-stk200", "-P", "/dev/parport0" };
    QCOMPARE(BuildMemoryFilesLine(StartOptions(), files, false).arguments,
        head + (QStringList { "-U", "flash:r:/tmp/chip-flash.hex:i", "-U", "lock:r:/tmp/chip-lock.hex:i" }));
    const TCommandLine write = BuildMemoryFilesLine(With([](TCommandOptions& o) { o.reset = true; }), files, true);
    QCOMPARE(write.arguments,
        head + (QStringList { "-e", "-U", "flash:w:/tmp/chip-flash.hex:i", "-U", "lock:w:/tmp/chip-lock.hex:i", "-E", "reset" }));
    QCOMPARE(write.files.size(), 2);
    QVERIFY(!write.files.at(0).written);
    QCOMPARE(BuildMemoryFilesLine(With([](TCommandOptions& o) { o.erase = o.verify = false; }), files, true).arguments,
        head + (QStringList { "-V", "-D", "-U", "flash:w:/tmp/chip-flash.hex:i", "-U", "lock:w:/tmp/chip-lock.hex:i" }));
}

// The Erase box on each avrdude: 6.3 and 7.x erase by themselves before writing the flash (and
// are given nothing), 8.x leaves a UPDI chip's old firmware unless given "-e". Unticked is "-D" on all.
void TestCommandLine::eraseByAvrdudeVersion_data()
{
    QTest::addColumn<QString>("version"); // what the avrdude answered "-?" with; empty: no answer
    QTest::addColumn<TOperationKind>("kind");
    QTest::addColumn<bool>("erase");
    QTest::addColumn<bool>("flash");
    QTest::addColumn<QString>("option"); // "-e", "-D" or none

    const struct {
        const char* version;
        const char* ticked; // Program with the flash and the Erase box ticked
    } versions[] = { { "6.3", "" }, { "7.1", "" }, { "8.2", "-e" }, { "", "" } };
    for (const auto& v : versions) {
        const char* name = *v.version ? v.version : "unknown";
        QTest::addRow("%s program, erase", name) << v.version << TOperationKind::opProgram << true << true << v.ticked;
        QTest::addRow("%s program, no erase", name) << v.version << TOperationKind::opProgram << false << true << "-D";
        // No flash written: no chip erase either, which would take the flash with the EEPROM.
        QTest::addRow("%s program without flash", name)
            << v.version << TOperationKind::opProgram << true << false << "";
        QTest::addRow("%s fuse write", name) << v.version << TOperationKind::opFuseWrite << true << true << "";
    }
}

void TestCommandLine::eraseByAvrdudeVersion()
{
    QFETCH(QString, version);
    QFETCH(TOperationKind, kind);
    QFETCH(bool, erase);
    QFETCH(bool, flash);
    QFETCH(QString, option);

    TCommandOptions options;
    options.appDir = "/opt/qelta/";
    options.programmer = "serialupdi";
    options.part = "t1614";
    options.serialPort = "/dev/ttyUSB0";
    options.flashText = "/home/user/main.hex";
    options.erase = erase;
    options.flash = flash;
    options.eeprom = false;
    const std::optional<QVersionNumber> number
        = version.isEmpty() ? std::nullopt : std::optional<QVersionNumber>(QVersionNumber::fromString(version));
    options.passChipErase = NeedsChipErase(number);
    options.passSafemodeOff = NeedsSafemodeOff(number);

    const QStringList arguments = BuildCommandLine(options, kind).arguments;
    QCOMPARE(arguments.contains("-e"), option == "-e");
    QCOMPARE(arguments.contains("-D"), option == "-D");
    if (option == "-e") // before the writes, which avrdude runs in their order
        QVERIFY(arguments.indexOf("-e") < arguments.indexOf("-U"));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
