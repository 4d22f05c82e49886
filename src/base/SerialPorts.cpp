// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/SerialPorts.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <devguid.h>
#include <setupapi.h>
#endif

#include <algorithm>

namespace {

QRegularExpression ComPortPattern()
{
    return QRegularExpression(QStringLiteral("^(?:\\\\\\\\\\.\\\\)?COM([0-9]+)$"), QRegularExpression::CaseInsensitiveOption);
}

#ifdef Q_OS_WIN
QString RegistryString(HKEY key, const wchar_t* value)
{
    wchar_t buffer[256] = {};
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS
        || type != REG_SZ)
        return QString();
    return QString::fromWCharArray(buffer);
}

QList<TSerialPort> WindowsPorts()
{
    QList<TSerialPort> ports;
    const HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return ports;
    SP_DEVINFO_DATA device {};
    device.cbSize = sizeof(device);
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        const HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        const QString name = RegistryString(key, L"PortName");
        RegCloseKey(key);
        if (!ComPortPattern().match(name).hasMatch())
            continue; // a parallel port (LPT1) is of the same class
        wchar_t friendly[256] = {};
        DWORD type = 0;
        QString description;
        if (SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, &type,
                reinterpret_cast<BYTE*>(friendly), sizeof(friendly) - sizeof(wchar_t), nullptr))
            description = QString::fromWCharArray(friendly);
        ports.append({ name, name, description });
    }
    SetupDiDestroyDeviceInfoList(devices);
    // COM2 before COM10.
    std::sort(ports.begin(), ports.end(), [](const TSerialPort& a, const TSerialPort& b) {
        return a.name.mid(3).toInt() < b.name.mid(3).toInt();
    });
    return ports;
}
#endif

} // namespace

QString TSerialPort::itemText() const
{
    const QString shortDevice = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    return description.isEmpty() || description == shortDevice ? shortDevice : shortDevice + QLatin1Char(' ') + description;
}

QList<TSerialPort> ListSerialPortsUnder(const QString& root)
{
    QList<TSerialPort> ports;
    QSet<QString> linked;
    const QDir byId(root + QStringLiteral("/dev/serial/by-id"));
    const QFileInfoList links = byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : links) {
        if (!link.isSymLink() || !link.exists())
            continue; // a link whose adapter has gone
        const QString target = link.canonicalFilePath();
        QString device = QStringLiteral("/dev/") + QFileInfo(target).fileName();
        linked << QFileInfo(target).fileName();
        ports.append({ QStringLiteral("/dev/serial/by-id/") + link.fileName(), device, link.fileName() });
    }
    const QDir dev(root + QStringLiteral("/dev"));
    const QStringList devices = dev.entryList({ QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*") },
        QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QStringList unlinked;
    for (const QString& name : devices) {
        if (!linked.contains(name))
            unlinked << name;
    }
    // ttyACM2 before ttyACM10.
    std::sort(unlinked.begin(), unlinked.end(), [](const QString& a, const QString& b) {
        const qsizetype prefix = 6; // "ttyUSB", "ttyACM"
        if (a.left(prefix) != b.left(prefix))
            return a < b;
        return a.mid(prefix).toInt() < b.mid(prefix).toInt();
    });
    for (const QString& name : unlinked)
        ports.append({ QStringLiteral("/dev/") + name, QStringLiteral("/dev/") + name, QString() });
    return ports;
}

QList<TSerialPort> ListSerialPorts()
{
#ifdef Q_OS_WIN
    return WindowsPorts();
#else
    return ListSerialPortsUnder(QString());
#endif
}

bool IsLocalSerialPort(const QString& name)
{
    return name.startsWith(QLatin1Char('/')) || ComPortPattern().match(name).hasMatch();
}

bool SerialPortPresent(const QString& name)
{
#ifdef Q_OS_WIN
    const QRegularExpressionMatch match = ComPortPattern().match(name);
    if (!match.hasMatch())
        return false;
    const QString com = QStringLiteral("COM") + match.captured(1);
    const QList<TSerialPort> ports = WindowsPorts();
    return std::any_of(ports.begin(), ports.end(), [&com](const TSerialPort& port) {
        return port.name.compare(com, Qt::CaseInsensitive) == 0;
    });
#else
    return QFileInfo::exists(name);
#endif
}

QString SerialPortArgument(const QString& name, bool windows)
{
    if (!windows)
        return name;
    const QRegularExpressionMatch match = ComPortPattern().match(name);
    if (!match.hasMatch() || name.startsWith(QLatin1Char('\\')) || match.captured(1).toInt() < 10)
        return name;
    return QStringLiteral("\\\\.\\") + name.toUpper();
}
