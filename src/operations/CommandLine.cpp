// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/CommandLine.h"

#include "base/Adapters.h"
#include "base/Devices.h"
#include "base/SerialPorts.h"
#include "fuses/FuseModel.h"
#include "operations/ElfHexFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <iterator>

namespace {

#ifdef Q_OS_WIN
const QLatin1String binDirName("bin\\");
const QLatin1String avrdudeFileName("avrdude.exe");
#else
const QLatin1String binDirName("bin/");
const QLatin1String avrdudeFileName("avrdude");
#endif

/** Collects the pieces of one command line twice: as the text the user sees and as the child's arguments. */
class TCommandBuilder {
public:
    explicit TCommandBuilder(TCommandLine& line)
        : m_line(line)
    {
    }

    void option(const char* option)
    {
        m_line.display += QLatin1Char(' ') + QLatin1String(option);
        m_line.arguments << QLatin1String(option);
    }

    void option(const char* option, const QString& value)
    {
        m_line.display += QLatin1Char(' ') + QLatin1String(option) + QLatin1Char(' ') + value;
        m_line.arguments << QLatin1String(option) << value;
    }

    // -U memory:op:"file":format. The quotes are only for the reader of the
    // display; the argument carries the name as it is. avrdude takes the
    // memory up to the first colon and the format after the last one, so a
    // name holding colons is safe as long as the format is always given.
    // Names are shown and passed with the platform's separators (backslashes
    // on Windows, where a file dialog answers with slashes).
    void fileTransfer(const QString& memoryAndOp, const QString& file, const char* format)
    {
        const QString fileName = QDir::toNativeSeparators(file);
        const QString tail = QLatin1Char(':') + QLatin1String(format);
        m_line.display += QStringLiteral(" -U ") + memoryAndOp + QLatin1Char('"') + fileName + QLatin1Char('"') + tail;
        m_line.arguments << QStringLiteral("-U");
        m_line.files.append({ int(m_line.arguments.size()), memoryAndOp, fileName, tail,
            memoryAndOp.endsWith(QLatin1String(":r:")) });
        m_line.arguments << memoryAndOp + fileName + tail;
    }

private:
    TCommandLine& m_line;
};

bool EepromNamed(const TCommandOptions& options) { return options.eeprom && !options.eepromText.trimmed().isEmpty(); }

void AddFuseWrites(TCommandBuilder& builder, const TCommandOptions& options, TOperationKind kind)
{
    for (const TNamedFuse& fuse : WrittenNamedFuses(options, kind))
        builder.option("-U", fuse.memory + QStringLiteral(":w:") + NamedFuseValueText(fuse) + QStringLiteral(":m"));
    const auto bytes = WrittenFuseBytes(options, kind);
    for (int group = 0; group < FuseGroupCount; ++group) {
        if (!bytes[group])
            continue;
        builder.option("-U",
            QLatin1String(FuseGroups()[group].memory) + QStringLiteral(":w:") + ByteText(*bytes[group])
                + QStringLiteral(":m"));
    }
}

void AddFuseReads(TCommandBuilder& builder, const TCommandOptions& options, bool fuses, bool lock)
{
    for (const TNamedFuse& fuse : options.namedFuses) {
        if (fuse.present && (fuse.lock ? lock : fuses))
            builder.fileTransfer(fuse.memory + QStringLiteral(":r:"),
                DataFilePath(options, NamedFuseReadbackFile(fuse.memory)), "d");
    }
    for (int group = 0; group < FuseGroupCount; ++group) {
        const bool wanted = group == fgLock ? lock : fuses;
        if (!wanted || !options.groupPresent[group])
            continue;
        const TFuseGroupInfo& info = FuseGroups()[group];
        builder.fileTransfer(QLatin1String(info.memory) + QStringLiteral(":r:"),
            DataFilePath(options, QLatin1String(info.readbackFile)), "d");
    }
}

QString ExitModeText(const TCommandOptions& options)
{
    QStringList modes;
    if (options.reset)
        modes << QStringLiteral("reset");
    if (options.noReset)
        modes << QStringLiteral("noreset");
    if (options.vcc)
        modes << QStringLiteral("vcc");
    if (options.noVcc)
        modes << QStringLiteral("novcc");
    return modes.join(QLatin1Char(','));
}

} // namespace

QString BinFilePath(const QString& appDir, const QString& fileName) { return appDir + binDirName + fileName; }

QString DataFilePath(const TCommandOptions& options, const QString& fileName)
{
    return options.dataDir.isEmpty() ? BinFilePath(options.appDir, fileName) : options.dataDir + fileName;
}

QString AvrdudePath(const QString& appDir) { return BinFilePath(appDir, avrdudeFileName); }

QString AvrdudeProgram(const QString& appDir, const QString& setting)
{
    const QString value = setting.trimmed();
    if (value.isEmpty())
        return AvrdudePath(appDir);
    if (!value.contains(QLatin1Char('/')) && !value.contains(QDir::separator())) {
        const QString found = QStandardPaths::findExecutable(value);
        return found.isEmpty() ? value : QDir::toNativeSeparators(found);
    }
    if (QDir::isAbsolutePath(value))
        return QDir::toNativeSeparators(value);
    return QDir::toNativeSeparators(appDir + value);
}

QString DetectionPart(const TCommandOptions& options)
{
    const QString part = options.part;
    const TChipInterfaces reached = AdapterInterfaces(options.programmer);
    const TDevice* chosen = FindDevice(part);
    if (!chosen || reached.testFlag(chosen->chipInterface))
        return part;
    for (const TDevice& device : Devices()) {
        if (reached.testFlag(device.chipInterface))
            return QLatin1String(device.code);
    }
    return part;
}

QString PortArgument(const QString& portText)
{
    const QString port = portText.toLower();
#ifndef Q_OS_WIN
    // avrdude on Linux opens a parallel port by its device path; "lpt1" would
    // be taken as a file name and fail.
    if (port == QLatin1String("lpt1"))
        return QStringLiteral("/dev/parport0");
    if (port == QLatin1String("lpt2"))
        return QStringLiteral("/dev/parport1");
    if (port == QLatin1String("lpt3"))
        return QStringLiteral("/dev/parport2");
#endif
    return port;
}

bool IsUsbSerialNumberPort(const QString& port)
{
    static const QRegularExpression serial(QStringLiteral("^usb:[A-Za-z0-9][A-Za-z0-9_.:-]*$"));
    return serial.match(port).hasMatch();
}

QString UsbPortForText(const QString& text)
{
    const QString value = text.trimmed();
    if (value.isEmpty() || value.compare(QLatin1String("usb"), Qt::CaseInsensitive) == 0)
        return QString();
    const QString port = value.startsWith(QLatin1String("usb:"), Qt::CaseInsensitive)
        ? QStringLiteral("usb:") + value.mid(4)
        : QStringLiteral("usb:") + value;
    return IsUsbSerialNumberPort(port) ? port : QString();
}

TPortOptions PortOptions(const TCommandOptions& options)
{
    const QString programmer = options.programmer;
    const TAdapter* adapter = FindAdapter(programmer);
    TPortOptions result;
#ifdef Q_OS_WIN
    const bool windows = true;
#else
    const bool windows = false;
#endif
    const int baud = options.baud > 0 ? options.baud : DefaultBaud(programmer);
    if (!adapter) {
        // Another avrdude programmer: what the user chose for it, else avrdude's own default.
        result.port = !options.portArgument.isEmpty() ? options.portArgument
                                                      : SerialPortArgument(options.serialPort, windows);
        if (options.baud > 0)
            result.baud = QString::number(options.baud);
        return result;
    }
    switch (adapter->port) {
    case TPortKind::Parallel:
        result.port = options.portArgument.isEmpty() ? PortArgument(options.portText) : options.portArgument;
        break;
    case TPortKind::Usb:
        // One of several adapters of a kind, by its serial number ("usb:J41800012345").
        result.port = !options.portArgument.isEmpty() ? options.portArgument
            : IsUsbSerialNumberPort(options.serialPort) ? options.serialPort
            : adapter->usbPort                          ? QStringLiteral("usb")
                                                        : QString();
        break;
    case TPortKind::Serial:
        result.port = !options.portArgument.isEmpty()          ? options.portArgument
            : IsUsbSerialNumberPort(options.serialPort) ? QString()
                                                        : SerialPortArgument(options.serialPort, windows);
        result.baud = QString::number(baud);
        break;
    }
    return result;
}

std::array<std::optional<std::uint8_t>, FuseGroupCount> WrittenFuseBytes(const TCommandOptions& options, TOperationKind kind)
{
    std::array<std::optional<std::uint8_t>, FuseGroupCount> bytes;
    if (kind != TOperationKind::opProgram && kind != TOperationKind::opFuseWrite)
        return bytes;
    for (int group = 0; group < FuseGroupCount; ++group) {
        const bool wanted = kind == TOperationKind::opFuseWrite || (group == fgLock ? options.lock : options.fuse);
        if (wanted && options.groupPresent[group])
            bytes[group] = options.fuseBytes[group];
    }
    return bytes;
}

QString NamedFuseReadbackFile(const QString& memory) { return QStringLiteral("fuse-%1.hex").arg(memory); }

QString NamedFuseValueText(const TNamedFuse& fuse)
{
    if (fuse.size <= 1)
        return ByteText(int(fuse.value & 0xFFU));
    QStringList bytes;
    for (int n = 0; n < fuse.size && n < 4; ++n)
        bytes << ByteText(int((fuse.value >> (8 * n)) & 0xFFU));
    return bytes.join(QLatin1Char(','));
}

std::vector<TNamedFuse> WrittenNamedFuses(const TCommandOptions& options, TOperationKind kind)
{
    std::vector<TNamedFuse> written;
    for (const TNamedFuse& fuse : options.namedFuses) {
        const bool wanted = kind == TOperationKind::opFuseWrite
            || (kind == TOperationKind::opProgram && (fuse.lock ? options.lock : options.fuse));
        if (wanted && fuse.present && !fuse.unchanged)
            written.push_back(fuse);
    }
    return written;
}

bool EepromFromFlashElf(const TCommandOptions& options)
{
    return options.eeprom && options.flashElf && options.eepromFromFlash && !EepromNamed(options);
}

bool UserRowFromFlashElf(const TCommandOptions& options)
{
    return options.flash && options.flashElf && options.userRowFromFlash && options.userRowText.isEmpty();
}

bool VerifiesBeforeLock(const TCommandOptions& options, TOperationKind kind)
{
    // avrdude verifies each memory right after writing it, and the lock byte comes last.
    return kind == TOperationKind::opProgram && options.verify
        && (options.flash || EepromNamed(options) || EepromFromFlashElf(options));
}

namespace {

// The program, the chip, the adapter and its port and clock, and the general option boxes.
void AddHead(TCommandLine& line, TCommandBuilder& builder, const TCommandOptions& options, TOperationKind kind)
{
    line.program = options.avrdude.isEmpty() ? AvrdudePath(options.appDir) : options.avrdude;
    line.display = line.program;

    builder.option("-p", kind == TOperationKind::opDetect ? DetectionPart(options) : options.part);
    const QString programmer = options.programmer;
    builder.option("-c", programmer);
    const TPortOptions port = PortOptions(options);
    // A parallel adapter is always given its port, an empty one as it is (avrdude names it).
    if (!port.port.isEmpty() || IsParallelAdapter(programmer))
        builder.option("-P", port.port);
    if (!port.baud.isEmpty())
        builder.option("-b", port.baud);
    // A serial adapter has a baud rate in the programming clock's place: a clock chosen for another
    // adapter is not passed on to it.
    if (options.bitClockUs > 0 && !IsSerialAdapter(programmer))
        builder.option("-B", QString::number(options.bitClockUs));

    if (!options.verify)
        builder.option("-V");
    if (!options.erase)
        builder.option("-D");
    else if (kind == TOperationKind::opProgram && options.flash && options.passChipErase)
        builder.option("-e");
    if (!options.progress)
        builder.option("-q");
    if (options.delay)
        builder.option("-v");
}

void AddExitMode(TCommandBuilder& builder, const TCommandOptions& options)
{
    const QString exitMode = ExitModeText(options);
    if (!exitMode.isEmpty())
        builder.option("-E", exitMode);
}

} // namespace

TCommandLine BuildCommandLine(const TCommandOptions& options, TOperationKind kind)
{
    TCommandLine line;
    TCommandBuilder builder(line);
    AddHead(line, builder, options, kind);

    switch (kind) {
    case TOperationKind::opProgram:
        if (!options.signatureFile.isEmpty())
            builder.fileTransfer(QStringLiteral("signature:r:"), options.signatureFile, "h");
        // An ELF's memories go as the Intel HEX files the run writes of them (WriteElfHexFiles).
        if (options.flash && options.flashElf)
            builder.fileTransfer(
                QStringLiteral("flash:w:"), DataFilePath(options, QLatin1String(ElfFlashFileName)), "i");
        else if (options.flash)
            builder.fileTransfer(QStringLiteral("flash:w:"), options.flashText, "a");
        if (EepromNamed(options))
            builder.fileTransfer(QStringLiteral("eeprom:w:"), options.eepromText, "a");
        else if (EepromFromFlashElf(options))
            builder.fileTransfer(
                QStringLiteral("eeprom:w:"), DataFilePath(options, QLatin1String(ElfEepromFileName)), "i");
        if (!options.userRowText.isEmpty())
            builder.fileTransfer(QStringLiteral("userrow:w:"), options.userRowText, "i");
        else if (UserRowFromFlashElf(options))
            builder.fileTransfer(
                QStringLiteral("userrow:w:"), DataFilePath(options, QLatin1String(ElfUserRowFileName)), "i");
        AddFuseWrites(builder, options, kind);
        break;
    case TOperationKind::opRead:
        if (options.flash)
            builder.fileTransfer(QStringLiteral("flash:r:"), DataFilePath(options, QStringLiteral("flash.hex")), "i");
        if (EepromNamed(options))
            builder.fileTransfer(QStringLiteral("eeprom:r:"), DataFilePath(options, QStringLiteral("eeprom.hex")), "i");
        AddFuseReads(builder, options, options.fuse, options.lock);
        break;
    case TOperationKind::opErase:
        builder.option("-e");
        break;
    case TOperationKind::opVerify:
        // The device is compared with the images the last read saved, not with the user's files.
        if (options.flash)
            builder.fileTransfer(QStringLiteral("flash:v:"), DataFilePath(options, QStringLiteral("flash.hex")), "i");
        if (EepromNamed(options))
            builder.fileTransfer(QStringLiteral("eeprom:v:"), DataFilePath(options, QStringLiteral("eeprom.hex")), "i");
        break;
    case TOperationKind::opFuseRead:
        AddFuseReads(builder, options, true, true);
        break;
    case TOperationKind::opFuseWrite:
        if (options.passSafemodeOff)
            builder.option("-u");
        AddFuseWrites(builder, options, kind);
        break;
    case TOperationKind::opDetect:
        // The signature memory, whatever chip is on the adapter: -F lets avrdude go on to the read
        // when the signature is not the selected chip's.
        builder.option("-F");
        builder.fileTransfer(
            QStringLiteral("signature:r:"), DataFilePath(options, QLatin1String(SignatureFileName)), "h");
        break;
    default:
        break;
    }
    AddExitMode(builder, options);
    return line;
}

TCommandLine BuildMemoryFilesLine(const TCommandOptions& options, const std::vector<TMemoryFile>& memories, bool write)
{
    TCommandLine line;
    TCommandBuilder builder(line);
    AddHead(line, builder, options, write ? TOperationKind::opProgram : TOperationKind::opRead);
    // A copy of a chip starts from an erased one: avrdude erases by itself only before a flash
    // write, and an image of an empty flash has none.
    if (write && options.erase)
        builder.option("-e");
    for (const TMemoryFile& memory : memories)
        builder.fileTransfer(memory.memory + (write ? QStringLiteral(":w:") : QStringLiteral(":r:")), memory.file, "i");
    AddExitMode(builder, options);
    return line;
}
