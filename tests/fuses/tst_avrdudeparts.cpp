// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Devices.h"
#include "fuses/DeviceFacts.h"

#include <QRegularExpression>
#include <QtTest>

// Every chip of the device list against the part table of the avrdude installed on this machine
// ("avrdude -p '*/At'", one tab-separated line per value): avrdude knows the part code, and the
// signature, memory sizes, fuse bytes, boot section and (where avrdude's table has them, from 8.0)
// factory bytes that the program took from avr-libc and the datasheets are the ones avrdude uses,
// and that avrdude's write of each fuse and lock byte takes every bit the program names from the
// value it is given.
class TestAvrdudeParts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void device_data();
    void device();
    void namedDevice_data();
    void namedDevice();
    void everyUpdiAndTpiPartListed();

private:
    // part name -> key -> value; memory values under "memory/key", memory operations under "memory/op/name".
    QHash<QString, QHash<QString, QString>> m_parts;
    QHash<QString, QString> m_partOfCode;
};

// Named bits avrdude's write cannot set as asked, each with why; a disagreement not listed here fails.
struct TUnwritableBit {
    const char* code;
    const char* memory;
    const char* bit;
    const char* why;
};
static const TUnwritableBit kUnwritableBits[] = {
    { "m324pb", "efuse", "CFD",
        "avrdude 7.1's m324pb takes m324p's efuse write \"1111.1iii\": it writes BODLEVEL2..0 only and CFD (bit 3, "
        "ATmega324PB datasheet 31.2 Fuse Bits) always as 1, so clock failure detection is on after every write" },
    { "m162", "efuse", "BODLEVEL2",
        "avrdude 7.1's m162 efuse write \"1111.1iii\" takes bits 2..0, while BODLEVEL2..0 sit at bits 3..1 "
        "(avr-libc iom162.h): BODLEVEL2 is always written as 1" },
    { "m162", "efuse", "M161C", "avrdude 7.1's m162 efuse write \"1111.1iii\" always writes bit 4 (M161C) as 1" },
    { "t828", "efuse", "BODACT1",
        "avrdude 7.1's t828 efuse write \"111i.iiii\" takes bits 4..0: BODACT1 (bit 5, ATtiny828.atdf BODACT 0x30) is "
        "always written as 1" },
    { "t828", "efuse", "BODPD0",
        "avrdude 7.1's t828 efuse write \"111i.iiii\" always writes BODPD0 (bit 6, ATtiny828.atdf BODPD 0xC0) as 1" },
    { "t828", "efuse", "BODPD1",
        "avrdude 7.1's t828 efuse write \"111i.iiii\" always writes BODPD1 (bit 7, ATtiny828.atdf BODPD 0xC0) as 1" },
};

static const TUnwritableBit* UnwritableBit(const QString& code, const QString& memory, const QString& bit)
{
    for (const TUnwritableBit& entry : kUnwritableBits) {
        if (code == QLatin1String(entry.code) && memory == QLatin1String(entry.memory) && bit == QLatin1String(entry.bit))
            return &entry;
    }
    return nullptr;
}

/**
 * The bits of the byte avrdude's write operation takes from its input: the 'i' of its bit pattern
 * ("1010.1100--1010.0100--xxxx.xxxx--1111.1iii", bit 7 first in each byte); -1 for no pattern.
 */
static int WrittenFromInput(const QString& pattern)
{
    const QStringList bytes = pattern.split(QStringLiteral("--"));
    if (bytes.size() != 4)
        return -1;
    for (int index = 3; index >= 0; --index) {
        const QString bits = QString(bytes[index]).remove(QLatin1Char('.'));
        if (bits.size() != 8 || !bits.contains(QLatin1Char('i')))
            continue;
        int mask = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (bits.at(7 - bit) == QLatin1Char('i'))
                mask |= 1 << bit;
        }
        return mask;
    }
    return 0;
}

static quint32 Number(const QString& text)
{
    bool ok = false;
    const quint32 value = text.trimmed().toUInt(&ok, 0);
    return ok ? value : 0xFFFFFFFFu;
}

void TestAvrdudeParts::initTestCase()
{
    const QString avrdude = QStandardPaths::findExecutable(QStringLiteral("avrdude"));
    if (avrdude.isEmpty())
        QSKIP("no avrdude installed");
    QProcess process;
    process.start(avrdude, { QStringLiteral("-p"), QStringLiteral("*/At") });
    QVERIFY(process.waitForFinished(60000));
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray& raw : lines) {
        const QStringList fields = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        if (fields.size() == 4 && fields[0] == QLatin1String(".pt"))
            m_parts[fields[1]][fields[2]] = fields[3];
        else if (fields.size() == 5 && fields[0] == QLatin1String(".ptmm"))
            m_parts[fields[1]][fields[2] + QLatin1Char('/') + fields[3]] = fields[4];
        else if (fields.size() == 5 && fields[0] == QLatin1String(".ptmmop"))
            m_parts[fields[1]][fields[2] + QStringLiteral("/op/") + fields[3]] = fields[4];
    }
    for (auto part = m_parts.cbegin(); part != m_parts.cend(); ++part) {
        QString id = part->value(QStringLiteral("id"));
        id.remove(QLatin1Char('"'));
        if (!id.isEmpty())
            m_partOfCode.insert(id, part.key());
    }
    QVERIFY2(m_partOfCode.size() > 100, "avrdude printed no part table");
    if (!m_parts.value(m_partOfCode.value(QStringLiteral("m328p"))).contains(QStringLiteral("lfuse/initval")))
        qInfo("this avrdude's part table has no factory bytes (initval, avrdude 8.0 and later): not compared");
}

void TestAvrdudeParts::device_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < DeviceCount; ++index) {
        if (Devices()[index].chipInterface == TChipInterface::Isp)
            QTest::newRow(Devices()[index].name) << index;
    }
}

void TestAvrdudeParts::device()
{
    QFETCH(int, index);
    const TDevice& device = Devices()[index];
    const TDeviceFacts* facts = DeviceFactsForCode(QLatin1String(device.code));
    QVERIFY(facts);
    QCOMPARE(facts->device, QLatin1String(device.name));
    QCOMPARE(facts->signature, device.signature);

    const QString partName = m_partOfCode.value(QLatin1String(device.code));
    QVERIFY2(!partName.isEmpty(), "avrdude does not know this part code");
    const QHash<QString, QString>& part = m_parts[partName];
    QCOMPARE(partName.compare(QLatin1String(device.name), Qt::CaseInsensitive), 0);

    const QStringList signature = part.value(QStringLiteral("signature")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(signature.size(), 3);
    QCOMPARE((Number(signature[0]) << 16) | (Number(signature[1]) << 8) | Number(signature[2]), device.signature);
    QVERIFY2(part.value(QStringLiteral("prog_modes")).contains(QLatin1String("PM_ISP")), "not programmed over ISP");

    QCOMPARE(Number(part.value(QStringLiteral("flash/size"))), quint32(facts->flashBytes));
    QCOMPARE(Number(part.value(QStringLiteral("eeprom/size"))), quint32(facts->eepromBytes));

    const char* const memories[FuseGroupCount] = { "lfuse", "hfuse", "efuse", "lock" };
    for (int group = 0; group < FuseGroupCount; ++group) {
        const QString memory = QLatin1String(memories[group]);
        QCOMPARE(part.contains(memory + QStringLiteral("/size")), facts->hasByte[group]);
        const QString initval = part.value(memory + QStringLiteral("/initval"));
        if (group != fgLock && facts->hasByte[group] && !initval.isEmpty() && Number(initval) <= 0xFF)
            QCOMPARE(Number(initval), quint32(facts->defaults[group]));
    }

    // Every bit the program names is one avrdude's write takes from the value it is given, but for the
    // listed disagreements: there avrdude writes a fixed value instead.
    for (int group = 0; group < FuseGroupCount; ++group) {
        if (!facts->hasByte[group])
            continue;
        const QString memory = QLatin1String(memories[group]);
        const QString pattern = part.value(memory + QStringLiteral("/op/write"));
        const int writable = WrittenFromInput(pattern);
        QVERIFY2(writable >= 0, qPrintable(memory + QStringLiteral(": no write operation ") + pattern));
        for (int bit = 0; bit < FuseBitCount; ++bit) {
            const QString& name = facts->bitNames[group][bit];
            if (name.isEmpty() || (writable & (1 << bit)))
                continue;
            const TUnwritableBit* known = UnwritableBit(QLatin1String(device.code), memory, name);
            QVERIFY2(known, qPrintable(QStringLiteral("avrdude's %1 write %2 does not take %3 (bit %4)")
                                           .arg(memory, pattern, name)
                                           .arg(bit)));
            qInfo("%s %s %s: %s", device.code, qPrintable(memory), qPrintable(name), known->why);
        }
    }

    // The smallest boot section (BOOTSZ1..0 = 11), in bytes.
    if (!facts->boot.empty()) {
        QCOMPARE(Number(part.value(QStringLiteral("n_boot_sections"))), 4u);
        QCOMPARE(Number(part.value(QStringLiteral("boot_section_size"))), quint32(facts->boot[3].words * 2));
    }
}

void TestAvrdudeParts::namedDevice_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < DeviceCount; ++index) {
        if (Devices()[index].chipInterface != TChipInterface::Isp)
            QTest::newRow(Devices()[index].name) << index;
    }
}

// A UPDI, TPI or PDI chip: its facts (from avr-libc 2.2.1's header) name the part, signature and sizes
// avrdude's table has, and every named byte is a memory avrdude reads and writes, of the byte's
// size and at the byte's address.
void TestAvrdudeParts::namedDevice()
{
    QFETCH(int, index);
    const TDevice& device = Devices()[index];
    const TDeviceFacts* facts = DeviceFactsForCode(QLatin1String(device.code));
    QVERIFY(facts);
    QVERIFY(facts->hasNamedFuses());
    QCOMPARE(facts->device, QLatin1String(device.name));
    QCOMPARE(facts->signature, device.signature);
    QCOMPARE(facts->chipInterface, device.chipInterface);
    QCOMPARE(facts->family, QLatin1String(device.family));

    const QString partName = m_partOfCode.value(QLatin1String(device.code));
    QVERIFY2(!partName.isEmpty(), "avrdude does not know this part code");
    const QHash<QString, QString>& part = m_parts[partName];
    QCOMPARE(partName, QLatin1String(device.name));
    const QStringList signature = part.value(QStringLiteral("signature")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(signature.size(), 3);
    QCOMPARE((Number(signature[0]) << 16) | (Number(signature[1]) << 8) | Number(signature[2]), device.signature);
    const QLatin1String mode(device.chipInterface == TChipInterface::Updi ? "PM_UPDI"
            : device.chipInterface == TChipInterface::Pdi                ? "PM_PDI"
                                                                          : "PM_TPI");
    QVERIFY2(part.value(QStringLiteral("prog_modes")).contains(mode), "not programmed over the chip's interface");

    QCOMPARE(Number(part.value(QStringLiteral("flash/size"))), quint32(facts->flashBytes));
    if (facts->flashPageBytes)
        QCOMPARE(Number(part.value(QStringLiteral("flash/page_size"))), quint32(facts->flashPageBytes));
    // A memory avrdude's table does not have is one the chip does not have: 0 bytes.
    const auto sizeOf = [&part](const char* memory) {
        const QString size = part.value(QLatin1String(memory) + QStringLiteral("/size"));
        return size.isEmpty() ? 0u : Number(size);
    };
    QCOMPARE(sizeOf("eeprom"), quint32(facts->eepromBytes));
    QCOMPARE(sizeOf("userrow"), quint32(facts->userRowBytes));

    QVERIFY(facts->namedByte(QStringLiteral("LOCK")));
    for (const TNamedFuseByte& byte : facts->namedFuses) {
        const QString where = byte.name + QStringLiteral(" as ") + byte.memory;
        // "osccfg" is an alias of "fuse2": avrdude takes either in -U and prints the alias as such.
        const QString alias = part.value(byte.memory + QStringLiteral("/alias"));
        const QString memory = alias.isEmpty() ? byte.memory : alias;
        QVERIFY2(part.contains(memory + QStringLiteral("/size")), qPrintable(where + QStringLiteral(": no such memory")));
        QCOMPARE(Number(part.value(memory + QStringLiteral("/size"))), quint32(byte.size));
        if (byte.address >= 0)
            QCOMPARE(Number(part.value(memory + QStringLiteral("/offset"))), quint32(byte.address));
        // A fuse byte's memory is avrdude's fuseN, N its place among the fuse bytes.
        if (byte.name != QLatin1String("LOCK") && device.chipInterface != TChipInterface::Tpi)
            QCOMPARE(memory, QStringLiteral("fuse%1").arg(byte.offset));
    }
    // An XMEGA chip's facts name every fuse and lock memory avrdude's part has, and no other: a fuse
    // read reads them all.
    if (device.chipInterface == TChipInterface::Pdi) {
        QStringList theirs;
        static const QRegularExpression fuseMemory(QStringLiteral("^(fuse\\d|lock)/size$"));
        for (auto key = part.cbegin(); key != part.cend(); ++key) {
            if (fuseMemory.match(key.key()).hasMatch())
                theirs << key.key().section(QLatin1Char('/'), 0, 0);
        }
        QStringList ours;
        for (const TNamedFuseByte& byte : facts->namedFuses)
            ours << byte.memory;
        theirs.sort();
        ours.sort();
        QCOMPARE(ours, theirs);
    }
}

// avrdude 7.1 has no UPDI, TPI or PDI (XMEGA) part the device list leaves out.
void TestAvrdudeParts::everyUpdiAndTpiPartListed()
{
    int count = 0;
    for (auto code = m_partOfCode.cbegin(); code != m_partOfCode.cend(); ++code) {
        const QString modes = m_parts[code.value()].value(QStringLiteral("prog_modes"));
        if (code.key().startsWith(QLatin1Char('.'))
            || !(modes.contains(QLatin1String("PM_UPDI")) || modes.contains(QLatin1String("PM_TPI"))
                || modes.contains(QLatin1String("PM_PDI"))))
            continue;
        ++count;
        const int index = DeviceIndexForCode(code.key());
        QVERIFY2(index >= 0 && Devices()[index].chipInterface != TChipInterface::Isp, qPrintable(code.key()));
    }
    int listed = 0;
    for (const TDevice& device : Devices())
        listed += device.chipInterface != TChipInterface::Isp ? 1 : 0;
    QCOMPARE(count, listed);
}

QTEST_GUILESS_MAIN(TestAvrdudeParts)
#include "tst_avrdudeparts.moc"
