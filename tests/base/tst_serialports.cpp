// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/SerialPorts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

/** A pretend /dev: plain files stand for the devices, by-id links point at them as udev makes them. */
class TFakeDev {
public:
    TFakeDev() { QDir(m_root.path()).mkpath(QStringLiteral("dev/serial/by-id")); }
    QString root() const { return m_root.path(); }
    void device(const QString& name)
    {
        QFile file(m_root.filePath(QStringLiteral("dev/") + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    void link(const QString& name, const QString& device)
    {
        QVERIFY(QFile::link(QStringLiteral("../../") + device, m_root.filePath(QStringLiteral("dev/serial/by-id/") + name)));
    }

private:
    QTemporaryDir m_root;
};

} // namespace

class TestSerialPorts : public QObject {
    Q_OBJECT

private slots:
    void linuxListing();
    void emptyWithoutAdapters();
    void windowsPortArguments_data();
    void windowsPortArguments();
    void localPorts();
};

void TestSerialPorts::linuxListing()
{
#ifdef Q_OS_WIN
    QSKIP("the pretend /dev is made of symbolic links, which Windows programs do not see as such");
#endif
    TFakeDev dev;
    dev.device("ttyACM0");
    dev.device("ttyUSB0");
    dev.device("ttyUSB2");
    dev.device("ttyUSB10");
    dev.device("ttyS0"); // a built-in port: not an adapter, not listed
    dev.link("usb-Arduino__www.arduino.cc__0043_75735-if00", "ttyACM0");
    dev.link("usb-FTDI_FT232R_USB_UART_A10K-if00-port0", "ttyUSB2");
    dev.link("usb-gone-if00", "ttyUSB7"); // its adapter was pulled out

    const QList<TSerialPort> ports = ListSerialPortsUnder(dev.root());
    QStringList items;
    QStringList names;
    for (const TSerialPort& port : ports) {
        items << port.itemText();
        names << port.name;
    }
    // The named adapters first, then the devices udev gave no name, ttyUSB2 before ttyUSB10.
    QCOMPARE(items,
        QStringList({ "ttyACM0 usb-Arduino__www.arduino.cc__0043_75735-if00",
            "ttyUSB2 usb-FTDI_FT232R_USB_UART_A10K-if00-port0", "ttyUSB0", "ttyUSB10" }));
    QCOMPARE(names,
        QStringList({ "/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_75735-if00",
            "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K-if00-port0", "/dev/ttyUSB0", "/dev/ttyUSB10" }));
    QCOMPARE(ports[0].device, QString("/dev/ttyACM0"));
}

void TestSerialPorts::emptyWithoutAdapters()
{
    QTemporaryDir root; // no /dev/serial at all: nothing plugged in since the start
    QVERIFY(ListSerialPortsUnder(root.path()).isEmpty());
}

void TestSerialPorts::windowsPortArguments_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("argument");

    QTest::newRow("COM3 as it is") << "COM3" << true << "COM3";
    QTest::newRow("COM9 as it is") << "COM9" << true << "COM9";
    QTest::newRow("COM10 by its device name") << "COM10" << true << "\\\\.\\COM10";
    QTest::newRow("com27 in any case") << "com27" << true << "\\\\.\\COM27";
    QTest::newRow("already a device name") << "\\\\.\\COM10" << true << "\\\\.\\COM10";
    QTest::newRow("a socket stays") << "net:127.0.0.1:5000" << true << "net:127.0.0.1:5000";
    QTest::newRow("Linux leaves names alone") << "COM10" << false << "COM10";
}

void TestSerialPorts::windowsPortArguments()
{
    QFETCH(QString, name);
    QFETCH(bool, windows);
    QFETCH(QString, argument);
    QCOMPARE(SerialPortArgument(name, windows), argument);
}

void TestSerialPorts::localPorts()
{
    QVERIFY(IsLocalSerialPort("/dev/ttyACM0"));
    QVERIFY(IsLocalSerialPort("COM4"));
    QVERIFY(!IsLocalSerialPort("net:127.0.0.1:5000"));
    QVERIFY(!IsLocalSerialPort(""));
#ifndef Q_OS_WIN
    QTemporaryDir dir;
    QVERIFY(!SerialPortPresent(dir.filePath("ttyACM9")));
    QVERIFY(SerialPortPresent(dir.path()));
#endif
}

QTEST_GUILESS_MAIN(TestSerialPorts)
#include "tst_serialports.moc"
