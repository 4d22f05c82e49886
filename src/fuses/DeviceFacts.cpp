// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in facts of each chip, read from its JSON file when first asked for.
#include "fuses/DeviceFacts.h"

#include "base/Devices.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <unordered_map>

namespace {

// Where the build puts the generated facts files (see src/CMakeLists.txt).
const QString kFactsFolder = QStringLiteral(":/qelta/fuses/facts");

QStringList Strings(const QJsonValue& value)
{
    QStringList result;
    for (const QJsonValue& item : value.toArray())
        result << item.toString();
    return result;
}

TLockMode LockMode(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    return { object.value(QLatin1String("mode")).toInt(), object.value(QLatin1String("effect")).toString() };
}

// The facts of one device list entry, read from its file the first time they are asked for.
const TDeviceFacts* LoadFacts(const TDevice* device)
{
    if (!device)
        return nullptr;
    // Read once per chip, when first asked for; a chip without a good facts file stays without.
    // The map's nodes stay where they are, so the facts handed out do too.
    static std::unordered_map<const TDevice*, std::optional<TDeviceFacts>> cache;
    auto entry = cache.find(device);
    if (entry == cache.end() && device->avrdudeOnly) {
        const TAvrdudePart* part = AvrdudePartOf(*device);
        entry
            = cache.emplace(device, part ? std::optional<TDeviceFacts>(FactsOfAvrdudePart(*part)) : std::nullopt).first;
    }
    if (entry == cache.end()) {
        QFile file(kFactsFolder + QLatin1Char('/') + QLatin1String(device->name) + QStringLiteral(".json"));
        std::optional<TDeviceFacts> facts
            = file.open(QIODevice::ReadOnly) ? ReadDeviceFacts(file.readAll()) : std::nullopt;
        // The classic chips' files say neither: the device list does.
        if (facts && facts->family.isEmpty())
            facts->family = QLatin1String(device->family);
        entry = cache.emplace(device, std::move(facts)).first;
    }
    return entry->second ? &*entry->second : nullptr;
}

// A number the facts file writes in hex ("0x1E930A", "0xC5"); nullopt when it is not one.
std::optional<std::uint32_t> HexNumber(const QJsonValue& value)
{
    const QString text = value.toString();
    if (!text.startsWith(QLatin1String("0x")))
        return std::nullopt;
    bool ok = false;
    const std::uint32_t number = text.mid(2).toUInt(&ok, 16);
    return ok ? std::optional<std::uint32_t>(number) : std::nullopt;
}

// One field of a named byte, checked against the byte's width; nullopt when it does not hold together.
std::optional<TFuseField> ReadField(const QJsonObject& object, std::uint32_t width)
{
    TFuseField field;
    field.name = object.value(QLatin1String("name")).toString();
    field.caption = object.value(QLatin1String("caption")).toString();
    field.activeLow = object.value(QLatin1String("activeLow")).toBool();
    const std::optional<std::uint32_t> mask = HexNumber(object.value(QLatin1String("mask")));
    field.shift = object.value(QLatin1String("shift")).toInt(-1);
    if (field.name.isEmpty() || !mask || *mask == 0 || (*mask & ~width) || field.shift < 0 || field.shift > 31)
        return std::nullopt;
    field.mask = *mask;
    // The mask starts at the field's position and has no holes.
    const std::uint32_t bits = field.mask >> field.shift;
    if ((bits << field.shift) != field.mask || !(bits & 1) || (bits & (bits + 1)) != 0)
        return std::nullopt;
    for (const QJsonValue& item : object.value(QLatin1String("values")).toArray()) {
        const QJsonObject entry = item.toObject();
        const double number = entry.value(QLatin1String("value")).toDouble(-1);
        if (number < 0 || number > bits || number != double(std::uint32_t(number)))
            return std::nullopt;
        TFuseFieldValue value { std::uint32_t(number), entry.value(QLatin1String("name")).toString(),
            entry.value(QLatin1String("caption")).toString() };
        if (value.name.isEmpty() || field.findValue(value.value) || field.findValue(value.name))
            return std::nullopt;
        field.values.push_back(value);
    }
    return field;
}

// The named bytes of a UPDI, TPI or PDI (XMEGA) chip's file into its facts; false when they do not hold together.
bool ReadNamedFuses(const QJsonObject& root, TDeviceFacts& facts)
{
    const QString chipInterface = root.value(QLatin1String("interface")).toString();
    if (chipInterface == QLatin1String("UPDI"))
        facts.chipInterface = TChipInterface::Updi;
    else if (chipInterface == QLatin1String("TPI"))
        facts.chipInterface = TChipInterface::Tpi;
    else if (chipInterface == QLatin1String("PDI"))
        facts.chipInterface = TChipInterface::Pdi;
    else
        return false;
    facts.family = root.value(QLatin1String("family")).toString();
    facts.flashPageBytes = root.value(QLatin1String("flashPage")).toInt();
    facts.userRowBytes = root.value(QLatin1String("userRow")).toInt();

    for (const QJsonValue& item : root.value(QLatin1String("namedFuses")).toArray()) {
        const QJsonObject object = item.toObject();
        TNamedFuseByte byte;
        byte.name = object.value(QLatin1String("name")).toString();
        byte.caption = object.value(QLatin1String("caption")).toString();
        byte.memory = object.value(QLatin1String("memory")).toString();
        byte.offset = object.value(QLatin1String("offset")).toInt(-1);
        byte.size = object.value(QLatin1String("size")).toInt();
        if (object.contains(QLatin1String("address"))) {
            const std::optional<std::uint32_t> address = HexNumber(object.value(QLatin1String("address")));
            if (!address)
                return false;
            byte.address = int(*address);
        }
        const std::optional<std::uint32_t> factory = HexNumber(object.value(QLatin1String("factory")));
        if (byte.name.isEmpty() || byte.memory.isEmpty() || byte.offset < 0 || (byte.size != 1 && byte.size != 4)
            || !factory || facts.namedIndex.contains(byte.name))
            return false;
        const std::uint32_t width = byte.size == 4 ? 0xFFFFFFFFu : 0xFFu;
        if (*factory & ~width)
            return false;
        byte.factory = *factory;
        std::uint32_t used = 0;
        for (const QJsonValue& fieldItem : object.value(QLatin1String("fields")).toArray()) {
            std::optional<TFuseField> field = ReadField(fieldItem.toObject(), width);
            if (!field || (field->mask & used) || byte.findField(field->name))
                return false;
            used |= field->mask;
            byte.fields.push_back(std::move(*field));
        }
        facts.namedIndex.insert(byte.name, int(facts.namedFuses.size()));
        facts.namedFuses.push_back(std::move(byte));
    }
    // Every such chip has a lock byte, and the interface tells the file's kind: no named bytes, no facts.
    return facts.namedByte(QStringLiteral("LOCK")) != nullptr;
}

} // namespace

std::optional<std::pair<int, int>> TDeviceFacts::find(const QString& name) const
{
    const auto found = positions.constFind(name);
    if (found == positions.constEnd())
        return std::nullopt;
    return *found;
}

const TFuseFieldValue* TFuseField::findValue(std::uint32_t value) const
{
    for (const TFuseFieldValue& each : values) {
        if (each.value == value)
            return &each;
    }
    return nullptr;
}

const TFuseFieldValue* TFuseField::findValue(const QString& valueName) const
{
    for (const TFuseFieldValue& each : values) {
        if (each.name == valueName)
            return &each;
    }
    return nullptr;
}

const TFuseField* TNamedFuseByte::findField(const QString& fieldName) const
{
    for (const TFuseField& each : fields) {
        if (each.name == fieldName)
            return &each;
    }
    return nullptr;
}

const TNamedFuseByte* TDeviceFacts::namedByte(const QString& name) const
{
    const auto found = namedIndex.constFind(name);
    return found == namedIndex.constEnd() ? nullptr : &namedFuses[std::size_t(*found)];
}

const TFuseField* TDeviceFacts::namedField(const QString& byte, const QString& field) const
{
    const TNamedFuseByte* named = namedByte(byte);
    return named ? named->findField(field) : nullptr;
}

std::optional<int> TDeviceFacts::bit(const TFuseBytes& bytes, const QString& name) const
{
    const auto where = find(name);
    if (!where || !bytes[where->first])
        return std::nullopt;
    return (*bytes[where->first] >> where->second) & 1;
}

std::optional<int> TDeviceFacts::field(const TFuseBytes& bytes, const QStringList& names) const
{
    int value = 0;
    for (int n = 0; n < names.size(); ++n) {
        const std::optional<int> one = bit(bytes, names[n]);
        if (!one)
            return std::nullopt;
        value |= *one << n;
    }
    return value;
}

TFuseBytes TDeviceFacts::factoryBytes() const
{
    TFuseBytes bytes;
    for (int group = 0; group < FuseGroupCount; ++group) {
        if (hasByte[group])
            bytes[group] = defaults[group];
    }
    return bytes;
}

std::optional<TDeviceFacts> ReadDeviceFacts(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();

    TDeviceFacts facts;
    facts.device = root.value(QLatin1String("device")).toString();
    facts.avrdude = root.value(QLatin1String("avrdude")).toString();
    facts.datasheet = root.value(QLatin1String("sources")).toObject().value(QLatin1String("datasheet")).toString();
    if (facts.device.isEmpty() || facts.avrdude.isEmpty())
        return std::nullopt;
    facts.signature = root.value(QLatin1String("signature")).toString().toUInt(nullptr, 16);
    facts.flashBytes = root.value(QLatin1String("flash")).toInt();
    facts.eepromBytes = root.value(QLatin1String("eeprom")).toInt();
    facts.clockOutputPin = root.value(QLatin1String("clockOutput")).toObject().value(QLatin1String("pin")).toString();
    if (root.contains(QLatin1String("namedFuses"))) {
        // A UPDI or TPI chip: none of the four classic groups, no clock or lock tables.
        if (!ReadNamedFuses(root, facts))
            return std::nullopt;
        return facts;
    }

    const QJsonArray bytes = root.value(QLatin1String("bytes")).toArray();
    if (bytes.size() != FuseGroupCount)
        return std::nullopt;
    for (int group = 0; group < FuseGroupCount; ++group) {
        const QJsonObject byte = bytes[group].toObject();
        facts.hasByte[group] = !byte.isEmpty();
        if (!facts.hasByte[group])
            continue;
        facts.defaults[group] = static_cast<std::uint8_t>(byte.value(QLatin1String("default")).toInt());
        const QStringList names = Strings(byte.value(QLatin1String("bits")));
        // Older files have no descriptions: the bits are still there, only without a tooltip.
        const QStringList texts = Strings(byte.value(QLatin1String("texts")));
        for (int n = 0; n < FuseBitCount && n < names.size(); ++n) {
            facts.bitNames[group][n] = names[n];
            if (!names[n].isEmpty() && n < texts.size())
                facts.bitTexts[group][n] = texts[n];
            if (!names[n].isEmpty())
                facts.positions.insert(names[n], { group, n });
        }
    }

    // Files from before the clock field was named have the six bits of most chips.
    facts.clockBits = root.contains(QLatin1String("clockBits"))
        ? Strings(root.value(QLatin1String("clockBits")))
        : QStringList { QStringLiteral("CKSEL0"), QStringLiteral("CKSEL1"), QStringLiteral("CKSEL2"),
              QStringLiteral("CKSEL3"), QStringLiteral("SUT0"), QStringLiteral("SUT1") };
    const QJsonArray clock = root.value(QLatin1String("clock")).toArray();
    if (facts.clockBits.size() > 8 || clock.size() != (1 << facts.clockBits.size()))
        return std::nullopt;
    facts.clock.resize(std::size_t(clock.size()));
    for (int index = 0; index < clock.size(); ++index) {
        const QJsonObject entry = clock[index].toObject();
        TClockFacts& value = facts.clock[std::size_t(index)];
        value.reserved = entry.value(QLatin1String("reserved")).toBool();
        value.untyped = entry.value(QLatin1String("untyped")).toBool();
        value.unlisted = value.reserved && entry.value(QLatin1String("unlisted")).toBool();
        value.source = entry.value(QLatin1String("source")).toString();
        value.kind = entry.value(QLatin1String("kind")).toString();
        value.frequency = entry.value(QLatin1String("frequency")).toString();
        value.frequencyCkopt = entry.value(QLatin1String("frequencyCkopt")).toString();
        value.startup = entry.value(QLatin1String("startup")).toString();
        value.delay = entry.value(QLatin1String("delay")).toString();
        value.power = entry.value(QLatin1String("power")).toString();
        value.part = entry.value(QLatin1String("part")).toString();
        value.resonatorOnly = entry.value(QLatin1String("resonatorOnly")).toBool();
    }

    const QJsonObject ckopt = root.value(QLatin1String("ckopt")).toObject();
    for (auto it = ckopt.begin(); it != ckopt.end(); ++it)
        facts.ckopt.insert(it.key(), it.value().toString());

    const QJsonObject bod = root.value(QLatin1String("bod")).toObject();
    facts.bodEnable = bod.value(QLatin1String("enable")).toString();
    facts.bodBits = Strings(bod.value(QLatin1String("bits")));
    facts.bodLevels = Strings(bod.value(QLatin1String("levels")));
    if (facts.bodLevels.size() != (1 << facts.bodBits.size()))
        return std::nullopt;

    const QJsonObject boot = root.value(QLatin1String("boot")).toObject();
    for (const QJsonValue& size : boot.value(QLatin1String("sizes")).toArray()) {
        const QJsonObject object = size.toObject();
        facts.boot.push_back({ object.value(QLatin1String("words")).toInt(),
            object.value(QLatin1String("pages")).toInt(), object.value(QLatin1String("reset")).toString() });
    }
    if (!facts.boot.empty() && facts.boot.size() != 4)
        return std::nullopt;

    const QJsonObject lock = root.value(QLatin1String("lock")).toObject();
    const QJsonArray lb = lock.value(QLatin1String("lb")).toArray();
    const QJsonArray blb = lock.value(QLatin1String("blb")).toArray();
    if (lb.size() != 4 || blb.size() != 4)
        return std::nullopt;
    for (int n = 0; n < 4; ++n) {
        facts.lb[n] = LockMode(lb[n]);
        facts.blb[n] = LockMode(blb[n]);
    }
    facts.flags = Strings(root.value(QLatin1String("flags")).toObject().value(QLatin1String("bits")));
    return facts;
}

TDeviceFacts FactsOfAvrdudePart(const TAvrdudePart& part)
{
    TDeviceFacts facts;
    facts.device = part.desc;
    facts.avrdude = part.id;
    facts.signature = part.signature;
    facts.flashBytes = part.flashBytes;
    facts.eepromBytes = part.eepromBytes;
    facts.chipInterface = part.chipInterface.value_or(TChipInterface::Isp);
    facts.avrdudeOnly = true;
    // A fuse settings file names the family it is for: raw bytes fit only the chip they were saved on.
    facts.family = part.desc;
    for (const TAvrdudeMemory& memory : part.fuses) {
        if (memory.size != 1)
            continue;
        TNamedFuseByte byte;
        const bool lock = memory.name == QLatin1String("lock") || memory.name == QLatin1String("lockbits");
        byte.name = lock ? QStringLiteral("LOCK") : (memory.alias.isEmpty() ? memory.name : memory.alias).toUpper();
        byte.caption = memory.name;
        byte.memory = memory.name;
        byte.offset = lock ? 0 : int(facts.namedFuses.size());
        byte.factory = 0xFF;
        if (lock && facts.namedIndex.contains(byte.name))
            continue; // "lock" and "lockbits" both: the first is the lock byte
        facts.namedIndex.insert(byte.name, int(facts.namedFuses.size()));
        facts.namedFuses.push_back(byte);
    }
    // The lock byte last, as for every chip with named bytes.
    const auto lock = std::find_if(facts.namedFuses.begin(), facts.namedFuses.end(),
        [](const TNamedFuseByte& byte) { return byte.name == QLatin1String("LOCK"); });
    if (lock != facts.namedFuses.end())
        std::rotate(lock, lock + 1, facts.namedFuses.end());
    facts.namedIndex.clear();
    for (int index = 0; index < int(facts.namedFuses.size()); ++index)
        facts.namedIndex.insert(facts.namedFuses[std::size_t(index)].name, index);
    return facts;
}

std::vector<const TDeviceFacts*> AllDeviceFacts()
{
    std::vector<const TDeviceFacts*> all;
    for (const TDevice& device : Devices()) {
        if (const TDeviceFacts* facts = LoadFacts(&device))
            all.push_back(facts);
    }
    return all;
}

const TDeviceFacts* DeviceFactsForCode(const QString& avrdudeCode) { return LoadFacts(FindDevice(avrdudeCode)); }

const TDeviceFacts* DeviceFactsForDevice(const QString& device) { return LoadFacts(DeviceNamed(device)); }
