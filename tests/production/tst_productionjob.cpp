// SPDX-License-Identifier: GPL-3.0-or-later
// Reading production jobs: what a job sets up, what it refuses and why, and that its command line
// is the one the window makes for the same setup.
#include "production/ProductionJob.h"

#include "base/Devices.h"
#include "base/Error.h"
#include "fuses/FuseFile.h"
#include "operations/ElfHexFiles.h"
#include "operations/SetupModel.h"
#include "support/AvrGcc.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestProductionJob : public QObject {
    Q_OBJECT

private slots:
    void init();

    void readsAWorkshopJob();
    void chipByIndexNameOrCode_data();
    void chipByIndexNameOrCode();
    void refusesWhatCannotRun_data();
    void refusesWhatCannotRun();
    void riskyFuseSettingsMustBeNamed();
    void updiChipJob();
    void chipOnlyAvrdudeKnows();
    void lockKeyOnlyWithAllowRisky_data();
    void lockKeyOnlyWithAllowRisky();
    void elfAndSRecordImagesAreAvrdudes();
    void elfFusesWithoutFuseFile_data();
    void elfFusesWithoutFuseFile();
    void adaptersAsTheWindowHasThem_data();
    void adaptersAsTheWindowHasThem();
    void theWindowsCommandLine_data();
    void theWindowsCommandLine();

private:
    QString job(const QByteArray& text);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestProductionJob::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    WriteAll(m_dir->filePath(QStringLiteral("fw.hex")), ":00000001FF\r\n");
    WriteAll(m_dir->filePath(QStringLiteral("ee.hex")), ":00000001FF\r\n");
}

QString TestProductionJob::job(const QByteArray& text)
{
    const QString path = m_dir->filePath(QStringLiteral("job.ini"));
    WriteAll(path, text);
    return path;
}

void TestProductionJob::readsAWorkshopJob()
{
    const QString path = job("; boards for the lab\r\n"
                             "[Job]\r\nprogrammer=1\r\nmcu=ATmega88\r\nflash=fw.hex\r\neeprom=\"ee.hex\"\r\n"
                             "verify=0\r\nwait=detect\r\n\r\n"
                             "[Serial]\r\nmemory=eeprom\r\naddress=0x1F0\r\nsize=6\r\nformat=ascii\r\n"
                             "start=42\r\nstep=2\r\nlast=999998\r\n"
                             "[Lanes]\r\nlane1=usb:QeLtA01\r\nlane3=usb:0002\r\n");
    const TProductionJob j
        = TProductionJob::Load(path, QStringLiteral("/opt/qelta/"), QStringLiteral("/opt/avr/avrdude"));
    QCOMPARE(j.options.programmer, QString("usbasp"));
    // The avrdude the program's settings name, as the window runs it.
    QCOMPARE(j.options.avrdude, QDir::toNativeSeparators(QStringLiteral("/opt/avr/avrdude")));
    QCOMPARE(j.options.part, QString("m88"));
    QCOMPARE(j.options.flashText, QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("fw.hex"))));
    QCOMPARE(j.options.eepromText, QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("ee.hex"))));
    QVERIFY(!j.options.verify);
    QVERIFY(j.options.erase);
    QVERIFY(!j.options.fuse && !j.options.lock);
    QVERIFY(j.detect);
    QCOMPARE(j.logPath, QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("job.csv"))));
    QVERIFY(j.serial.enabled && j.serial.memory == TSerialMemory::Eeprom);
    QCOMPARE(j.serial.address, 0x1F0u);
    QCOMPARE(j.serial.layout.size, 6);
    QCOMPARE(j.serial.start, 42u);
    QCOMPARE(j.serial.step, 2u);
    QCOMPARE(j.serial.last, std::optional<quint64>(999998));
    QCOMPARE(j.serial.statePath, QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("job.serial"))));
    QCOMPARE(j.lanePorts, QStringList({ "usb:QeLtA01", "usb:0002" }));
    QCOMPARE(TProductionJob::PortArgumentFor(j.lanePorts[0]), QStringLiteral("usb:QeLtA01"));
}

void TestProductionJob::chipByIndexNameOrCode_data()
{
    QTest::addColumn<QByteArray>("mcu");
    QTest::addColumn<QString>("part");
    // A number is the chip's place in the device list, as config.ini's "mcu" keeps it.
    QTest::newRow("index of the first chip") << QByteArray("0") << "m8";
    QTest::newRow("index of ATmega168") << QByteArray("7") << "m168";
    QTest::newRow("index of the first chip added") << QByteArray("8") << "m8a";
    QTest::newRow("index of the last classic chip") << QByteArray::number(ClassicDeviceCount - 1) << "m324pb";
    QTest::newRow("name, any case") << QByteArray("atmega88") << "m88";
    QTest::newRow("avrdude's code") << QByteArray("m8") << "m8";
    QTest::newRow("avrdude's code, upper case") << QByteArray("M328P") << "m328p";
    QTest::newRow("a chip of today") << QByteArray("ATmega328P") << "m328p";
}

void TestProductionJob::chipByIndexNameOrCode()
{
    QFETCH(QByteArray, mcu);
    QFETCH(QString, part);
    const TProductionJob j
        = TProductionJob::Load(job("[Job]\nprogrammer=usbasp\nflash=fw.hex\nmcu=" + mcu + "\n"), QString());
    QCOMPARE(j.options.part, part);
    QCOMPARE(j.lanePorts, QStringList { QStringLiteral("usb") });
}

void TestProductionJob::refusesWhatCannotRun_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("named"); // what the message must name

    const QByteArray head = "[Job]\nprogrammer=0\nmcu=ATmega8\nflash=fw.hex\n";
    QTest::newRow("misspelt key") << head + "verfy=1\n"
                                  << "verfy";
    QTest::newRow("line of the misspelt key") << head + "verfy=1\n"
                                              << "5";
    QTest::newRow("unknown section") << head + "[Serials]\n"
                                     << "Serials";
    QTest::newRow("key twice") << head + "mcu=ATmega16\n"
                               << "mcu";
    QTest::newRow("no such chip") << QByteArray("[Job]\nmcu=ATmega9999\nflash=fw.hex\n") << "mcu";
    QTest::newRow("index beyond the list")
        << "[Job]\nmcu=" + QByteArray::number(DeviceCount) + "\nflash=fw.hex\n" << "mcu";
    QTest::newRow("negative index") << QByteArray("[Job]\nmcu=-1\nflash=fw.hex\n") << "mcu";
    QTest::newRow("missing flash file") << QByteArray("[Job]\nmcu=m8\nflash=gone.hex\n") << "gone.hex";
    QTest::newRow("wait") << head + "wait=sometimes\n"
                          << "wait";
    QTest::newRow("serial size") << head + "[Serial]\nsize=9\n"
                                 << "size";
    QTest::newRow("serial format") << head + "[Serial]\nformat=bcd\n"
                                   << "format";
    QTest::newRow("start does not fit") << head + "[Serial]\nsize=1\nstart=256\n"
                                        << "start";
    QTest::newRow("last below start") << head + "[Serial]\nstart=10\nlast=9\n"
                                      << "last";
    QTest::newRow("address beyond the EEPROM") << head + "[Serial]\naddress=511\nsize=2\n"
                                               << "address";
    QTest::newRow("lane port twice") << head + "[Lanes]\nlane1=LPT1\nlane2=lpt1\n"
                                     << "lane2";
    QTest::newRow("lane 9") << head + "[Lanes]\nlane9=LPT1\n"
                            << "lane9";
    QTest::newRow("parallel adapter on USB") << head + "[Lanes]\nlane1=usb\n"
                                             << "lane1";
    QTest::newRow("Arduino as ISP without its port")
        << QByteArray("[Job]\nprogrammer=stk500v1\nmcu=m8\nflash=fw.hex\n") << "port";
    QTest::newRow("SerialUPDI lane on usb")
        << QByteArray("[Job]\nprogrammer=serialupdi\nmcu=m8\nflash=fw.hex\n[Lanes]\nlane1=usb\n") << "lane1";
    QTest::newRow("baud that is no number") << head + "baud=fast\n"
                                            << "baud";
    QTest::newRow("log folder missing") << head + "log=nowhere/boards.csv\n"
                                        << "nowhere";
    QTest::newRow("not a job") << QByteArray("just some text\n") << "1";
    const QByteArray updi = "[Job]\nmcu=ATtiny1614\nflash=fw.hex\n";
    QTest::newRow("user row on a classic chip") << head + "[Serial]\nmemory=userrow\n"
                                                << "memory";
    QTest::newRow("address beyond the user row") << updi + "[Serial]\nmemory=userrow\naddress=31\nsize=2\n"
                                                 << "address";
    QTest::newRow("a classic fuse file on a UPDI chip") << updi + "fuses=classic.fuse\n"
                                                        << "fuses";
    QTest::newRow("another family's fuse file") << updi + "fuses=da.fuse\n"
                                                << "AVR DA";
    QTest::newRow("a byte the chip lacks") << updi + "fuses=pdicfg.fuse\n"
                                           << "PDICFG";
    // Every image is read whole when the job loads; avrdude would find a damaged one only after
    // erasing the first chip.
    const QByteArray m8 = "[Job]\nmcu=ATmega8\n";
    QTest::newRow("flash image with a bad checksum") << m8 + "flash=checksum.hex\n"
                                                     << "checksum.hex";
    QTest::newRow("the checksum the record should have") << m8 + "flash=checksum.hex\n"
                                                         << "EE";
    QTest::newRow("flash image that is plain text") << m8 + "flash=readme.hex\n"
                                                    << "flash";
    QTest::newRow("flash image without its end record") << m8 + "flash=cut.hex\n"
                                                        << "cut.hex";
    QTest::newRow("flash image larger than the chip's FLASH") << m8 + "flash=big.hex\n"
                                                              << "8192";
    QTest::newRow("EEPROM image larger than the chip's EEPROM") << m8 + "flash=fw.hex\neeprom=bigee.hex\n"
                                                                << "512";
    QTest::newRow("damaged EEPROM image") << m8 + "flash=fw.hex\neeprom=checksum.hex\n"
                                          << "eeprom";
    QTest::newRow("EEPROM image for a chip without EEPROM")
        << QByteArray("[Job]\nprogrammer=usbasp\nmcu=ATtiny10\nflash=fw.hex\neeprom=fw.hex\n") << "ATtiny10 没有 EEPROM";
}

void TestProductionJob::refusesWhatCannotRun()
{
    WriteAll(m_dir->filePath(QStringLiteral("classic.fuse")), "<fuse><lowbyte>225</lowbyte></fuse>");
    WriteAll(m_dir->filePath(QStringLiteral("da.fuse")), "<fuse family=\"AVR DA\"><SYSCFG0>200</SYSCFG0></fuse>");
    WriteAll(m_dir->filePath(QStringLiteral("pdicfg.fuse")), "<fuse family=\"tinyAVR 1\"><PDICFG>0</PDICFG></fuse>");
    WriteAll(m_dir->filePath(QStringLiteral("checksum.hex")),
        ":0400000001020304F2\r\n:0400040001020304F3\r\n:00000001FF\r\n");
    WriteAll(m_dir->filePath(QStringLiteral("readme.hex")), "This is the firmware for the sensor board.\n");
    WriteAll(m_dir->filePath(QStringLiteral("cut.hex")), ":0400000001020304F2\r\n");
    // One byte at 0x2000, just past an ATmega8's 8 KiB; one at 0x200, past its 512 bytes of EEPROM.
    WriteAll(m_dir->filePath(QStringLiteral("big.hex")), ":01200000AA35\r\n:00000001FF\r\n");
    WriteAll(m_dir->filePath(QStringLiteral("bigee.hex")), ":01020000AA53\r\n:00000001FF\r\n");
    QFETCH(QByteArray, text);
    QFETCH(QString, named);
    const QString path = job(text);
    try {
        TProductionJob::Load(path, QString());
        QFAIL("the job was taken");
    } catch (const QeltaError& e) {
        QVERIFY2(e.message().contains(named), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
    }
}

// A batch never asks: each setting the write guard would ask about is refused until named.
void TestProductionJob::riskyFuseSettingsMustBeNamed()
{
    // ATmega8: RSTDISBL programmed (high byte bit 7 = 0) and lock mode 3.
    WriteAll(m_dir->filePath(QStringLiteral("risky.fuse")),
        "<fuse><lowbyte>225</lowbyte><highbyte>89</highbyte><lockbyte>60</lockbyte></fuse>");
    const QByteArray head = "[Job]\nmcu=ATmega8\nflash=fw.hex\nfuses=risky.fuse\n";
    for (const QByteArray& allowed : { QByteArray(), QByteArray("allow_risky=LB\n") }) {
        try {
            TProductionJob::Load(job(head + allowed), QString());
            QFAIL("risky settings were taken unnamed");
        } catch (const QeltaError& e) {
            QVERIFY2(e.message().contains(QLatin1String("allow_risky=RSTDISBL")), qPrintable(e.message()));
        }
    }
    const TProductionJob j = TProductionJob::Load(job(head + "allow_risky=rstdisbl, LB\n"), QString());
    QVERIFY(j.options.fuse && j.options.lock);
    QCOMPARE(int(j.options.fuseBytes[fgHigh]), 89);
    QVERIFY(!j.options.groupPresent[fgExt]); // the ATmega8 has no extended byte
}

// A UPDI chip: its named bytes from a fuse file of its family, the UPDI pin named before it may
// be written, and serial numbers in the user row, which a chip erase keeps.
void TestProductionJob::updiChipJob()
{
    WriteAll(m_dir->filePath(QStringLiteral("gpio.fuse")),
        "<fuse family=\"tinyAVR 1\"><OSCCFG>125</OSCCFG><SYSCFG0>242</SYSCFG0><LOCK>197</LOCK></fuse>");
    const QByteArray head = "[Job]\nmcu=ATtiny1614\nflash=fw.hex\nfuses=gpio.fuse\n";
    try {
        TProductionJob::Load(job(head), QString());
        QFAIL("the UPDI pin was taken unnamed");
    } catch (const QeltaError& e) {
        QVERIFY2(e.message().contains(QLatin1String("allow_risky=UPDIPIN")), qPrintable(e.message()));
    }
    const TProductionJob j = TProductionJob::Load(
        job(head + "allow_risky=updipin\n[Serial]\nmemory=userrow\naddress=30\nsize=2\n"), QString());
    QVERIFY(j.options.fuse && j.options.lock);
    QCOMPARE(j.options.groupPresent, (std::array<bool, 4> { false, false, false, false }));
    QStringList written;
    for (const TNamedFuse& fuse : WrittenNamedFuses(j.options, TOperationKind::opProgram))
        written << QStringLiteral("%1=%2").arg(fuse.memory).arg(fuse.value);
    QCOMPARE(written, (QStringList { "osccfg=125", "syscfg0=242", "lock=197" }));
    QCOMPARE(j.serial.memory, TSerialMemory::UserRow);
    QVERIFY(!j.options.eeprom); // the number goes to the user row alone
}

// A chip only the job's avrdude knows (avrdude 8.2's AVR16DU28) is asked of that avrdude; its
// raw bytes are written only when the job allows it by name, since nothing can judge them.
void TestProductionJob::chipOnlyAvrdudeKnows()
{
    qputenv("FAKE_AVRDUDE_PARTS", QByteArray(QELTA_TEST_DATA_DIR "/avrdude/8.2/part-listing.tsv"));
    WriteAll(m_dir->filePath(QStringLiteral("du.fuse")), "<fuse family=\"AVR16DU28\"><SYSCFG0>200</SYSCFG0></fuse>");
    const QByteArray head = "[Job]\nmcu=AVR16DU28\nprogrammer=serialupdi\nport=/dev/ttyUSB0\nflash=fw.hex\navrdude="
        + QByteArray(QELTA_FAKE_AVRDUDE) + "\n";
    const TProductionJob plain = TProductionJob::Load(job(head), QString());
    QCOMPARE(plain.options.part, QStringLiteral("16du28"));
    QVERIFY(WrittenNamedFuses(plain.options, TOperationKind::opProgram).empty());
    try {
        TProductionJob::Load(job(head + "fuses=du.fuse\n"), QString());
        QFAIL("raw bytes were taken unnamed");
    } catch (const QeltaError& e) {
        QVERIFY2(e.message().contains(QLatin1String("allow_risky=NOFACTS")), qPrintable(e.message()));
    }
    const TProductionJob j = TProductionJob::Load(job(head + "fuses=du.fuse\nallow_risky=nofacts\n"), QString());
    QStringList written;
    for (const TNamedFuse& fuse : WrittenNamedFuses(j.options, TOperationKind::opProgram))
        written << QStringLiteral("%1=%2").arg(fuse.memory).arg(fuse.value);
    QCOMPARE(written, QStringList { "fuse5=200" });
    qunsetenv("FAKE_AVRDUDE_PARTS");
    SetAvrdudeParts({});
}

void TestProductionJob::lockKeyOnlyWithAllowRisky_data()
{
    QTest::addColumn<QByteArray>("lock"); // the LOCK element of the job's fuse file, if any
    QTest::addColumn<QByteArray>("allowed");
    QTest::addColumn<QString>("written"); // the key's "-U lock:w:" on each chip; empty: none; "refused"

    QTest::newRow("unlocked: not written, nothing to allow") << QByteArray("<LOCK>1556464988</LOCK>") << QByteArray()
                                                           << "";
    QTest::newRow("a file saved without the key") << QByteArray() << QByteArray() << "";
    QTest::newRow("locked, not allowed") << QByteArray("<LOCK>2738502307</LOCK>") << QByteArray() << "refused";
    QTest::newRow("locked, another risk allowed")
        << QByteArray("<LOCK>2738502307</LOCK>") << QByteArray("allow_risky=UPDIPIN\n") << "refused";
    QTest::newRow("locked, allowed") << QByteArray("<LOCK>2738502307</LOCK>") << QByteArray("allow_risky=lock\n")
                                     << "lock:w:0xA3,0x3A,0x3A,0xA3:m";
    QTest::newRow("a key of no name, allowed") << QByteArray("<LOCK>0x12345678</LOCK>") << QByteArray("allow_risky=LOCK\n")
                                               << "lock:w:0x78,0x56,0x34,0x12:m";
}

// The AVR Dx and Ex lock key: a job writes a locking key on each chip only when allow_risky
// names LOCK, and the open key, as every chip arrives with it, not at all.
void TestProductionJob::lockKeyOnlyWithAllowRisky()
{
    QFETCH(QByteArray, lock);
    QFETCH(QByteArray, allowed);
    QFETCH(QString, written);
    WriteAll(m_dir->filePath(QStringLiteral("da.fuse")),
        "<fuse family=\"AVR DA\"><SYSCFG0>200</SYSCFG0>" + lock + "</fuse>");
    const QByteArray head = "[Job]\nmcu=AVR128DA28\nprogrammer=serialupdi\nport=/dev/ttyUSB0\nflash=fw.hex\nfuses=da.fuse\n";
    try {
        const TProductionJob j = TProductionJob::Load(job(head + allowed), QString());
        QVERIFY2(written != QStringLiteral("refused"), "a locking key was taken unnamed");
        QStringList writes;
        for (const QString& argument : BuildCommandLine(j.options, TOperationKind::opProgram).arguments) {
            if (argument.startsWith(QStringLiteral("lock:w:")))
                writes << argument;
        }
        QCOMPARE(writes, written.isEmpty() ? QStringList() : QStringList { written });
        QVERIFY(BuildCommandLine(j.options, TOperationKind::opProgram).display.contains(QStringLiteral("syscfg0:w:0xC8:m")));
    } catch (const QeltaError& e) {
        QVERIFY2(written == QStringLiteral("refused"), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QLatin1String("allow_risky=LOCK")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("整片擦除")), qPrintable(e.message()));
    }
}

// A job names adapters as config.ini does, and its lanes get the same "-P" and "-b" as the window.
void TestProductionJob::adaptersAsTheWindowHasThem_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("arguments"); // after "-c", for the first lane

    QTest::newRow("Arduino as ISP by id") << QByteArray("programmer=stk500v1\nport=/dev/ttyACM0\n")
                                          << QStringList { "-c", "stk500v1", "-P", "/dev/ttyACM0", "-b", "19200" };
    QTest::newRow("Arduino as ISP by list place, own baud rate")
        << QByteArray("programmer=2\nbaud=57600\n[Lanes]\nlane1=/dev/ttyACM0\nlane2=/dev/ttyACM1\n")
        << QStringList { "-c", "stk500v1", "-P", "/dev/ttyACM0", "-b", "57600" };
    QTest::newRow("SerialUPDI") << QByteArray("programmer=serialupdi\nport=/dev/ttyUSB0\n")
                                << QStringList { "-c", "serialupdi", "-P", "/dev/ttyUSB0", "-b", "115200" };
    QTest::newRow("Atmel-ICE by serial number") << QByteArray("programmer=atmelice_isp\nport=usb:J418\n")
                                                << QStringList { "-c", "atmelice_isp", "-P", "usb:J418" };
    QTest::newRow("Atmel-ICE, any") << QByteArray("programmer=atmelice_isp\n")
                                    << QStringList { "-c", "atmelice_isp", "-P", "usb" };
}

void TestProductionJob::adaptersAsTheWindowHasThem()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, arguments);
    TProductionJob j = TProductionJob::Load(job("[Job]\nmcu=m8\nflash=fw.hex\n" + settings), QString());
    TCommandOptions options = j.options;
    options.portArgument = TProductionJob::PortArgumentFor(j.lanePorts.first());
    const QStringList line = BuildCommandLine(options, TOperationKind::opErase).arguments;
    QCOMPARE(line.mid(2, arguments.size()), arguments);
    QCOMPARE(line.count("-P") + line.count("-b"), arguments.count("-P") + arguments.count("-b"));
}

// avrdude reads Motorola S-records too; a job that names one still loads, as it did before images
// were checked, and avrdude checks it. An ELF is read whole, as the window reads it: one that is
// no AVR program is refused at load.
void TestProductionJob::elfAndSRecordImagesAreAvrdudes()
{
    WriteAll(m_dir->filePath(QStringLiteral("fw.elf")),
        QByteArray("\x7F"
                   "ELF\x01\x01\x01",
            7));
    WriteAll(m_dir->filePath(QStringLiteral("fw.srec")), "S00F000068656C6C6F202020202000003C\nS9030000FC\n");
    const TProductionJob j = TProductionJob::Load(job("[Job]\nmcu=m8\nflash=fw.srec\n"), QString());
    QVERIFY(j.options.flashText.endsWith(QStringLiteral("fw.srec")));
    try {
        TProductionJob::Load(job("[Job]\nmcu=m8\nflash=fw.elf\n"), QString());
        QFAIL("a broken ELF was taken");
    } catch (const QeltaError& e) {
        QVERIFY2(e.message().contains(QLatin1String("flash")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("fw.elf")))),
            qPrintable(e.message()));
    }
}

// flash= names an avr-gcc ELF and no fuses= is given: the ELF's fuse and lock bytes are written,
// each risky setting among them named in allow_risky= or the job is refused at load; a .fuse
// file named stands for the ELF's bytes.
void TestProductionJob::elfFusesWithoutFuseFile_data()
{
    QTest::addColumn<QString>("highFuse");
    QTest::addColumn<QByteArray>("more"); // further [Job] lines
    QTest::addColumn<QString>("refusal"); // what the refusal asks for; empty: loads
    QTest::addColumn<QString>("written"); // low high ext lock, "--" for a byte not written

    QTest::newRow("LOCKBITS 0xFC named") << "0xD9" << QByteArray("allow_risky=LB\n") << QString() << "E2 D9 FD 3C";
    QTest::newRow("LOCKBITS 0xFC: lock mode 3 unnamed") << "0xD9" << QByteArray() << "allow_risky=LB" << QString();
    QTest::newRow("RSTDISBL unnamed") << "0x59" << QByteArray("allow_risky=LB\n") << "allow_risky=RSTDISBL"
                                      << QString();
    QTest::newRow("RSTDISBL named") << "0x59" << QByteArray("allow_risky=LB,rstdisbl\n") << QString() << "E2 59 FD 3C";
    QTest::newRow("a .fuse file stands for the ELF's bytes")
        << "0x59" << QByteArray("fuses=high.fuse\n") << QString() << "-- D9 -- --";
}

void TestProductionJob::elfFusesWithoutFuseFile()
{
    if (!TAvrGcc::available())
        QSKIP("needs avr-gcc (gcc-avr)");
    QFETCH(QString, highFuse);
    QFETCH(QByteArray, more);
    QFETCH(QString, refusal);
    QFETCH(QString, written);
    TAvrGcc gcc;
    const QString elf = gcc.build(m_dir->path(), QStringLiteral("fw"), QStringLiteral("atmega328p"),
        ReadAll(QStringLiteral(QELTA_TEST_DATA_DIR "/elf/atmega328p.c")),
        { QStringLiteral("-DHIGH_FUSE=") + highFuse });
    QVERIFY2(!elf.isEmpty(), qPrintable(gcc.error()));
    WriteAll(m_dir->filePath(QStringLiteral("high.fuse")), "<fuse><highbyte>217</highbyte></fuse>");
    const QByteArray text = "[Job]\nmcu=ATmega328P\nflash=fw.elf\n" + more;
    if (!refusal.isEmpty()) {
        try {
            TProductionJob::Load(job(text), QString());
            QFAIL("risky settings of the ELF were taken unnamed");
        } catch (const QeltaError& e) {
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QLatin1String("flash")), qPrintable(e.message()));
        }
        return;
    }
    const TProductionJob j = TProductionJob::Load(job(text), QString());
    QStringList bytes;
    for (int group = 0; group < FuseGroupCount; ++group)
        bytes << (j.options.groupPresent[std::size_t(group)]
                ? QString::number(int(j.options.fuseBytes[std::size_t(group)]), 16).toUpper()
                : QStringLiteral("--"));
    QCOMPARE(bytes.join(QLatin1Char(' ')), written);
    QCOMPARE(j.options.lock, written.endsWith(QLatin1String("3C")));
    QVERIFY(j.options.fuse);
    // Its flash and EEPROM are written from the ELF, as Intel HEX files each lane's run writes of them.
    QVERIFY(j.options.flashElf && j.options.eeprom && j.options.eepromFromFlash);
    const QStringList line = BuildCommandLine(j.options, TOperationKind::opProgram).arguments;
    QVERIFY(line.contains(
        QStringLiteral("eeprom:w:") + DataFilePath(j.options, QLatin1String(ElfEepromFileName)) + QStringLiteral(":i")));
}

// A job is the window's setup for Program: the window, set up with the same adapter, chip, images
// and .fuse file, runs the same avrdude command line.
void TestProductionJob::theWindowsCommandLine_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("fuses");

    QTest::newRow("ATmega8, low, high and lock")
        << "m8" << QByteArray("<fuse><lowbyte>228</lowbyte><highbyte>217</highbyte><lockbyte>63</lockbyte></fuse>");
    QTest::newRow("ATmega88, the extended byte alone") << "m88" << QByteArray("<fuse><extbyte>249</extbyte></fuse>");
    QTest::newRow("ATtiny1614, named bytes")
        << "t1614" << QByteArray("<fuse family=\"tinyAVR 1\"><OSCCFG>126</OSCCFG><LOCK>197</LOCK></fuse>");
}

void TestProductionJob::theWindowsCommandLine()
{
    QFETCH(QString, part);
    QFETCH(QByteArray, fuses);
    const QString fuseFile = m_dir->filePath(QStringLiteral("board.fuse"));
    WriteAll(fuseFile, fuses);
    const TProductionJob j = TProductionJob::Load(job("[Job]\nprogrammer=usbasp\nmcu=" + part.toLatin1()
                                                      + "\nflash=fw.hex\neeprom=ee.hex\nverify=0\nfuses=board.fuse\n"),
        QString());

    TSetupModel window;
    window.setAdapter(QStringLiteral("usbasp"));
    window.setPart(part);
    QVERIFY(window.loadFuseDefaults());
    window.setFlashFile(j.options.flashText);
    window.setEepromFile(j.options.eepromText);
    window.setOption(TRunOption::Verify, false);
    window.setOption(TRunOption::Progress, false);
    if (window.hasNamedFuses()) {
        window.applyNamedFuseFile(ReadNamedFuseFile(fuseFile), fuseFile);
    } else {
        const auto bytes = ReadFuseFile(fuseFile);
        for (int group = 0; group < FuseGroupCount; ++group) {
            window.setBytePresent(group, bytes[group].has_value());
            if (bytes[group])
                window.setFuseByte(group, *bytes[group]);
        }
    }
    TCommandOptions windowOptions = window.commandOptions();
    TCommandOptions jobOptions = j.options;
    for (TCommandOptions* options : { &windowOptions, &jobOptions }) {
        options->appDir = QStringLiteral("/opt/qelta/");
        options->portArgument = TProductionJob::PortArgumentFor(j.lanePorts.first());
    }
    QCOMPARE(BuildCommandLine(jobOptions, TOperationKind::opProgram).arguments,
        BuildCommandLine(windowOptions, TOperationKind::opProgram).arguments);
}

QTEST_GUILESS_MAIN(TestProductionJob)
#include "tst_productionjob.moc"
