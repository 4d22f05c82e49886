// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/ChipImage.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/SafeFile.h"
#include "fuses/FuseModel.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr quint32 EepromBase = 0x810000;
constexpr quint32 FuseBase = 0x820000;
constexpr quint32 LockBase = 0x830000;
constexpr quint32 SignatureBase = 0x840000;
constexpr quint32 UserRowBase = 0x850000;
constexpr int SignatureBytes = 3;

QString Hex(quint64 value) { return QStringLiteral("0x") + QString::number(value, 16).toUpper(); }

QString ByteList(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

QByteArray SignatureOf(const TDeviceFacts& facts)
{
    const char bytes[] = { char(facts.signature >> 16), char(facts.signature >> 8), char(facts.signature) };
    return QByteArray(bytes, SignatureBytes);
}

// The image's bytes in [address, address + size), moved to start at 0.
TIntelHex Slice(const TIntelHex& image, quint32 address, int size)
{
    TIntelHex slice;
    const quint64 end = quint64(address) + quint64(size);
    for (const auto& [start, bytes] : image.blocks()) {
        const quint64 from = std::max<quint64>(start, address);
        const quint64 to = std::min<quint64>(quint64(start) + quint64(bytes.size()), end);
        if (from < to)
            slice.write(quint32(from - address), bytes.mid(qsizetype(from - start), qsizetype(to - from)));
    }
    return slice;
}

// A classic chip's lock bits LB2..1 in the mode that forbids reading (and programming) the memories.
bool ReadProtected(const QByteArray& lock, const TDeviceFacts& facts)
{
    return !facts.hasNamedFuses() && lock.size() == 1
        && facts.lb[std::size_t(quint8(lock.at(0)) & 0x03)].effect == QLatin1String("noProgramNoVerify");
}

} // namespace

std::vector<TChipImageMemory> ChipImageMemories(const TDeviceFacts& facts)
{
    std::vector<TChipImageMemory> memories;
    memories.push_back({ QStringLiteral("flash"), 0, facts.flashBytes, true });
    if (facts.eepromBytes > 0)
        memories.push_back({ QStringLiteral("eeprom"), EepromBase, facts.eepromBytes, true });
    if (facts.userRowBytes > 0)
        memories.push_back({ QStringLiteral("userrow"), UserRowBase, facts.userRowBytes, true });
    if (facts.hasNamedFuses()) {
        const TNamedFuseByte* lock = nullptr;
        for (const TNamedFuseByte& byte : facts.namedFuses) {
            if (byte.name == QLatin1String("LOCK"))
                lock = &byte;
            else
                memories.push_back({ byte.memory, FuseBase + quint32(byte.offset), byte.size, true });
        }
        if (lock)
            memories.push_back({ lock->memory, LockBase, lock->size, true });
    } else {
        for (int group = 0; group < FuseGroupCount; ++group) {
            if (facts.hasByte[std::size_t(group)])
                memories.push_back({ QLatin1String(FuseGroups()[group].memory),
                    group == fgLock ? LockBase : FuseBase + quint32(group), 1, true });
        }
    }
    memories.push_back({ QStringLiteral("signature"), SignatureBase, SignatureBytes, false });
    return memories;
}

QString ChipImageMemoryFile(const QString& memory) { return QStringLiteral("chip-%1.hex").arg(memory); }

std::vector<TMemoryFile> ChipImageReadFiles(const TDeviceFacts& facts, const QString& folder)
{
    std::vector<TMemoryFile> files;
    for (const TChipImageMemory& memory : ChipImageMemories(facts))
        files.push_back({ memory.memory, QDir(folder).filePath(ChipImageMemoryFile(memory.memory)) });
    return files;
}

TChipImage TChipImage::FromMemoryFiles(const TDeviceFacts& facts, const QString& folder)
{
    TChipImage chip;
    chip.m_memories = ChipImageMemories(facts);
    chip.m_device = facts.device;
    chip.m_named = facts.namedFuses;
    for (const TChipImageMemory& memory : chip.m_memories) {
        const QString path = QDir(folder).filePath(ChipImageMemoryFile(memory.memory));
        if (!QFileInfo::exists(path)) {
            if (!memory.writable)
                throw QeltaError(tr("没有读到 %1 的签名").arg(facts.device));
            continue;
        }
        const TIntelHex file = TIntelHex::ReadFile(path);
        if (file.isEmpty())
            continue;
        if (*file.highest() >= quint32(memory.size))
            throw QeltaError(tr("“%1”中有 %2 之外的字节（%3 只有 %4 字节）")
                                 .arg(QDir::toNativeSeparators(path), memory.memory, facts.device)
                                 .arg(memory.size));
        for (const auto& [start, bytes] : file.blocks())
            chip.m_image.write(memory.address + start, bytes);
    }
    if (chip.memory(QStringLiteral("signature")) != SignatureOf(facts))
        throw QeltaError(
            tr("读到的签名 %1 不是 %2 的签名 %3")
                .arg(ByteList(chip.memory(QStringLiteral("signature"))), facts.device, ByteList(SignatureOf(facts))));
    chip.m_readProtected = ReadProtected(chip.memory(QStringLiteral("lock")), facts);
    return chip;
}

TChipImage TChipImage::Parse(const QByteArray& text, const TDeviceFacts& facts, const QString& shownPath)
{
    auto refuse = [&](const QString& what) { throw QeltaError(tr("不能使用整片映像“%1”：%2").arg(shownPath, what)); };
    TIntelHex file;
    try {
        file = TIntelHex::Parse(text);
    } catch (const QeltaError& error) {
        refuse(error.message());
    }
    TChipImage chip;
    chip.m_memories = ChipImageMemories(facts);
    chip.m_device = facts.device;
    chip.m_named = facts.namedFuses;

    // Every byte must lie in a memory of the chip; the rest of the signature area (avrdude 8
    // keeps the calibration bytes there) is read-only and left out.
    struct TRange {
        quint64 from;
        quint64 to;
        bool kept;
    };
    std::vector<TRange> ranges;
    for (const TChipImageMemory& memory : chip.m_memories)
        ranges.push_back({ memory.address, quint64(memory.address) + quint64(memory.size), true });
    ranges.push_back({ SignatureBase + SignatureBytes, UserRowBase, false });
    for (const auto& [start, bytes] : file.blocks()) {
        const quint64 end = quint64(start) + quint64(bytes.size());
        quint64 at = start;
        while (at < end) {
            const auto range = std::find_if(
                ranges.cbegin(), ranges.cend(), [at](const TRange& r) { return at >= r.from && at < r.to; });
            if (range == ranges.cend())
                refuse(tr("地址 %1 处的字节不在 %2 的任何存储区内").arg(Hex(at), facts.device));
            const quint64 to = std::min(end, range->to);
            if (range->kept)
                chip.m_image.write(quint32(at), bytes.mid(qsizetype(at - start), qsizetype(to - at)));
            at = to;
        }
    }
    const QByteArray signature = chip.memory(QStringLiteral("signature"));
    if (signature.isEmpty())
        refuse(tr("它没有签名，不知道是从哪种芯片读出的"));
    if (signature != SignatureOf(facts))
        refuse(tr("它是从签名为 %1 的芯片读出的，不是 %2（签名 %3）")
                   .arg(ByteList(signature), facts.device, ByteList(SignatureOf(facts))));
    chip.m_readProtected = ReadProtected(chip.memory(QStringLiteral("lock")), facts);
    return chip;
}

TChipImage TChipImage::ReadFile(const QString& path, const TDeviceFacts& facts)
{
    const QString name = QDir::toNativeSeparators(path);
    const TFileRead file = ReadRegularFile(path, TIntelHex::MaxTextSize);
    switch (file.status) {
    case TFileReadStatus::Missing:
        throw QeltaError(tr("找不到整片映像“%1”").arg(name));
    case TFileReadStatus::NotRegular:
        throw QeltaError(tr("无法读取整片映像“%1”：它不是普通文件").arg(name));
    case TFileReadStatus::Failed:
        throw QeltaError(tr("无法读取整片映像“%1”：%2").arg(name, file.error));
    case TFileReadStatus::Ok:
        break;
    }
    return Parse(file.data, facts, name);
}

const TChipImageMemory* TChipImage::find(const QString& name) const
{
    const auto memory = std::find_if(
        m_memories.cbegin(), m_memories.cend(), [&](const TChipImageMemory& m) { return m.memory == name; });
    return memory == m_memories.cend() ? nullptr : &*memory;
}

QByteArray TChipImage::memory(const QString& name) const
{
    const TChipImageMemory* memory = find(name);
    if (!memory)
        return QByteArray();
    const TIntelHex slice = Slice(m_image, memory->address, memory->size);
    return slice.isEmpty() ? QByteArray() : slice.read(0, int(*slice.highest()) + 1);
}

QStringList TChipImage::memories() const
{
    QStringList held;
    for (const TChipImageMemory& memory : m_memories) {
        if (!Slice(m_image, memory.address, memory.size).isEmpty())
            held << memory.memory;
    }
    return held;
}

TFuseBytes TChipImage::fuseBytes() const
{
    TFuseBytes bytes;
    if (!m_named.empty())
        return bytes;
    for (int group = 0; group < FuseGroupCount; ++group) {
        const QByteArray byte = memory(QLatin1String(FuseGroups()[group].memory));
        if (byte.size() == 1)
            bytes[std::size_t(group)] = std::uint8_t(byte.at(0));
    }
    return bytes;
}

TFuseWriteGuard::TNamedBytes TChipImage::namedFuseBytes() const
{
    TFuseWriteGuard::TNamedBytes bytes;
    for (const TNamedFuseByte& named : m_named) {
        const QByteArray byte = memory(named.memory);
        if (byte.size() != named.size || byte.size() > 4)
            continue;
        // The lock key of the AVR Dx and Ex whole, its first byte lowest.
        std::uint32_t value = 0;
        for (qsizetype n = 0; n < byte.size(); ++n)
            value |= std::uint32_t(quint8(byte.at(n))) << (8 * n);
        bytes.insert(named.name, value);
    }
    return bytes;
}

std::vector<TMemoryFile> TChipImage::writeMemoryFiles(const QString& folder) const
{
    std::vector<TMemoryFile> files;
    for (const TChipImageMemory& memory : m_memories) {
        const TIntelHex slice = Slice(m_image, memory.address, memory.size);
        if (!memory.writable || slice.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(ChipImageMemoryFile(memory.memory));
        const QString failure = WriteFileAtomically(path, slice.toText());
        if (!failure.isEmpty())
            throw QeltaError(tr("无法写入“%1”：%2").arg(QDir::toNativeSeparators(path), failure));
        files.push_back({ memory.memory, path });
    }
    return files;
}

QString TChipImage::summary() const
{
    QStringList parts;
    for (const TChipImageMemory& memory : m_memories) {
        const QByteArray bytes = this->memory(memory.memory);
        if (memory.memory == QLatin1String("flash"))
            parts << (bytes.isEmpty() ? tr("Flash 为空") : tr("Flash %1 字节").arg(bytes.size()));
        else if (bytes.isEmpty())
            continue;
        else if (memory.memory == QLatin1String("eeprom"))
            parts << tr("EEPROM %1 字节").arg(bytes.size());
        else if (memory.memory == QLatin1String("userrow"))
            parts << tr("用户行 %1 字节").arg(bytes.size());
        else if (memory.memory == QLatin1String("signature"))
            parts << tr("签名 %1").arg(ByteList(bytes));
        else
            parts << QStringLiteral("%1 %2").arg(
                memory.memory, bytes.size() == 1 ? ByteText(quint8(bytes.at(0))) : ByteList(bytes));
    }
    QString line = tr("%1 的整片映像：%2").arg(m_device, parts.join(tr("，")));
    if (m_readProtected)
        line += tr("。芯片已加密（锁定位禁止读出）：它的 Flash 和 EEPROM 读出来是 0xFF，不是芯片里原来的内容");
    return line;
}
