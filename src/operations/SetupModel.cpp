// SPDX-License-Identifier: GPL-3.0-or-later
// What the user has set up, free of widgets.
#include "operations/SetupModel.h"

#include "base/Adapters.h"
#include "base/Devices.h"
#include "base/Error.h"
#include "fuses/ElfImage.h"
#include "fuses/LockKey.h"
#include "fuses/PartDescription.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The bits' names before any chip's facts are loaded (no chip chosen): those of the program's
// first window, bit 0 first.
const char* const kFirstBitNames[FuseGroupCount][FuseBitCount] = {
    { "CKSEL0", "CKSEL1", "CKSEL2", "CKSEL3", "SUT0", "SUT1", "BODEN", "BODLEVEL" },
    { "BOOTRST", "BOOTSZ0", "BOOTSZ1", "EESAVE", "CKOPT", "SPIEN", "JTAGEN", "OCDEN" },
    { "SELFPRGEN", "M103C", "", "", "", "", "", "" },
    { "LB1", "LB2", "BLB01", "BLB02", "BLB11", "BLB12", "NA", "NA" },
};

// Turning these off through a serial programmer locks it out of the chip for good.
bool IsLockedBit(const QString& name) { return name == QLatin1String("SPIEN") || name == QLatin1String("RSTDISBL"); }

// The classic four bytes as the program first shows them, before a chip's facts are loaded.
std::vector<TFuseByteState> FirstBytes()
{
    std::vector<TFuseByteState> bytes(FuseGroupCount);
    for (int group = 0; group < FuseGroupCount; ++group) {
        TFuseByteState& byte = bytes[std::size_t(group)];
        byte.memory = QLatin1String(FuseGroups()[group].memory);
        byte.lock = group == fgLock;
        for (int bit = 0; bit < FuseBitCount; ++bit)
            byte.bits[std::size_t(bit)].name = QLatin1String(kFirstBitNames[group][bit]);
    }
    return bytes;
}

// A named byte: every bit there, named where a field of its own is one bit wide, described by
// its field's caption; the factory value.
TFuseByteState NamedByteState(const TNamedFuseByte& facts)
{
    TFuseByteState byte;
    byte.memory = facts.memory;
    byte.name = facts.name;
    byte.lock = facts.name == QLatin1String("LOCK");
    if (TLockKey::IsKey(facts)) {
        // One value, not bits: the panel shows it locked or not.
        byte.size = facts.size;
        byte.keyValue = byte.chipKey = facts.factory;
        return byte;
    }
    for (int n = 0; n < FuseBitCount; ++n) {
        TFuseBitState& bit = byte.bits[std::size_t(n)];
        bit.programmed = ((facts.factory >> n) & 1U) == 0;
        for (const TFuseField& field : facts.fields) {
            if ((field.mask & (1U << n)) == 0)
                continue;
            if (field.mask == (1U << n))
                bit.name = field.name;
            bit.text = field.caption;
        }
    }
    return byte;
}

} // namespace

TSetupModel::TSetupModel(QObject* parent)
    : QObject(parent)
{
    m_options.fill(true);
    m_options[std::size_t(TRunOption::DeviceInfo)] = false;
    for (TRunOption exit :
        { TRunOption::ExitReset, TRunOption::ExitNoReset, TRunOption::ExitVcc, TRunOption::ExitNoVcc })
        m_options[std::size_t(exit)] = false;
    m_bytes = FirstBytes();
}

int TSetupModel::namedIndex(const QString& name) const
{
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        if (!m_bytes[i].name.isEmpty() && m_bytes[i].name == name)
            return int(i);
    }
    return -1;
}

void TSetupModel::setPart(const QString& part) { set(m_part, part); }

QString TSetupModel::effectivePart() const { return m_part.isEmpty() ? FallbackPart() : m_part; }

bool TSetupModel::chipHasEeprom() const
{
    // A part the list does not know may have one: avrdude says so if it has none.
    const TDevice* device = FindDevice(effectivePart());
    return !device || device->eepromBytes > 0;
}

void TSetupModel::setAdapter(const QString& adapter) { set(m_adapter, adapter); }

void TSetupModel::setPortText(const QString& port) { set(m_portText, port); }

void TSetupModel::setSerialPort(const QString& port) { set(m_serialPort, port); }

void TSetupModel::setBaud(int baud) { set(m_baud, baud > 0 ? baud : 0); }

int TSetupModel::effectiveBaud() const { return m_baud > 0 ? m_baud : DefaultBaud(m_adapter); }

void TSetupModel::setBitClockUs(int periodUs) { set(m_bitClockUs, periodUs); }

void TSetupModel::setOption(TRunOption option, bool on) { set(m_options[std::size_t(option)], on); }

void TSetupModel::setFlashFile(const QString& file) { set(m_flashFile, file); }

void TSetupModel::setEepromFile(const QString& file) { set(m_eepromFile, file); }

int TSetupModel::fuseByte(int index) const
{
    if (m_named) {
        int value = 0;
        for (int n = 0; n < FuseBitCount; ++n)
            value |= fuseByteState(index).bits[std::size_t(n)].programmed ? 0 : 1 << n;
        return value;
    }
    return FuseByteOf(index, fuseBits(index), m_part);
}

TFuseBits TSetupModel::fuseBits(int index) const
{
    const TFuseByteState& byte = fuseByteState(index);
    TFuseBits bits;
    for (int n = 0; n < FuseBitCount; ++n)
        bits[std::size_t(n)] = { byte.bits[std::size_t(n)].programmed, byte.bits[std::size_t(n)].present };
    return bits;
}

void TSetupModel::setFuseByte(int index, int value)
{
    TFuseByteState& byte = m_bytes.at(std::size_t(index));
    const std::array<bool, FuseBitCount> checked = CheckedForByte(fuseBits(index), value);
    bool changedBits = false;
    for (int n = 0; n < FuseBitCount; ++n) {
        TFuseBitState& bit = byte.bits[std::size_t(n)];
        changedBits |= bit.programmed != checked[std::size_t(n)];
        bit.programmed = checked[std::size_t(n)];
    }
    if (changedBits)
        emit fuseChanged(index);
}

std::uint32_t TSetupModel::namedValue(int index) const
{
    const TFuseByteState& byte = fuseByteState(index);
    return byte.size > 1 ? byte.keyValue : std::uint32_t(fuseByte(index));
}

void TSetupModel::setNamedValue(int index, std::uint32_t value)
{
    TFuseByteState& byte = m_bytes.at(std::size_t(index));
    if (byte.size <= 1) {
        setFuseByte(index, int(value & 0xFFU));
        return;
    }
    if (byte.keyValue == value)
        return;
    byte.keyValue = value;
    emit fuseChanged(index);
}

void TSetupModel::takeNamedRead(int index, std::uint32_t value, bool fromChip)
{
    if (fromChip)
        m_bytes.at(std::size_t(index)).chipKey = value;
    setNamedValue(index, value);
}

void TSetupModel::setBitProgrammed(int index, int bit, bool programmed)
{
    TFuseBitState& state = m_bytes.at(std::size_t(index)).bits.at(std::size_t(bit));
    if (state.programmed == programmed)
        return;
    state.programmed = programmed;
    emit fuseChanged(index);
}

void TSetupModel::setBytePresent(int index, bool present)
{
    TFuseByteState& byte = m_bytes.at(std::size_t(index));
    if (byte.present == present)
        return;
    byte.present = present;
    emit fuseLayoutChanged();
}

void TSetupModel::setBitPresent(int index, int bit, bool present)
{
    TFuseBitState& state = m_bytes.at(std::size_t(index)).bits.at(std::size_t(bit));
    if (state.present == present)
        return;
    state = TFuseBitState();
    state.present = present;
    emit fuseLayoutChanged();
}

bool TSetupModel::loadFuseDefaults()
{
    const TDeviceFacts* facts = m_part.isEmpty() ? nullptr : DeviceFactsForCode(m_part);
    if (!facts)
        return false;
    if (facts->hasNamedFuses()) {
        m_named = true;
        m_bytes.clear();
        for (const TNamedFuseByte& byte : facts->namedFuses) {
            if (byte.size == 1 || TLockKey::IsKey(byte))
                m_bytes.push_back(NamedByteState(byte));
        }
        emit fuseLayoutChanged();
        return true;
    }
    if (m_named) {
        m_named = false;
        m_bytes = FirstBytes();
    }
    const TPartDescription part = PartDescriptionOfFacts(*facts);
    for (int group = 0; group < FuseGroupCount; ++group) {
        TFuseByteState& byte = m_bytes[std::size_t(group)];
        byte.present = part.groupPresent[std::size_t(group)];
        for (int n = 0; n < FuseBitCount; ++n) {
            const TPartBit& from = part.bits[std::size_t(group)][std::size_t(n)];
            TFuseBitState& bit = byte.bits[std::size_t(n)];
            bit = TFuseBitState();
            bit.present = from.present;
            if (!from.present)
                continue;
            bit.name = from.name;
            bit.text = from.description;
            bit.programmed = from.programmedByDefault;
            bit.locked = IsLockedBit(from.name);
        }
    }
    emit fuseLayoutChanged();
    return true;
}

TFuseBytes TSetupModel::presentBytes() const
{
    TFuseBytes bytes;
    for (int group = 0; group < FuseGroupCount && group < fuseByteCount(); ++group) {
        if (bytePresent(group))
            bytes[std::size_t(group)] = std::uint8_t(fuseByte(group));
    }
    return bytes;
}

TCommandOptions TSetupModel::commandOptions() const
{
    TCommandOptions options;
    // The one place where "no chip" and "no adapter" become what avrdude is given.
    options.part = effectivePart();
    options.programmer = m_adapter.isEmpty() ? FallbackAdapter() : m_adapter;
    options.portText = m_portText;
    options.serialPort = m_serialPort;
    options.baud = m_baud;
    options.bitClockUs = m_bitClockUs;
    options.verify = option(TRunOption::Verify);
    options.erase = option(TRunOption::Erase);
    options.progress = option(TRunOption::Progress);
    options.delay = option(TRunOption::DeviceInfo);
    options.flash = option(TRunOption::Flash);
    options.eeprom = option(TRunOption::Eeprom) && chipHasEeprom();
    options.fuse = option(TRunOption::Fuse);
    options.lock = option(TRunOption::Lock);
    options.flashText = m_flashFile;
    options.eepromText = m_eepromFile;
    options.flashElf = flashIsElf();
    options.eepromFromFlash = options.flashElf && m_elfEeprom;
    options.userRowFromFlash = options.flashElf && m_elfUserRow;
    if (m_named) {
        options.groupPresent.fill(false);
        for (int index = 0; index < fuseByteCount(); ++index) {
            const TFuseByteState& byte = fuseByteState(index);
            options.namedFuses.push_back({ byte.memory, namedValue(index), byte.present, byte.lock, byte.size,
                byte.size > 1 && byte.keyValue == byte.chipKey });
        }
    } else {
        for (int group = 0; group < FuseGroupCount && group < fuseByteCount(); ++group) {
            options.groupPresent[std::size_t(group)] = bytePresent(group);
            options.fuseBytes[std::size_t(group)] = std::uint8_t(fuseByte(group));
        }
    }
    options.reset = option(TRunOption::ExitReset);
    options.noReset = option(TRunOption::ExitNoReset);
    options.vcc = option(TRunOption::ExitVcc);
    options.noVcc = option(TRunOption::ExitNoVcc);
    return options;
}

QString TSetupModel::fuseFileText() const
{
    if (m_named)
        return MakeNamedFuseFileText(namedFuseFile());
    std::array<bool, FuseGroupCount> present {};
    std::array<std::uint8_t, FuseGroupCount> bytes {};
    for (int group = 0; group < FuseGroupCount && group < fuseByteCount(); ++group) {
        present[std::size_t(group)] = bytePresent(group);
        bytes[std::size_t(group)] = static_cast<std::uint8_t>(fuseByte(group));
    }
    return MakeFuseFileText(present, bytes);
}

void TSetupModel::applyFuseFile(const std::array<std::optional<std::uint8_t>, FuseGroupCount>& bytes)
{
    for (int group = 0; group < FuseGroupCount && group < fuseByteCount(); ++group) {
        setBytePresent(group, bytes[std::size_t(group)].has_value());
        if (bytes[std::size_t(group)])
            setFuseByte(group, *bytes[std::size_t(group)]);
    }
}

TNamedFuseFile TSetupModel::namedFuseFile() const
{
    TNamedFuseFile file;
    const TDeviceFacts* facts = DeviceFactsForCode(m_part);
    file.family = facts ? facts->family : QString();
    for (int index = 0; m_named && index < fuseByteCount(); ++index) {
        if (bytePresent(index))
            file.bytes.append({ fuseByteState(index).name, namedValue(index) });
    }
    return file;
}

void TSetupModel::applyNamedFuseFile(const TNamedFuseFile& file, const QString& shownPath)
{
    CheckNamedFuseFileFits(file, m_named ? DeviceFactsForCode(m_part) : nullptr, shownPath);
    std::vector<std::optional<std::uint32_t>> values(m_bytes.size());
    for (const auto& [name, value] : file.bytes) {
        if (const int index = namedIndex(name); index >= 0) // the check above found each among the chip's
            values[std::size_t(index)] = value;
    }
    for (std::size_t index = 0; index < values.size(); ++index) {
        // A file saved before the lock key was kept leaves the key as it is, unwritten.
        if (!values[index] && m_bytes[index].size > 1) {
            setNamedValue(int(index), m_bytes[index].chipKey);
            continue;
        }
        setBytePresent(int(index), values[index].has_value());
        if (values[index])
            setNamedValue(int(index), *values[index]);
    }
}

bool TSetupModel::takeElfFlash(const QString& path)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    const QFileInfo file(path);
    const TElfImage image = TElfImage::ReadFile(path);
    const TDeviceFacts* facts = m_part.isEmpty() ? nullptr : DeviceFactsForCode(m_part);
    const TElfChipBytes bytes = CheckElfForChip(image, facts, shownPath);

    // Everything is checked: from here on the model changes.
    m_elfFile = path;
    m_elfEeprom = !image.eeprom.isEmpty();
    m_elfUserRow = !image.userRow.isEmpty();
    m_elfTime = file.lastModified();
    m_elfSize = file.size();
    setFlashFile(path);
    if (!bytes.any())
        return false;
    if (facts->hasNamedFuses() != m_named)
        loadFuseDefaults();
    if (!m_named) {
        for (int group = 0; group < FuseGroupCount; ++group) {
            setBytePresent(group, bytes.classic[std::size_t(group)].has_value());
            if (bytes.classic[std::size_t(group)])
                setFuseByte(group, *bytes.classic[std::size_t(group)]);
        }
        return true;
    }
    std::vector<std::optional<std::uint32_t>> values(m_bytes.size());
    for (const auto& [name, value] : bytes.named) {
        const int index = namedIndex(name);
        if (index >= 0)
            values[std::size_t(index)] = value;
    }
    for (std::size_t index = 0; index < values.size(); ++index) {
        // An ELF brings no lock key (CheckElfForChip refuses one): the key stays as the chip has it, unwritten.
        if (!values[index] && m_bytes[index].size > 1) {
            setNamedValue(int(index), m_bytes[index].chipKey);
            continue;
        }
        setBytePresent(int(index), values[index].has_value());
        if (values[index])
            setNamedValue(int(index), *values[index]);
    }
    return true;
}

bool TSetupModel::flashIsElf() const { return !m_elfFile.isEmpty() && m_elfFile == m_flashFile; }

bool TSetupModel::elfFlashChanged() const
{
    if (!flashIsElf())
        return false;
    const QFileInfo file(m_elfFile);
    return file.lastModified() != m_elfTime || file.size() != m_elfSize;
}

void TSetupModel::checkElfFlash() const
{
    if (!flashIsElf())
        return;
    CheckElfForChip(TElfImage::ReadFile(m_elfFile), m_part.isEmpty() ? nullptr : DeviceFactsForCode(m_part),
        QDir::toNativeSeparators(m_elfFile));
}
