// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a production job: the job file's own rules, then one reader per section; [Job] is read
// into the window's setup model, whose command options the batch runs.
#include "production/ProductionJob.h"

#include "base/Adapters.h"
#include "base/Devices.h"
#include "base/ElfFile.h"
#include "base/Error.h"
#include "base/ProgrammingClock.h"
#include "base/SafeFile.h"
#include "base/SerialPorts.h"
#include "fuses/DeviceFacts.h"
#include "fuses/FuseFile.h"
#include "fuses/FuseWriteGuard.h"
#include "operations/AvrdudeParts.h"
#include "operations/SetupModel.h"
#include "operations/IntelHex.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <limits>

namespace {

// Whether an image is one avrdude reads that is not Intel HEX: an ELF file, or Motorola S-records.
bool IsElfOrSRecord(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    if (head
        == QByteArray("\x7F"
                      "ELF",
            4))
        return true;
    const QByteArray start = head.trimmed();
    return start.size() >= 2 && start.at(0) == 'S' && start.at(1) >= '0' && start.at(1) <= '9';
}

constexpr qint64 MaxJobBytes = 256 * 1024;

const QString JobSection = QStringLiteral("job");
const QString SerialSection = QStringLiteral("serial");
const QString LanesSection = QStringLiteral("lanes");

// The keys each section may hold; any other is a typing error worth stopping for, since a
// misspelt "verify" would otherwise program a whole batch without verifying it.
const QHash<QString, QStringList>& KnownKeys()
{
    static const QHash<QString, QStringList> keys = [] {
        const auto list = [](std::initializer_list<const char*> names) {
            QStringList result;
            for (const char* name : names)
                result << QString::fromLatin1(name);
            return result;
        };
        return QHash<QString, QStringList> {
            { QStringLiteral("job"),
                list({ "programmer", "port", "mcu", "flash", "eeprom", "verify", "erase", "fuses", "wait", "log",
                    "bitclock", "baud", "avrdude", "allow_risky" }) },
            { QStringLiteral("serial"),
                list({ "memory", "address", "size", "format", "start", "step", "last", "state" }) },
            { QStringLiteral("lanes"), QStringList() },
        };
    }();
    return keys;
}

struct TValue {
    QString text;
    int line = 0;
};

/** The job file as sections of keys with their line numbers; the rules of the program's settings file. */
class TJobFile {
    Q_DECLARE_TR_FUNCTIONS(TProductionJob)

public:
    explicit TJobFile(const QString& path)
        : m_path(path)
    {
        const TFileRead file = ReadRegularFile(path, MaxJobBytes + 1);
        if (file.status == TFileReadStatus::Missing)
            throw QeltaError(tr("作业文件“%1”不存在。").arg(QDir::toNativeSeparators(path)));
        if (file.status == TFileReadStatus::NotRegular)
            throw QeltaError(tr("作业文件“%1”不是普通文件。").arg(QDir::toNativeSeparators(path)));
        if (file.status == TFileReadStatus::Failed)
            throw QeltaError(tr("无法读取作业文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.error));
        if (!file.complete)
            throw QeltaError(tr("作业文件“%1”太大，不像是作业文件。").arg(QDir::toNativeSeparators(path)));
        // The settings file's own reader: the same byte order mark, comment and quote rules.
        const TIniFile ini(path);
        QString section;
        for (const TIniFile::TEntry& entry : ini.entries()) {
            const int number = entry.line;
            if (entry.kind == TIniFile::TEntry::Blank)
                continue;
            if (entry.kind == TIniFile::TEntry::Section) {
                section = entry.name.toLower();
                if (!KnownKeys().contains(section))
                    throw error(
                        number, tr("没有 [%1] 这一节（可用的是 [Job]、[Serial] 和 [Lanes]）。").arg(entry.name));
                m_sections << section;
                continue;
            }
            if (entry.kind != TIniFile::TEntry::Key || entry.name.isEmpty() || section.isEmpty())
                throw error(number, tr("这一行既不是“[节]”也不是“键=值”。"));
            const QString key = entry.name.toLower();
            const bool lane = section == QLatin1String("lanes")
                && QRegularExpression(QStringLiteral("^lane[1-8]$")).match(key).hasMatch();
            if (!lane && !KnownKeys()[section].contains(key)) {
                throw error(number,
                    section == QLatin1String("lanes") ? tr("[Lanes] 里没有“%1”：只能有 lane1 到 lane8。").arg(key)
                                                      : tr("[%1] 里没有“%2”这个键。").arg(SectionName(section), key));
            }
            if (m_values.contains(section + QLatin1Char('/') + key))
                throw error(
                    number, tr("“%1”已在第 %2 行给出。").arg(key).arg(m_values[section + QLatin1Char('/') + key].line));
            m_values.insert(section + QLatin1Char('/') + key, { entry.value, number });
        }
    }

    static QString SectionName(const QString& section)
    {
        return section == QLatin1String("job")   ? QStringLiteral("Job")
            : section == QLatin1String("serial") ? QStringLiteral("Serial")
                                                 : QStringLiteral("Lanes");
    }

    QString path() const { return m_path; }

    bool hasSection(const QString& section) const { return m_sections.contains(section); }

    std::optional<TValue> value(const QString& section, const QString& key) const
    {
        const auto it = m_values.constFind(section + QLatin1Char('/') + key);
        if (it == m_values.constEnd())
            return std::nullopt;
        return *it;
    }

    QString text(const QString& section, const QString& key, const QString& def = QString()) const
    {
        const auto v = value(section, key);
        return v ? v->text : def;
    }

    QeltaError error(int line, const QString& what) const
    {
        return QeltaError(tr("作业文件“%1”第 %2 行：%3").arg(QDir::toNativeSeparators(m_path)).arg(line).arg(what));
    }

    QeltaError error(const QString& section, const QString& key, const QString& what) const
    {
        const auto v = value(section, key);
        if (v)
            return error(v->line, tr("%1=%2：%3").arg(key, v->text, what));
        return QeltaError(tr("作业文件“%1”：[%2] 缺少“%3”：%4")
                              .arg(QDir::toNativeSeparators(m_path), SectionName(section), key, what));
    }

    /** A whole number (decimal or 0x hex) within the range, or def when the key is missing. */
    quint64 number(const QString& section, const QString& key, quint64 def, quint64 min, quint64 max) const
    {
        const auto v = value(section, key);
        if (!v)
            return def;
        bool ok = false;
        const QString t = v->text;
        const quint64 n = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toULongLong(&ok, 16)
                                                                                 : t.toULongLong(&ok, 10);
        if (!ok || n < min || n > max)
            throw error(section, key, tr("应为 %1 到 %2 的整数。").arg(min).arg(max));
        return n;
    }

    bool flag(const QString& section, const QString& key, bool def) const
    {
        const auto v = value(section, key);
        if (!v)
            return def;
        const QString t = v->text.toLower();
        if (t == QLatin1String("1") || t == QLatin1String("yes") || t == QLatin1String("true"))
            return true;
        if (t == QLatin1String("0") || t == QLatin1String("no") || t == QLatin1String("false"))
            return false;
        throw error(section, key, tr("应为 1 或 0。"));
    }

private:
    QString m_path;
    QStringList m_sections;
    QHash<QString, TValue> m_values;
};

QString FromJobFolder(const QString& jobPath, const QString& name)
{
    if (name.isEmpty())
        return name;
    const QString path = QDir::isAbsolutePath(name) ? name : QFileInfo(jobPath).absoluteDir().filePath(name);
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

bool IsLptPort(const QString& port)
{
    return QRegularExpression(QStringLiteral("^lpt[1-3]$"), QRegularExpression::CaseInsensitiveOption)
        .match(port)
        .hasMatch();
}

// A serial adapter's port: a device path, a COM port, or one of avrdude's own ("net:HOST:PORT");
// not empty, "usb" or a parallel port.
bool IsSerialPortText(const QString& port)
{
    return !port.isEmpty() && !IsLptPort(port) && !port.startsWith(QLatin1String("usb"), Qt::CaseInsensitive);
}

// The adapter: its place in the window's adapter list (as config.ini's "programmer") or avrdude's
// programmer id, one the list has or any other.
void ReadAdapter(const TJobFile& file, TSetupModel& setup, TProductionJob& job)
{
    const QString programmer = file.text(JobSection, QStringLiteral("programmer"), QStringLiteral("0"));
    bool isAdapterIndex = false;
    const int adapterIndex = programmer.toInt(&isAdapterIndex);
    const TAdapter* adapter
        = isAdapterIndex ? FindAdapter(AdapterIdAt(adapterIndex)) : FindAdapter(programmer.toLower());
    if (adapter) {
        setup.setAdapter(QLatin1String(adapter->id));
        job.programmerText = QLatin1String(adapter->name);
    } else if (!isAdapterIndex
        && QRegularExpression(QStringLiteral("^[A-Za-z][A-Za-z0-9_.+-]*$")).match(programmer).hasMatch()) {
        setup.setAdapter(programmer);
        job.programmerText = programmer;
    } else {
        throw file.error(JobSection, QStringLiteral("programmer"),
            TProductionJob::tr("应为 0（并口 STK200/300）、1（USBasp）或 avrdude 的编程器名。"));
    }
}

// A chip the device table does not have may be one of the job's avrdude: it is asked then, and
// waited for (a batch has nothing else to do before it knows its chip).
void LearnPartsOfAvrdude(const TJobFile& file, const QString& avrdude)
{
    const QString mcu = file.text(JobSection, QStringLiteral("mcu"));
    bool isIndex = false;
    mcu.toInt(&isIndex);
    if (mcu.isEmpty() || isIndex || DeviceNamed(mcu) || FindDevice(mcu) || FindDevice(mcu.toLower()))
        return;
    for (const TDevice& device : Devices()) {
        if (mcu.compare(QLatin1String(device.name), Qt::CaseInsensitive) == 0)
            return;
    }
    if (const std::optional<std::vector<TAvrdudePart>> parts = AskAvrdudeParts(avrdude))
        SetAvrdudeParts(*parts);
}

// The chip: an index of the device list or its name ("ATmega88") or avrdude's code ("m88"), with
// the fuse and lock bytes its facts give it, as the window loads them when the chip is chosen.
void ReadChip(const TJobFile& file, TSetupModel& setup)
{
    const QString mcu = file.text(JobSection, QStringLiteral("mcu"));
    if (mcu.isEmpty())
        throw file.error(JobSection, QStringLiteral("mcu"), TProductionJob::tr("要编程哪种芯片？"));
    // A number is a place in the device list, as config.ini's "mcu" keeps it; it becomes the
    // chip's id here, and nothing after this line sees the place.
    bool isIndex = false;
    const int index = mcu.toInt(&isIndex);
    const TDevice* chip = nullptr;
    if (isIndex) {
        if (index >= 0 && index < DeviceCount)
            chip = &Devices()[std::size_t(index)];
    } else {
        for (const TDevice& device : Devices()) {
            if (!chip && mcu.compare(QLatin1String(device.name), Qt::CaseInsensitive) == 0)
                chip = &device;
        }
        for (const TDevice* device : AvrdudeOnlyDevices()) {
            if (!chip && mcu.compare(QString::fromUtf8(device->name), Qt::CaseInsensitive) == 0)
                chip = device;
        }
        if (!chip)
            chip = FindDevice(mcu);
        if (!chip)
            chip = FindDevice(mcu.toLower());
    }
    if (!chip)
        throw file.error(JobSection, QStringLiteral("mcu"), TProductionJob::tr("器件列表里没有这种芯片。"));
    setup.setPart(QLatin1String(chip->code));
    setup.loadFuseDefaults();
}

// The images, each read whole now: a damaged one would otherwise be found by avrdude only after it
// erased the first chip, and then on every chip after it. An avr-gcc ELF as the FLASH image is
// taken as the window takes it: its EEPROM is written from it while no eeprom= is named, and its
// fuse and lock bytes become the setup's. Returns whether it brought such bytes.
bool ReadImages(const TJobFile& file, TSetupModel& setup, const QString& jobPath, const TDeviceFacts* facts)
{
    setup.setFlashFile(FromJobFolder(jobPath, file.text(JobSection, QStringLiteral("flash"))));
    setup.setEepromFile(FromJobFolder(jobPath, file.text(JobSection, QStringLiteral("eeprom"))));
    setup.setOption(TRunOption::Flash, !setup.flashFile().isEmpty());
    setup.setOption(TRunOption::Eeprom, !setup.eepromFile().isEmpty());
    if (!setup.eepromFile().isEmpty() && !setup.chipHasEeprom()) {
        throw file.error(JobSection, QStringLiteral("eeprom"),
            TProductionJob::tr("%1 没有 EEPROM，不能写入文件“%2”。")
                .arg(QLatin1String(FindDevice(setup.part())->name), setup.eepromFile()));
    }
    const struct {
        const char* key;
        QString name;
        int bytes;
        const char* memory;
    } images[] = { { "flash", setup.flashFile(), facts ? facts->flashBytes : 0, "FLASH" },
        { "eeprom", setup.eepromFile(), facts ? facts->eepromBytes : 0, "EEPROM" } };
    bool elfFuses = false;
    for (const auto& image : images) {
        if (image.name.isEmpty())
            continue;
        if (!QFileInfo(image.name).isFile())
            throw file.error(
                JobSection, QLatin1String(image.key), TProductionJob::tr("文件“%1”不存在。").arg(image.name));
        if (image.name == setup.flashFile() && TElfFile::IsElfFile(image.name)) {
            try {
                elfFuses = setup.takeElfFlash(image.name);
            } catch (const QeltaError& e) {
                throw file.error(JobSection, QLatin1String(image.key), e.message());
            }
            setup.setOption(
                TRunOption::Eeprom, setup.option(TRunOption::Eeprom) || setup.commandOptions().eepromFromFlash);
            continue;
        }
        // avrdude also takes ELF EEPROM and Motorola S-record images; those it checks itself.
        if (IsElfOrSRecord(image.name))
            continue;
        TIntelHex hex;
        try {
            hex = TIntelHex::ReadFile(image.name);
        } catch (const QeltaError& e) {
            throw file.error(JobSection, QLatin1String(image.key), e.message());
        }
        const std::optional<quint32> highest = hex.highest();
        if (image.bytes > 0 && highest && *highest >= quint32(image.bytes)) {
            throw file.error(JobSection, QLatin1String(image.key),
                TProductionJob::tr("文件“%1”写到地址 0x%2，超出了 %3 的 %4（%5 字节）。")
                    .arg(image.name)
                    .arg(*highest, 0, 16)
                    .arg(facts->device, QLatin1String(image.memory))
                    .arg(image.bytes));
        }
    }
    return elfFuses;
}

// Verify, erase, the programming clock and a serial adapter's baud rate; no progress bars, which
// are of no use in a log of one line per chip.
void ReadRunOptions(const TJobFile& file, TSetupModel& setup)
{
    setup.setOption(TRunOption::Verify, file.flag(JobSection, QStringLiteral("verify"), true));
    setup.setOption(TRunOption::Erase, file.flag(JobSection, QStringLiteral("erase"), true));
    setup.setOption(TRunOption::Progress, false);
    setup.setOption(TRunOption::DeviceInfo, false);
    const quint64 bitClock = file.number(JobSection, QStringLiteral("bitclock"), 0, 0, 1000000);
    if (bitClock != 0 && !ProgrammingClock::IsChoice(int(bitClock)))
        throw file.error(JobSection, QStringLiteral("bitclock"), TProductionJob::tr("不是程序提供的编程时钟之一。"));
    setup.setBitClockUs(int(bitClock));
    // 0: the adapter's usual one, as in the window.
    setup.setBaud(int(file.number(JobSection, QStringLiteral("baud"), 0, 0, 10000000)));
}

// The fuse and lock bytes of the .fuse file, those the chip has; without one, those of the FLASH
// image's ELF (elfFuses), or none. The file is taken as the window's fuse file Load (sbnLoad) takes
// it, except that a byte the chip lacks is not written.
void ReadFuses(const TJobFile& file, TSetupModel& setup, TProductionJob& job, bool elfFuses)
{
    job.fusesPath = FromJobFolder(job.path, file.text(JobSection, QStringLiteral("fuses")));
    bool fuse = false;
    bool lock = false;
    if (job.fusesPath.isEmpty() && elfFuses) {
        for (int index = 0; index < setup.fuseByteCount(); ++index)
            (setup.fuseByteState(index).lock ? lock : fuse) |= setup.bytePresent(index);
    }
    if (!job.fusesPath.isEmpty()) {
        // The .fuse file stands for the ELF's bytes: the chip's own are where the file has none.
        if (elfFuses)
            setup.loadFuseDefaults();
        try {
            if (setup.hasNamedFuses()) {
                setup.applyNamedFuseFile(ReadNamedFuseFile(job.fusesPath), job.fusesPath);
            } else {
                const auto bytes = ReadFuseFile(job.fusesPath);
                for (int group = 0; group < FuseGroupCount; ++group) {
                    setup.setBytePresent(group, setup.bytePresent(group) && bytes[group].has_value());
                    if (bytes[group])
                        setup.setFuseByte(group, *bytes[group]);
                }
            }
        } catch (const QeltaError& e) {
            throw file.error(JobSection, QStringLiteral("fuses"), e.message());
        }
        for (int index = 0; index < setup.fuseByteCount(); ++index)
            (setup.fuseByteState(index).lock ? lock : fuse) |= setup.bytePresent(index);
        if (!fuse && !lock)
            throw file.error(
                JobSection, QStringLiteral("fuses"), TProductionJob::tr("文件里没有这种芯片的熔丝位或加密位。"));
    }
    setup.setOption(TRunOption::Fuse, fuse);
    setup.setOption(TRunOption::Lock, lock);
}

// Each setting the write guard would ask about must be named in allow_risky: a batch never asks.
void CheckRisks(const TJobFile& file, const TSetupModel& setup, TProductionJob& job, const TDeviceFacts* facts)
{
    for (const QString& name :
        file.text(JobSection, QStringLiteral("allow_risky")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        job.allowRisky << name.trimmed().toUpper();
    if (!facts)
        return;
    QList<TFuseWriteGuard::TRisk> risks;
    // A part only avrdude knows: the program cannot judge any byte, so writing one at all is the risk.
    if (facts->avrdudeOnly && !WrittenNamedFuses(setup.commandOptions(), TOperationKind::opProgram).empty()) {
        risks << TFuseWriteGuard::TRisk { QStringLiteral("NOFACTS"),
            TProductionJob::tr("QELTA 没有 %1 的熔丝资料，说不出作业要写的字节有什么作用。").arg(facts->device) };
    } else if (setup.hasNamedFuses()) {
        TFuseWriteGuard::TNamedBytes written;
        for (const auto& [name, value] : setup.namedFuseFile().bytes)
            written.insert(name, value);
        risks = TFuseWriteGuard::NamedRisks(*facts, written, {});
    } else {
        const TCommandOptions o = setup.commandOptions();
        risks = TFuseWriteGuard::Risks(*facts, WrittenFuseBytes(o, TOperationKind::opProgram), TFuseBytes {},
            VerifiesBeforeLock(o, TOperationKind::opProgram), o.bitClockUs);
    }
    // Without a .fuse file the bytes written are those of the FLASH image's ELF.
    const QString source = job.fusesPath.isEmpty() ? QStringLiteral("flash") : QStringLiteral("fuses");
    for (const TFuseWriteGuard::TRisk& risk : risks) {
        if (!job.allowRisky.contains(risk.id)) {
            throw file.error(JobSection, source,
                TProductionJob::tr("%1 要让作业写入它，请在 [Job] 里加上 allow_risky=%2。")
                    .arg(risk.sentence, risk.id));
        }
    }
}

// [Job]: the setup of the window's Program run, how chips arrive and the log.
void ReadJobSection(const TJobFile& file, TSetupModel& setup, TProductionJob& job)
{
    if (!file.hasSection(JobSection))
        throw QeltaError(
            TProductionJob::tr("作业文件“%1”没有 [Job] 一节。").arg(QDir::toNativeSeparators(file.path())));
    ReadAdapter(file, setup, job);
    ReadChip(file, setup);
    const TDeviceFacts* facts = DeviceFactsForCode(setup.part());
    const bool elfFuses = ReadImages(file, setup, job.path, facts);
    ReadRunOptions(file, setup);
    ReadFuses(file, setup, job, elfFuses);
    if (!setup.option(TRunOption::Flash) && !setup.option(TRunOption::Eeprom) && !setup.option(TRunOption::Fuse)
        && !setup.option(TRunOption::Lock) && !file.hasSection(SerialSection))
        throw QeltaError(TProductionJob::tr("作业文件“%1”什么也不写：请给出 flash、eeprom 或 fuses。")
                             .arg(QDir::toNativeSeparators(file.path())));
    CheckRisks(file, setup, job, facts);

    const QString wait = file.text(JobSection, QStringLiteral("wait"), QStringLiteral("none")).toLower();
    if (wait != QLatin1String("none") && wait != QLatin1String("detect"))
        throw file.error(
            JobSection, QStringLiteral("wait"), TProductionJob::tr("应为 none（一片接一片）或 detect（等芯片放上）。"));
    job.detect = wait == QLatin1String("detect");

    const QString log = file.text(JobSection, QStringLiteral("log"));
    job.logPath = FromJobFolder(
        file.path(), log.isEmpty() ? QFileInfo(file.path()).completeBaseName() + QStringLiteral(".csv") : log);
    const QString logFolder = QFileInfo(job.logPath).absolutePath();
    if (!QFileInfo(logFolder).isDir())
        throw file.error(JobSection, QStringLiteral("log"),
            TProductionJob::tr("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(logFolder)));
}

// [Serial]: where each chip's number goes and which numbers are handed out. The memory it goes to
// is then written by every run, from the chip's own image.
void ReadSerialSection(const TJobFile& file, TSetupModel& setup, TProductionJob& job)
{
    TSerialSettings& s = job.serial;
    s.enabled = file.hasSection(SerialSection);
    if (!s.enabled)
        return;
    const TDeviceFacts* facts = DeviceFactsForCode(setup.part());
    const QString memory = file.text(SerialSection, QStringLiteral("memory"), QStringLiteral("eeprom")).toLower();
    if (memory == QLatin1String("eeprom"))
        s.memory = TSerialMemory::Eeprom;
    else if (memory == QLatin1String("flash"))
        s.memory = TSerialMemory::Flash;
    else if (memory == QLatin1String("userrow") && facts && facts->userRowBytes > 0)
        s.memory = TSerialMemory::UserRow;
    else if (memory == QLatin1String("userrow"))
        throw file.error(
            SerialSection, QStringLiteral("memory"), TProductionJob::tr("这种芯片没有用户行（user row）。"));
    else
        throw file.error(
            SerialSection, QStringLiteral("memory"), TProductionJob::tr("应为 eeprom、flash 或 userrow。"));
    s.layout.size = int(file.number(SerialSection, QStringLiteral("size"), 2, 1, 8));
    const QString format = file.text(SerialSection, QStringLiteral("format"), QStringLiteral("le")).toLower();
    if (format == QLatin1String("le"))
        s.layout.format = TSerialFormat::LittleEndian;
    else if (format == QLatin1String("be"))
        s.layout.format = TSerialFormat::BigEndian;
    else if (format == QLatin1String("ascii"))
        s.layout.format = TSerialFormat::AsciiDecimal;
    else
        throw file.error(SerialSection, QStringLiteral("format"), TProductionJob::tr("应为 le、be 或 ascii。"));
    const int memorySize = !facts            ? 0
        : s.memory == TSerialMemory::Eeprom  ? facts->eepromBytes
        : s.memory == TSerialMemory::UserRow ? facts->userRowBytes
                                             : facts->flashBytes;
    const quint64 maxAddress = memorySize > 0 ? quint64(memorySize - s.layout.size) : 0xFFFFFFFFull;
    s.address = quint32(file.number(SerialSection, QStringLiteral("address"), 0, 0, maxAddress));
    constexpr quint64 any = std::numeric_limits<quint64>::max();
    s.start = file.number(SerialSection, QStringLiteral("start"), 1, 0, any);
    s.step = file.number(SerialSection, QStringLiteral("step"), 1, 1, any);
    if (file.value(SerialSection, QStringLiteral("last")))
        s.last = file.number(SerialSection, QStringLiteral("last"), 0, s.start, any);
    if (!SerialFits(s.start, s.layout))
        throw file.error(
            SerialSection, QStringLiteral("start"), TProductionJob::tr("放不进 %1 个字节。").arg(s.layout.size));
    if (s.last && !SerialFits(*s.last, s.layout))
        throw file.error(
            SerialSection, QStringLiteral("last"), TProductionJob::tr("放不进 %1 个字节。").arg(s.layout.size));
    const QString state = file.text(SerialSection, QStringLiteral("state"));
    s.statePath = FromJobFolder(
        file.path(), state.isEmpty() ? QFileInfo(file.path()).completeBaseName() + QStringLiteral(".serial") : state);
    if (s.memory == TSerialMemory::Flash && !setup.option(TRunOption::Flash))
        throw file.error(SerialSection, QStringLiteral("memory"),
            TProductionJob::tr("序列号要写进 FLASH，但 [Job] 没有给出 flash 文件。"));
    if (s.memory == TSerialMemory::Flash)
        setup.setOption(TRunOption::Flash, true);
    else if (s.memory == TSerialMemory::Eeprom)
        setup.setOption(TRunOption::Eeprom, true);
}

// [Lanes]: one adapter each; without the section, the one adapter [Job]'s "port" names. The setup's
// port box holds the first lane's; each lane's run is given its own port ("-P") in its place.
void ReadLanesSection(const TJobFile& file, TSetupModel& setup, TProductionJob& job)
{
    const QString adapter = setup.adapter();
    if (file.hasSection(LanesSection)) {
        for (int lane = 1; lane <= TProductionJob::MaxLanes; ++lane) {
            const QString key = QStringLiteral("lane%1").arg(lane);
            const QString port = file.text(LanesSection, key).trimmed();
            if (port.isEmpty())
                continue;
            for (const QString& other : std::as_const(job.lanePorts)) {
                if (TProductionJob::PortArgumentFor(other) == TProductionJob::PortArgumentFor(port))
                    throw file.error(LanesSection, key, TProductionJob::tr("这个端口已经给了另一条通道。"));
            }
            if (IsParallelAdapter(adapter) && !IsLptPort(port))
                throw file.error(LanesSection, key, TProductionJob::tr("并口编程器的端口应为 LPT1、LPT2 或 LPT3。"));
            if (IsSerialAdapter(adapter) && !IsSerialPortText(port))
                throw file.error(
                    LanesSection, key, TProductionJob::tr("串口编程器的端口应为一个串口，例如 /dev/ttyACM0 或 COM3。"));
            job.lanePorts << port;
        }
        if (job.lanePorts.isEmpty())
            throw QeltaError(
                TProductionJob::tr("作业文件“%1”：[Lanes] 里没有通道。").arg(QDir::toNativeSeparators(file.path())));
    } else {
        QString port = file.text(JobSection, QStringLiteral("port"));
        bool portIndex = false;
        const int n = port.toInt(&portIndex);
        if (portIndex) {
            const QStringList items = PortItems(adapter);
            if (n < 0 || n >= items.size())
                throw file.error(JobSection, QStringLiteral("port"), TProductionJob::tr("没有这个端口。"));
            port = items[n];
        }
        if (IsSerialAdapter(adapter) && !IsSerialPortText(port))
            throw file.error(JobSection, QStringLiteral("port"),
                TProductionJob::tr("串口编程器的端口应为一个串口，例如 /dev/ttyACM0 或 COM3。"));
        if (port.isEmpty())
            port = IsParallelAdapter(adapter) ? QStringLiteral("LPT1") : QStringLiteral("usb");
        if (IsParallelAdapter(adapter) && !IsLptPort(port))
            throw file.error(
                JobSection, QStringLiteral("port"), TProductionJob::tr("并口编程器的端口应为 LPT1、LPT2 或 LPT3。"));
        job.lanePorts << port;
    }
    setup.setPortText(job.lanePorts.first());
}

} // namespace

QString TProductionJob::PortArgumentFor(const QString& port)
{
    if (port.isEmpty() || port.compare(QLatin1String("usb"), Qt::CaseInsensitive) == 0)
        return port.toLower();
        // A parallel port by its name as the window lists it; anything else (usb:SERIAL, a device
        // path, net:HOST:PORT) goes to avrdude as written: a USBasp's serial number keeps its case.
        // On Windows, COM10 and up by the name Windows opens them by.
#ifdef Q_OS_WIN
    const bool windows = true;
#else
    const bool windows = false;
#endif
    return IsLptPort(port) ? PortArgument(port) : SerialPortArgument(port, windows);
}

TProductionJob TProductionJob::Load(const QString& path, const QString& appDir, const QString& avrdudeSetting)
{
    const TJobFile file(path);
    TProductionJob result;
    result.path = QFileInfo(path).absoluteFilePath();
    const QString avrdude = AvrdudeProgram(appDir, file.text(JobSection, QStringLiteral("avrdude"), avrdudeSetting));
    LearnPartsOfAvrdude(file, avrdude);
    // The job is read into the setup the window would have for its Program run, and the run's
    // options are that setup's, so a job and the window cannot make different command lines.
    TSetupModel setup;
    ReadJobSection(file, setup, result);
    ReadSerialSection(file, setup, result);
    ReadLanesSection(file, setup, result);
    result.options = setup.commandOptions();

    TCommandOptions& o = result.options;
    o.appDir = appDir;
    o.avrdude = avrdude;
    // Where the avrdude came from, for the message when it is not there when the batch starts.
    if (file.value(JobSection, QStringLiteral("avrdude")))
        result.avrdudeMissing
            = file.error(JobSection, QStringLiteral("avrdude"), tr("没有这个程序，或它不能运行。")).message();
    else
        result.avrdudeMissing
            = tr("作业文件“%1”：avrdude“%2”不存在或不能运行：请在 [Job] 里用 avrdude= 指明它，或在程序设置里设置。")
                  .arg(QDir::toNativeSeparators(path), o.avrdude);
    return result;
}
