// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Adapters.h"

#include <QRegularExpression>

namespace {

constexpr TChipInterfaces Isp { TChipInterface::Isp };
constexpr TChipInterfaces Updi { TChipInterface::Updi };
constexpr TChipInterfaces Tpi { TChipInterface::Tpi };
constexpr TChipInterfaces Pdi { TChipInterface::Pdi };

} // namespace

const std::vector<TAdapter>& Adapters()
{
    // The interfaces are those avrdude.conf gives each programmer ("prog_modes"). The first Zadig
    // driver of USBtinyISP is libusb-win32, the one Adafruit's driver installer binds too; USBasp and
    // AVRISP mkII are given WinUSB.
    static const std::vector<TAdapter> adapters {
        { "pony-stk200", "PonyProg", TPortKind::Parallel, Isp, 0, false, TWindowsDriver::Giveio },
        { "usbasp", "USBasp", TPortKind::Usb, Isp | Tpi, 0, false, TWindowsDriver::Zadig, "16c0:05dc",
            "WinUSB|libusbK" },
        { "stk500v1", "Arduino as ISP", TPortKind::Serial, Isp, 19200, false, TWindowsDriver::UsbSerial },
        { "usbtiny", "USBtinyISP", TPortKind::Usb, Isp | Tpi, 0, false, TWindowsDriver::Zadig, "1781:0c9f",
            "libusb-win32|libusbK" },
        { "avrisp2", "AVRISP mkII", TPortKind::Usb, Isp | Tpi | Pdi, 0, true, TWindowsDriver::Zadig, "03eb:2104",
            "WinUSB|libusb-win32" },
        { "stk500v2", "AVRISP mkII (serial)", TPortKind::Serial, Isp | Tpi, 115200, false, TWindowsDriver::UsbSerial },
        { "atmelice_isp", "Atmel-ICE (ISP)", TPortKind::Usb, Isp, 0, true, TWindowsDriver::Hid, "03eb:2141" },
        { "atmelice_updi", "Atmel-ICE (UPDI)", TPortKind::Usb, Updi, 0, true, TWindowsDriver::Hid, "03eb:2141" },
        { "atmelice_tpi", "Atmel-ICE (TPI)", TPortKind::Usb, Tpi, 0, true, TWindowsDriver::Hid, "03eb:2141" },
        { "atmelice_pdi", "Atmel-ICE (PDI)", TPortKind::Usb, Pdi, 0, true, TWindowsDriver::Hid, "03eb:2141" },
        { "pickit4_isp", "PICkit 4 (ISP)", TPortKind::Usb, Isp, 0, true, TWindowsDriver::Hid, "03eb:2177" },
        { "pickit4_updi", "PICkit 4 (UPDI)", TPortKind::Usb, Updi, 0, true, TWindowsDriver::Hid, "03eb:2177" },
        { "pickit4_tpi", "PICkit 4 (TPI)", TPortKind::Usb, Tpi, 0, true, TWindowsDriver::Hid, "03eb:2177" },
        { "snap_isp", "MPLAB Snap (ISP)", TPortKind::Usb, Isp, 0, true, TWindowsDriver::Hid, "03eb:2180" },
        { "snap_updi", "MPLAB Snap (UPDI)", TPortKind::Usb, Updi, 0, true, TWindowsDriver::Hid, "03eb:2180" },
        { "snap_tpi", "MPLAB Snap (TPI)", TPortKind::Usb, Tpi, 0, true, TWindowsDriver::Hid, "03eb:2180" },
        { "xplainedmini", "Xplained Mini (ISP)", TPortKind::Usb, Isp, 0, true, TWindowsDriver::Hid, "03eb:2145" },
        { "xplainedmini_updi", "Xplained Mini (UPDI)", TPortKind::Usb, Updi, 0, true, TWindowsDriver::Hid,
            "03eb:2145" },
        { "xplainedmini_tpi", "Xplained Mini (TPI)", TPortKind::Usb, Tpi, 0, true, TWindowsDriver::Hid, "03eb:2145" },
        { "pkobn_updi", "Curiosity Nano (UPDI)", TPortKind::Usb, Updi, 0, true, TWindowsDriver::Hid, "03eb:2175" },
        { "serialupdi", "SerialUPDI", TPortKind::Serial, Updi, 115200, false, TWindowsDriver::UsbSerial },
        { "jtag2updi", "jtag2updi", TPortKind::Serial, Updi, 115200, false, TWindowsDriver::UsbSerial },
        // The other adapters avrdude 7.1 programs XMEGA chips with (PM_PDI in its avrdude.conf). Its table
        // gives no USB product id for the STK600 and the Dragon; JTAGICE3 and Xplained Pro ids are not in the
        // udev rules file, so no hint names them.
        { "pickit4_pdi", "PICkit 4 (PDI)", TPortKind::Usb, Pdi, 0, true, TWindowsDriver::Hid, "03eb:2177" },
        { "jtag3pdi", "JTAGICE3 (PDI)", TPortKind::Usb, Pdi, 0, true, TWindowsDriver::Hid },
        { "stk600", "STK600", TPortKind::Usb, Isp | Tpi | Pdi, 0, true, TWindowsDriver::Zadig, "",
            "WinUSB|libusb-win32" },
        { "dragon_pdi", "AVR Dragon (PDI)", TPortKind::Usb, Pdi, 0, true, TWindowsDriver::Zadig, "",
            "WinUSB|libusb-win32" },
        { "xplainedpro_pdi", "Xplained Pro (PDI)", TPortKind::Usb, Pdi, 0, true, TWindowsDriver::Hid },
        // Boards programmed through the bootloader in their chip, on the board's USB serial port: the
        // Uno's optiboot at 115200 baud (an older Nano's bootloader at 57600, in the baud list), and
        // urboot through avrdude's urclock.
        { "arduino", "Arduino board (bootloader)", TPortKind::Serial, Isp, 115200, false, TWindowsDriver::UsbSerial },
        { "urclock", "urboot (bootloader)", TPortKind::Serial, Isp, 115200, false, TWindowsDriver::UsbSerial },
    };
    return adapters;
}

const TAdapter* FindAdapter(const QString& id)
{
    for (const TAdapter& adapter : Adapters()) {
        if (id == QLatin1String(adapter.id))
            return &adapter;
    }
    return nullptr;
}

int AdapterIndex(const QString& id)
{
    const TAdapter* adapter = FindAdapter(id);
    return adapter ? int(adapter - Adapters().data()) : -1;
}

QString AdapterIdAt(int index)
{
    const std::vector<TAdapter>& adapters = Adapters();
    return index >= 0 && index < int(adapters.size()) ? QLatin1String(adapters[std::size_t(index)].id) : QString();
}

QStringList ZadigDrivers(const QString& id)
{
    const TAdapter* adapter = FindAdapter(id);
    if (!adapter || adapter->driver != TWindowsDriver::Zadig)
        return {};
    return QString::fromLatin1(adapter->zadigDrivers).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

bool IsParallelAdapter(const QString& id)
{
    const TAdapter* adapter = FindAdapter(id);
    return adapter && adapter->port == TPortKind::Parallel;
}

bool IsSerialAdapter(const QString& id)
{
    const TAdapter* adapter = FindAdapter(id);
    return adapter && adapter->port == TPortKind::Serial;
}

bool IsBootloaderAdapter(const QString& id)
{
    return id == QLatin1String("arduino") || id == QLatin1String("urclock");
}

TChipInterfaces AdapterInterfaces(const QString& id)
{
    const TAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->interfaces : (Isp | Updi | Tpi | Pdi | TChipInterface::HighVoltage);
}

bool AdapterReaches(const QString& id, TChipInterface chipInterface)
{
    return AdapterInterfaces(id).testFlag(chipInterface);
}

int DefaultBaud(const QString& id)
{
    const TAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->baud : 0;
}

const std::vector<int>& BaudRates()
{
    static const std::vector<int> rates { 9600, 19200, 38400, 57600, 115200, 230400, 460800 };
    return rates;
}

bool IsProgrammerIdText(const QString& text)
{
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.+-]*$"));
    return id.match(text).hasMatch();
}

QString FallbackAdapter() { return QStringLiteral("usbasp"); }

QStringList PortItems(const QString& adapterId)
{
    if (IsParallelAdapter(adapterId))
        return { QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3") };
    if (IsSerialAdapter(adapterId))
        return {};
    return { QStringLiteral("USB") };
}
