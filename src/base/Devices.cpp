// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Devices.h"

#include <QStringList>

const std::array<TDevice, DeviceCount>& Devices()
{
    // One row per device; tools/gen_parts.py parses these rows, so keep one per line.
    static const std::array<TDevice, DeviceCount> devices { {
        { "ATmega8", "m8", "iom8.h", false },
        { "ATmega16", "m16", "iom16.h", false },
        { "ATmega32", "m32", "iom32.h", false },
        { "ATmega48", "m48", "iom48.h", true },
        { "ATmega64", "m64", "iom64.h", false },
        { "ATmega88", "m88", "iom88.h", true },
        { "ATmega128", "m128", "iom128.h", false },
        { "ATmega168", "m168", "iom168.h", true },
    } };
    return devices;
}

const TDevice& DeviceOrFallback(int index)
{
    if (index >= 0 && index < DeviceCount)
        return Devices()[index];
    return Devices()[DeviceCount - 1];
}

QStringList DeviceNames()
{
    QStringList names;
    for (const TDevice& device : Devices())
        names << QLatin1String(device.name);
    return names;
}
