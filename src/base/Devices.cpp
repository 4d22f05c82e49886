// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Devices.h"

#include <QStringList>

const std::array<TDevice, DeviceCount>& Devices()
{
    // One row per device; tools/gen_parts.py parses these rows, so keep one per line.
    static const std::array<TDevice, DeviceCount> devices { {
        { "ATmega8", "m8", "iom8.h", 0x1E9307, false },
        { "ATmega16", "m16", "iom16.h", 0x1E9403, false },
        { "ATmega32", "m32", "iom32.h", 0x1E9502, false },
        { "ATmega48", "m48", "iom48.h", 0x1E9205, true },
        { "ATmega64", "m64", "iom64.h", 0x1E9602, false },
        { "ATmega88", "m88", "iom88.h", 0x1E930A, true },
        { "ATmega128", "m128", "iom128.h", 0x1E9702, false },
        { "ATmega168", "m168", "iom168.h", 0x1E9406, true },
        { "ATmega8A", "m8a", "iom8a.h", 0x1E9307, false },
        { "ATmega16A", "m16a", "iom16a.h", 0x1E9403, false },
        { "ATmega32A", "m32a", "iom32a.h", 0x1E9502, false },
        { "ATmega64A", "m64a", "iom64a.h", 0x1E9602, false },
        { "ATmega128A", "m128a", "iom128a.h", 0x1E9702, false },
        { "ATmega48A", "m48a", "iom48a.h", 0x1E9205, false },
        { "ATmega48PA", "m48pa", "iom48pa.h", 0x1E920A, false },
        { "ATmega48PB", "m48pb", "iom48pb.h", 0x1E9210, false },
        { "ATmega88A", "m88a", "iom88a.h", 0x1E930A, false },
        { "ATmega88PA", "m88pa", "iom88pa.h", 0x1E930F, false },
        { "ATmega88PB", "m88pb", "iom88pb.h", 0x1E9316, false },
        { "ATmega168A", "m168a", "iom168a.h", 0x1E9406, false },
        { "ATmega168PA", "m168pa", "iom168pa.h", 0x1E940B, false },
        { "ATmega168PB", "m168pb", "iom168pb.h", 0x1E9415, false },
        { "ATmega328", "m328", "iom328.h", 0x1E9514, false },
        { "ATmega328P", "m328p", "iom328p.h", 0x1E950F, false },
        { "ATmega164A", "m164a", "iom164a.h", 0x1E940F, false },
        { "ATmega164PA", "m164pa", "iom164pa.h", 0x1E940A, false },
        { "ATmega324A", "m324a", "iom324a.h", 0x1E9515, false },
        { "ATmega324PA", "m324pa", "iom324pa.h", 0x1E9511, false },
        { "ATmega644A", "m644a", "iom644a.h", 0x1E9609, false },
        { "ATmega644PA", "m644pa", "iom644pa.h", 0x1E960A, false },
        { "ATmega1284", "m1284", "iom1284.h", 0x1E9706, false },
        { "ATmega1284P", "m1284p", "iom1284p.h", 0x1E9705, false },
        { "ATmega640", "m640", "iom640.h", 0x1E9608, false },
        { "ATmega1280", "m1280", "iom1280.h", 0x1E9703, false },
        { "ATmega1281", "m1281", "iom1281.h", 0x1E9704, false },
        { "ATmega2560", "m2560", "iom2560.h", 0x1E9801, false },
        { "ATmega2561", "m2561", "iom2561.h", 0x1E9802, false },
        { "ATmega8515", "m8515", "iom8515.h", 0x1E9306, false },
        { "ATmega8535", "m8535", "iom8535.h", 0x1E9308, false },
        { "ATmega162", "m162", "iom162.h", 0x1E9404, false },
        { "ATmega169A", "m169a", "iom169a.h", 0x1E9411, false },
        { "ATmega169PA", "m169pa", "iom169pa.h", 0x1E9405, false },
        { "ATmega329P", "m329p", "iom329p.h", 0x1E950B, false },
        { "ATmega16U2", "m16u2", "iom16u2.h", 0x1E9489, false },
        { "ATmega32U2", "m32u2", "iom32u2.h", 0x1E958A, false },
        { "ATmega16U4", "m16u4", "iom16u4.h", 0x1E9488, false },
        { "ATmega32U4", "m32u4", "iom32u4.h", 0x1E9587, false },
        { "AT90USB1286", "usb1286", "iousb1286.h", 0x1E9782, false },
        { "ATtiny13", "t13", "iotn13.h", 0x1E9007, false },
        { "ATtiny13A", "t13a", "iotn13a.h", 0x1E9007, false },
        { "ATtiny24A", "t24a", "iotn24a.h", 0x1E910B, false },
        { "ATtiny44A", "t44a", "iotn44a.h", 0x1E9207, false },
        { "ATtiny84A", "t84a", "iotn84a.h", 0x1E930C, false },
        { "ATtiny25", "t25", "iotn25.h", 0x1E9108, false },
        { "ATtiny45", "t45", "iotn45.h", 0x1E9206, false },
        { "ATtiny85", "t85", "iotn85.h", 0x1E930B, false },
        { "ATtiny2313A", "t2313a", "iotn2313a.h", 0x1E910A, false },
        { "ATtiny4313", "t4313", "iotn4313.h", 0x1E920D, false },
        { "ATtiny261A", "t261a", "iotn261a.h", 0x1E910C, false },
        { "ATtiny461A", "t461a", "iotn461a.h", 0x1E9208, false },
        { "ATtiny861A", "t861a", "iotn861a.h", 0x1E930D, false },
        { "ATtiny48", "t48", "iotn48.h", 0x1E9209, false },
        { "ATtiny88", "t88", "iotn88.h", 0x1E9311, false },
        { "ATtiny441", "t441", "iotn441.h", 0x1E9215, false },
        { "ATtiny841", "t841", "iotn841.h", 0x1E9315, false },
        { "ATtiny1634", "t1634", "iotn1634.h", 0x1E9412, false },
        { "ATtiny167", "t167", "iotn167.h", 0x1E9487, false },
        { "ATmega328PB", "m328pb", "", 0x1E9516, false },
        { "ATmega324PB", "m324pb", "", 0x1E9517, false },
    } };
    return devices;
}

const TDevice& DeviceOrFallback(int index)
{
    if (index >= 0 && index < DeviceCount)
        return Devices()[index];
    return Devices()[FallbackDeviceIndex];
}

QStringList DeviceNames()
{
    QStringList names;
    for (const TDevice& device : Devices())
        names << QLatin1String(device.name);
    return names;
}

int DeviceIndexForSignature(std::uint32_t signature)
{
    for (int index = 0; index < DeviceCount; ++index) {
        if (Devices()[index].signature == signature)
            return index;
    }
    return -1;
}

int DeviceIndexForCode(const QString& code)
{
    for (int index = 0; index < DeviceCount; ++index) {
        if (code == QLatin1String(Devices()[index].code))
            return index;
    }
    return -1;
}

QString SignatureText(std::uint32_t signature)
{
    return QStringLiteral("%1 %2 %3")
        .arg((signature >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((signature >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(signature & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}
