// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Devices.h"

#include <QStringList>

#include <algorithm>
#include <deque>
#include <iterator>
#include <utility>

namespace {

// The rows tools/gen_parts.py writes from tools/devices.txt and avrdude's part table.
constexpr TDevice kDeviceRows[] = {
#include "base/DeviceTable.inc"
};
static_assert(std::size(kDeviceRows) == std::size_t(DeviceCount),
    "DeviceCount.h and DeviceTable.inc do not agree: run tools/gen_parts.py");

template <std::size_t... Index>
std::array<TDevice, DeviceCount> DeviceArray(std::index_sequence<Index...>)
{
    return { { kDeviceRows[Index]... } };
}

// A part of the installed avrdude's as a device: the strings a TDevice points into live beside it.
struct TAvrdudeOnlyEntry {
    TAvrdudePart part;
    QByteArray name;
    QByteArray code;
    TDevice device {};
};

// Every entry ever made, so that a TDevice handed out stays good; and those of the avrdude set last.
std::deque<TAvrdudeOnlyEntry>& AvrdudeOnlyStore()
{
    static std::deque<TAvrdudeOnlyEntry> store;
    return store;
}

std::vector<const TDevice*>& CurrentAvrdudeOnly()
{
    static std::vector<const TDevice*> current;
    return current;
}

const TDevice* FindTableDevice(const QString& code)
{
    for (const TDevice& device : Devices()) {
        if (code == QLatin1String(device.code))
            return &device;
    }
    return nullptr;
}

} // namespace

const std::array<TDevice, DeviceCount>& Devices()
{
    static const std::array<TDevice, DeviceCount> devices = DeviceArray(std::make_index_sequence<DeviceCount>());
    return devices;
}

QStringList DeviceNames()
{
    QStringList names;
    for (const TDevice& device : Devices())
        names << QLatin1String(device.name);
    return names;
}

int DeviceIndexForCode(const QString& code)
{
    for (int index = 0; index < DeviceCount; ++index) {
        if (code == QLatin1String(Devices()[index].code))
            return index;
    }
    return -1;
}

const std::vector<const TDevice*>& AvrdudeOnlyDevices() { return CurrentAvrdudeOnly(); }

void SetAvrdudeParts(const std::vector<TAvrdudePart>& parts)
{
    std::deque<TAvrdudeOnlyEntry>& store = AvrdudeOnlyStore();
    std::vector<const TDevice*> current;
    for (const TAvrdudePart& part : parts) {
        if (!part.chipInterface || part.id.isEmpty() || FindTableDevice(part.id))
            continue;
        const auto same = std::find_if(current.begin(), current.end(),
            [&](const TDevice* device) { return part.id == QLatin1String(device->code); });
        if (same != current.end())
            continue; // avrdude takes the first part of an id
        auto kept = std::find_if(
            store.begin(), store.end(), [&](const TAvrdudeOnlyEntry& entry) { return entry.part == part; });
        if (kept == store.end()) {
            TAvrdudeOnlyEntry& entry = store.emplace_back();
            entry.part = part;
            entry.name = part.desc.toUtf8();
            entry.code = part.id.toUtf8();
            entry.device = { entry.name.constData(), entry.code.constData(), "", part.signature, false, "",
                *part.chipInterface, part.flashBytes, part.eepromBytes, true };
            kept = std::prev(store.end());
        }
        current.push_back(&kept->device);
    }
    CurrentAvrdudeOnly() = std::move(current);
}

const TAvrdudePart* AvrdudePartOf(const TDevice& device)
{
    if (!device.avrdudeOnly)
        return nullptr;
    for (const TAvrdudeOnlyEntry& entry : AvrdudeOnlyStore()) {
        if (&entry.device == &device)
            return &entry.part;
    }
    return nullptr;
}

const TDevice* FindDevice(const QString& code)
{
    if (const TDevice* device = FindTableDevice(code))
        return device;
    for (const TDevice* device : AvrdudeOnlyDevices()) {
        if (code == QLatin1String(device->code))
            return device;
    }
    return nullptr;
}

const TDevice* DeviceNamed(const QString& name)
{
    for (const TDevice& device : Devices()) {
        if (name == QLatin1String(device.name))
            return &device;
    }
    for (const TDevice* device : AvrdudeOnlyDevices()) {
        if (name == QString::fromUtf8(device->name))
            return device;
    }
    return nullptr;
}

const TDevice* DeviceForSignature(std::uint32_t signature)
{
    for (const TDevice& device : Devices()) {
        if (device.signature == signature)
            return &device;
    }
    for (const TDevice* device : AvrdudeOnlyDevices()) {
        if (device->signature == signature)
            return device;
    }
    return nullptr;
}

QString FallbackPart() { return QStringLiteral("m168"); }

QString SignatureText(std::uint32_t signature)
{
    return QStringLiteral("%1 %2 %3")
        .arg((signature >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((signature >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(signature & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}
