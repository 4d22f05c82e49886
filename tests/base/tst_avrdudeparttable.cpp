// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AvrdudePartTable.h"
#include "base/Devices.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// Reading what an avrdude says of its parts: its developer listing, its configuration file in the
// forms of avrdude 6.3 to 8.x, its part list; and the device table taking the parts it lacks.
class TestAvrdudePartTable : public QObject {
    Q_OBJECT

private slots:
    void developerListing();
    void developerListingOfNoAvrdude();
    void keptListingReadsBackAlike();
    void configFile_data();
    void configFile();
    void configFileCutShort();
    void partListAndConfigFiles();
    void installedAvrdudeReadsAlikeBothWays();
    void tableTakesOnlyWhatItLacks();
};

namespace {

QString Fuses(const TAvrdudePart& part)
{
    QStringList names;
    for (const TAvrdudeMemory& memory : part.fuses)
        names << memory.name + (memory.alias.isEmpty() ? QString() : QLatin1Char('/') + memory.alias)
                + (memory.size == 1 ? QString() : QLatin1Char('*') + QString::number(memory.size));
    return names.join(QLatin1Char(' '));
}

const TAvrdudePart* PartWithId(const std::vector<TAvrdudePart>& parts, const QString& id)
{
    for (const TAvrdudePart& part : parts) {
        if (part.id == id)
            return &part;
    }
    return nullptr;
}

QString Interface(const std::optional<TChipInterface>& chipInterface)
{
    if (!chipInterface)
        return QStringLiteral("none");
    switch (*chipInterface) {
    case TChipInterface::Isp:
        return QStringLiteral("isp");
    case TChipInterface::Updi:
        return QStringLiteral("updi");
    case TChipInterface::Tpi:
        return QStringLiteral("tpi");
    case TChipInterface::Pdi:
        return QStringLiteral("pdi");
    case TChipInterface::HighVoltage:
        return QStringLiteral("hv");
    }
    return {};
}

} // namespace

void TestAvrdudePartTable::developerListing()
{
    // Lines as avrdude 7.1 and 8.2 print them, cut down: a family template, an XMEGA part with an
    // alias, an AVR32 part, an AVR DU part of avrdude 8.2 with its two-byte fuse and four-byte lock.
    const QByteArray listing = "#\n# PART DEFINITIONS\n#\n\n"
                               ".pt\tAVR8X family common values\tdesc\t\"AVR8X family common values\"\n"
                               ".pt\tAVR8X family common values\tid\t\".avr8x\"\n"
                               ".pt\tATxmega128A1\tdesc\t\"ATxmega128A1\"\n"
                               ".pt\tATxmega128A1\tid\t\"x128a1\"\n"
                               ".pt\tATxmega128A1\tprog_modes\tPM_SPM | PM_PDI | PM_XMEGAJTAG\n"
                               ".pt\tATxmega128A1\tsignature\t0x1e 0x97 0x4c\n"
                               ".ptmm\tATxmega128A1\teeprom\tsize\t2048\n"
                               ".ptmm\tATxmega128A1\tflash\tsize\t0x22000\n"
                               ".ptmm\tATxmega128A1\tfuse0\tsize\t1\n"
                               ".ptmm\tATxmega128A1\tfuse0\toffset\t0x8f0020\n"
                               ".ptmm\tATxmega128A1\tfuse1\tsize\t1\n"
                               ".ptmm\tATxmega128A1\tlock\tsize\t1\n"
                               ".ptmm\tATxmega128A1\tprodsig\tsize\t50\n"
                               ".pt\tAT32UC3A0512\tdesc\t\"AT32UC3A0512\"\n"
                               ".pt\tAT32UC3A0512\tid\t\"uc3a0512\"\n"
                               ".pt\tAT32UC3A0512\tprog_modes\tPM_AVR32JTAG | PM_aWire\n"
                               ".pt\tAVR16DU28\tdesc\t\"AVR16DU28\"\n"
                               ".pt\tAVR16DU28\tid\t\"16du28\"\n"
                               ".pt\tAVR16DU28\tprog_modes\tPM_SPM | PM_UPDI\n"
                               ".pt\tAVR16DU28\tsignature\t0x1e 0x94 0x39\n"
                               ".ptmm\tAVR16DU28\tflash\tsize\t0x4000\n"
                               ".ptmm\tAVR16DU28\tfuse0\tsize\t1\n"
                               ".ptmm\tAVR16DU28\twdtcfg\talias\tfuse0\n"
                               ".ptmm\tAVR16DU28\tfuses\tsize\t16\n"
                               ".ptmm\tAVR16DU28\tfusea\tsize\t2\n"
                               ".ptmm\tAVR16DU28\tpdicfg\talias\tfusea\n"
                               ".ptmm\tAVR16DU28\tlock\tsize\t4\n";
    const std::optional<std::vector<TAvrdudePart>> parts = PartsOfDeveloperTable(listing);
    QVERIFY(parts);
    QCOMPARE(int(parts->size()), 3); // the template is no part

    const TAvrdudePart* xmega = PartWithId(*parts, QStringLiteral("x128a1"));
    QVERIFY(xmega);
    QCOMPARE(xmega->desc, QStringLiteral("ATxmega128A1"));
    QCOMPARE(xmega->signature, 0x1E974Cu);
    QCOMPARE(Interface(xmega->chipInterface), QStringLiteral("pdi"));
    QCOMPARE(xmega->flashBytes, 0x22000);
    QCOMPARE(xmega->eepromBytes, 2048);
    QCOMPARE(Fuses(*xmega), QStringLiteral("fuse0 fuse1 lock"));

    QCOMPARE(Interface(PartWithId(*parts, QStringLiteral("uc3a0512"))->chipInterface), QStringLiteral("none"));

    const TAvrdudePart* du = PartWithId(*parts, QStringLiteral("16du28"));
    QVERIFY(du);
    QCOMPARE(Interface(du->chipInterface), QStringLiteral("updi"));
    QCOMPARE(du->eepromBytes, 0);
    QCOMPARE(Fuses(*du), QStringLiteral("fuse0/wdtcfg fusea/pdicfg*2 lock*4"));
}

void TestAvrdudePartTable::developerListingOfNoAvrdude()
{
    // avrdude 6.3 answers the developer option with its usage; a missing part with an error.
    QVERIFY(!PartsOfDeveloperTable("avrdude: invalid option -- 'p'\nUsage: avrdude [options]\n"));
    QVERIFY(!PartsOfDeveloperTable(QByteArray()));
}

void TestAvrdudePartTable::keptListingReadsBackAlike()
{
    TAvrdudePart du;
    du.id = QStringLiteral("16du28");
    du.desc = QStringLiteral("AVR16DU28");
    du.signature = 0x1E9439;
    du.chipInterface = TChipInterface::Updi;
    du.flashBytes = 0x4000;
    du.fuses = { { QStringLiteral("fuse0"), QStringLiteral("wdtcfg"), 1 }, { QStringLiteral("lock"), {}, 4 } };
    TAvrdudePart old;
    old.id = QStringLiteral("1200");
    old.desc = QStringLiteral("AT90S1200");
    old.signature = 0x1E9001;
    old.chipInterface = TChipInterface::Isp;
    old.flashBytes = 1024;
    old.eepromBytes = 64;
    old.fuses = { { QStringLiteral("fuse"), {}, 1 }, { QStringLiteral("lock"), {}, 1 } };
    TAvrdudePart hv = old;
    hv.id = QStringLiteral("t11");
    hv.desc = QStringLiteral("ATtiny11");
    hv.chipInterface = TChipInterface::HighVoltage;
    const std::vector<TAvrdudePart> parts { du, old, hv };
    const std::optional<std::vector<TAvrdudePart>> back = PartsOfDeveloperTable(DeveloperTableOf(parts));
    QVERIFY(back);
    QVERIFY(*back == parts);
}

void TestAvrdudePartTable::configFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected"); // desc signature interface flash eeprom | fuses

    // avrdude 6.3's form: has_pdi, a memory block of nested assignments, a part with a parent.
    const QByteArray old
        = "# avrdude.conf\ndefault_programmer = \"usbasp\";\n"
          "programmer\n  id    = \"usbasp\";\n  desc  = \"USBasp, http://www.fischl.de/usbasp/\";\n"
          "  type  = \"usbasp\";\n  usbpid = 0x05DC, 0x05DF;\n;\n"
          "part\n    id               = \"x128a1\";\n    desc             = \"ATxmega128A1\";\n"
          "    signature        = 0x1e 0x97 0x4c;\n    has_jtag         = yes;\n    has_pdi          = yes;\n"
          "    memory \"eeprom\"\n        size             = 0x800;\n        page_size        = 0x20;\n"
          "        read             = \"1 0 1 0  0 0 0 0\", \"x x x x x x x x\";\n    ;\n"
          "    memory \"flash\"\n        size             = 0x22000;\n    ;\n"
          "    memory \"fuse0\"\n        size             = 1;\n    ;\n"
          "    memory \"lock\"\n        size             = 1;\n    ;\n;\n"
          "part parent \"x128a1\"\n    id               = \"x128a1d\";\n    desc             = \"ATxmega128A1revD\";\n"
          "    signature        = 0x1e 0x97 0x41;\n;\n"
          "part\n    id               = \"uc3a0512\";\n    desc             = \"AT32UC3A0512\";\n"
          "    signature        = 0xED 0xC0 0x3F;\n    is_avr32         = yes;\n;\n";
    QTest::newRow("6.3: has_pdi") << old << "x128a1"
                                  << "ATxmega128A1 1E974C pdi 139264 2048 | fuse0 lock";
    QTest::newRow("6.3: a parent's memories") << old << "x128a1d"
                                              << "ATxmega128A1revD 1E9741 pdi 139264 2048 | fuse0 lock";
    QTest::newRow("6.3: AVR32") << old << "uc3a0512"
                                << "AT32UC3A0512 EDC03F none 0 0 | ";

    // avrdude 7.1 and 8.x: prog_modes, a template parent, an alias, a memory taken away, a bigger flash.
    const QByteArray current
        = "part # .avr8x\n    desc                   = \"AVR8X family common values\";\n"
          "    id                     = \".avr8x\";\n    prog_modes             = PM_SPM | PM_UPDI;\n"
          "    memory \"fuse0\"\n        size               = 1;\n        offset             = 0x1280;\n    ;\n"
          "    memory \"wdtcfg\"\n        alias \"fuse0\";\n    ;\n"
          "    memory \"efuse\"\n        size               = 1;\n    ;\n"
          "    memory \"lock\"\n        size               = 1;\n    ;\n;\n"
          "part parent \".avr8x\" # t3224\n    desc                   = \"ATtiny3224\";\n"
          "    id                     = \"t3224\";\n    signature              = 0x1e 0x95 0x28;\n"
          "    memory \"efuse\" = NULL;\n"
          "    memory \"flash\"\n        size               = 0x8000;\n    ;\n"
          "    memory \"eeprom\"\n        size               = 256;\n    ;\n;\n"
          "part # t11\n    desc                   = \"ATtiny11\";\n    id                     = \"t11\";\n"
          "    prog_modes             = PM_HVSP;\n    signature              = 0x1e 0x90 0x04;\n"
          "    memory \"fuse\"\n        size               = 1;\n    ;\n;\n";
    QTest::newRow("7.x: prog_modes, alias, = NULL") << current << "t3224"
                                                    << "ATtiny3224 1E9528 updi 32768 256 | fuse0/wdtcfg lock";
    QTest::newRow("7.x: high voltage only") << current << "t11"
                                            << "ATtiny11 1E9004 hv 0 0 | fuse";
}

void TestAvrdudePartTable::configFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, id);
    QFETCH(QString, expected);
    const std::vector<TAvrdudePart> parts = PartsOfConfigFile(text);
    QVERIFY(!PartWithId(parts, QStringLiteral(".avr8x")));
    const TAvrdudePart* part = PartWithId(parts, id);
    QVERIFY(part);
    const QString got
        = QStringLiteral("%1 %2 %3 %4 %5 | %6")
              .arg(part->desc, QString::number(part->signature, 16).toUpper(), Interface(part->chipInterface),
                  QString::number(part->flashBytes), QString::number(part->eepromBytes), Fuses(*part));
    QCOMPARE(got, expected);
}

void TestAvrdudePartTable::configFileCutShort()
{
    // A file that stops inside a part keeps the parts before it, and never reads past its end.
    const QByteArray text
        = "part\n id = \"t11\";\n desc = \"ATtiny11\";\n;\npart\n id = \"t12\";\n memory \"flash\"\n size = ";
    const std::vector<TAvrdudePart> parts = PartsOfConfigFile(text);
    QCOMPARE(int(parts.size()), 1);
    QCOMPARE(parts.front().id, QStringLiteral("t11"));
    QVERIFY(PartsOfConfigFile("part \"unterminated").empty());
    QVERIFY(PartsOfConfigFile("= ; ; ,,, memory").empty());
}

void TestAvrdudePartTable::partListAndConfigFiles()
{
    // avrdude 6.3's answer to "-v -p ?", cut down.
    const QByteArray answer
        = "\navrdude: Version 6.3-20171130\n"
          "         System wide configuration file is \"C:\\avrdude\\avrdude.conf\"\n"
          "         User configuration file is \"C:\\Users\\me\\avrdude.rc\"\n"
          "         User configuration file does not exist or is not a regular file, skipping\n\n"
          "\nValid parts are:\n  uc3a0512 = AT32UC3A0512\n  x128a1   = ATxmega128A1\n  t11      = ATtiny11\n\n";
    QCOMPARE(PartIdsOfList(answer), std::optional<QStringList>({ "uc3a0512", "x128a1", "t11" }));
    QCOMPARE(ConfigFilesOfVerboseOutput(answer), QStringList { "C:\\avrdude\\avrdude.conf" });
    QCOMPARE(ConfigFilesOfVerboseOutput("System wide configuration file is \"/etc/avrdude.conf\"\n"
                                        "User configuration file is \"/home/me/.avrduderc\"\n\n"),
        QStringList({ "/etc/avrdude.conf", "/home/me/.avrduderc" }));
    QVERIFY(!PartIdsOfList("avrdude: can't open config file \"x\": No such file or directory\n"));
}

void TestAvrdudePartTable::installedAvrdudeReadsAlikeBothWays()
{
    // The installed avrdude's listing and its avrdude.conf say the same of every part, so the
    // configuration file reader (for avrdude before 7.1) is checked against avrdude's own.
    const QString avrdude = QStandardPaths::findExecutable(QStringLiteral("avrdude"));
    if (avrdude.isEmpty())
        QSKIP("no avrdude installed");
    QProcess run;
    run.start(avrdude, { QStringLiteral("-v"), QStringLiteral("-p"), QStringLiteral("?") });
    QVERIFY(run.waitForFinished(20000));
    const QByteArray answer = run.readAllStandardOutput() + run.readAllStandardError();
    const QStringList files = ConfigFilesOfVerboseOutput(answer);
    QVERIFY2(!files.isEmpty(), answer.constData());
    QFile config(files.first());
    QVERIFY(config.open(QIODevice::ReadOnly));
    const std::vector<TAvrdudePart> fromFile = PartsOfConfigFile(config.readAll());

    run.start(avrdude, { QStringLiteral("-p"), QStringLiteral("*/St") });
    QVERIFY(run.waitForFinished(20000));
    const std::optional<std::vector<TAvrdudePart>> listed = PartsOfDeveloperTable(run.readAllStandardOutput());
    if (!listed)
        QSKIP("this avrdude has no developer listing (before 7.1)");

    const std::optional<QStringList> ids = PartIdsOfList(answer);
    QVERIFY(ids);
    QCOMPARE(int(listed->size()), int(ids->size()));
    QCOMPARE(int(fromFile.size()), int(ids->size()));
    for (const TAvrdudePart& part : *listed) {
        QVERIFY2(ids->contains(part.id), qPrintable(part.id));
        const TAvrdudePart* same = PartWithId(fromFile, part.id);
        QVERIFY2(same, qPrintable(part.id));
        QCOMPARE(same->desc, part.desc);
        QCOMPARE(same->signature, part.signature);
        QCOMPARE(Interface(same->chipInterface), Interface(part.chipInterface));
        QCOMPARE(same->flashBytes, part.flashBytes);
        QCOMPARE(same->eepromBytes, part.eepromBytes);
        QCOMPARE(Fuses(*same), Fuses(part));
    }
    // Every XMEGA part has the fuse bytes of its family (fuse0, the JTAG user id, where it has JTAG) and a lock byte.
    for (const TAvrdudePart& part : *listed) {
        if (part.chipInterface == TChipInterface::Pdi)
            QVERIFY2(Fuses(part).contains(QLatin1String("fuse1 fuse2 fuse4 fuse5"))
                    && Fuses(part).endsWith(QLatin1String("lock")),
                qPrintable(part.id + QLatin1Char(' ') + Fuses(part)));
    }
}

void TestAvrdudePartTable::tableTakesOnlyWhatItLacks()
{
    TAvrdudePart known;
    known.id = QStringLiteral("m328p"); // in the table: the table's row stays
    known.desc = QStringLiteral("Something else");
    known.chipInterface = TChipInterface::Isp;
    TAvrdudePart old;
    old.id = QStringLiteral("8515");
    old.desc = QStringLiteral("AT90S8515");
    old.signature = 0x1E9301;
    old.chipInterface = TChipInterface::Isp;
    old.flashBytes = 8192;
    old.fuses = { { QStringLiteral("fuse"), {}, 1 }, { QStringLiteral("lock"), {}, 1 } };
    TAvrdudePart avr32;
    avr32.id = QStringLiteral("uc3a0512");
    TAvrdudePart twice = old;
    twice.desc = QStringLiteral("second of the same id");

    SetAvrdudeParts({ known, old, avr32, twice });
    QCOMPARE(int(AvrdudeOnlyDevices().size()), 1);
    const TDevice* found = FindDevice(QStringLiteral("8515"));
    QVERIFY(found);
    QVERIFY(found->avrdudeOnly);
    QCOMPARE(QString::fromUtf8(found->name), QStringLiteral("AT90S8515"));
    QCOMPARE(found->flashBytes, 8192);
    QCOMPARE(DeviceForSignature(0x1E9301), found);
    QCOMPARE(DeviceNamed(QStringLiteral("AT90S8515")), found);
    QCOMPARE(AvrdudePartOf(*found)->fuses.size(), std::size_t(2));
    QCOMPARE(QString::fromUtf8(FindDevice(QStringLiteral("m328p"))->name), QStringLiteral("ATmega328P"));
    QVERIFY(!FindDevice(QStringLiteral("m328p"))->avrdudeOnly);
    QVERIFY(!AvrdudePartOf(*FindDevice(QStringLiteral("m328p"))));

    // The same part told again keeps its device; another avrdude without it takes it away.
    SetAvrdudeParts({ old });
    QCOMPARE(FindDevice(QStringLiteral("8515")), found);
    SetAvrdudeParts({});
    QVERIFY(!FindDevice(QStringLiteral("8515")));
    QCOMPARE(QString::fromUtf8(found->name), QStringLiteral("AT90S8515")); // still good
}

QTEST_GUILESS_MAIN(TestAvrdudePartTable)
#include "tst_avrdudeparttable.moc"
