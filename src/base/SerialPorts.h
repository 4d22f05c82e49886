// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

/** One serial port of this computer, as the port list shows it. */
struct TSerialPort {
    /**
     * What avrdude is given as the port and config.ini remembers: on Linux the
     * /dev/serial/by-id link, which names the adapter and stays the same when it is plugged in
     * again (the device itself when it has no such link); on Windows "COM3".
     */
    QString name;
    QString device; // "/dev/ttyACM0", "COM3"
    QString description; // the adapter's own name: the by-id name, or Windows' friendly name

    /** The port list's item: "ttyACM0 usb-Arduino_Uno_1234-if00", "COM3 USB-SERIAL CH340 (COM3)". */
    QString itemText() const;
    bool operator==(const TSerialPort& other) const
    {
        return name == other.name && device == other.device && description == other.description;
    }
};

/**
 * The serial ports there are now, in the order to list them. Linux: the adapters under
 * /dev/serial/by-id, then any /dev/ttyUSB* and /dev/ttyACM* without such a link (where udev did
 * not make one). Windows: the COM ports SetupAPI knows, with their friendly names.
 */
QList<TSerialPort> ListSerialPorts();

/** ListSerialPorts for Linux, under another root folder than "/" (tests give a folder of their own). */
QList<TSerialPort> ListSerialPortsUnder(const QString& root);

/**
 * Whether a remembered port can be looked for at all: a device path or a COM port, as opposed to
 * one of avrdude's own port names (a "net:host:port" socket), which the program leaves to avrdude.
 */
bool IsLocalSerialPort(const QString& name);

/** Whether a remembered local port is there now: its device or link exists, or Windows lists it. */
bool SerialPortPresent(const QString& name);

/**
 * The "-P" value for a serial port: on Windows, COM10 and up as "\\.\COM10", the name Windows
 * opens them by (the lower ones work either way and are passed as they are); other names as
 * they are. windows says which rule to follow, so that both can be tested anywhere.
 */
QString SerialPortArgument(const QString& name, bool windows);
