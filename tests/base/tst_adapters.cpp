// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Adapters.h"

#include <QtTest>

#include <algorithm>

Q_DECLARE_METATYPE(TChipInterfaces)

class TestAdapters : public QObject {
    Q_OBJECT

private slots:
    void olderSettingsKeepTheirMeaning();
    void portItems_data();
    void portItems();
    void interfaces_data();
    void interfaces();
    void everyAdapterIsComplete();
    void zadigDrivers_data();
    void zadigDrivers();
};

void TestAdapters::olderSettingsKeepTheirMeaning()
{
    // "programmer=0" and "programmer=1" of every older config.ini.
    QCOMPARE(AdapterIdAt(0), QString("pony-stk200"));
    QCOMPARE(AdapterIdAt(1), QString("usbasp"));
    QCOMPARE(AdapterIndex("usbasp"), 1);
    QCOMPARE(AdapterIndex("USBasp"), -1); // avrdude's ids are matched exactly
    QCOMPARE(AdapterIndex(""), -1);
    QCOMPARE(FindAdapter("nosuch"), nullptr);
}

void TestAdapters::portItems_data()
{
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<QStringList>("items");

    const QStringList parallel { "LPT1", "LPT2", "LPT3" };
    const QStringList usb { "USB" };
    QTest::newRow("parallel cable") << "pony-stk200" << parallel;
    QTest::newRow("USBasp") << "usbasp" << usb;
    QTest::newRow("none chosen") << "" << usb;
    QTest::newRow("an id the list lacks") << "dragon_isp" << usb;
    QTest::newRow("a serial adapter lists serial ports instead") << "stk500v1" << QStringList();
}

void TestAdapters::portItems()
{
    QFETCH(QString, adapter);
    QFETCH(QStringList, items);
    QCOMPARE(PortItems(adapter), items);
    QCOMPARE(IsParallelAdapter(adapter), items.size() == 3);
    QCOMPARE(IsSerialAdapter(adapter), items.isEmpty());
}

void TestAdapters::interfaces_data()
{
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<TChipInterfaces>("interfaces");

    QTest::newRow("Arduino as ISP") << "stk500v1" << TChipInterfaces(TChipInterface::Isp);
    QTest::newRow("USBtinyISP") << "usbtiny" << (TChipInterface::Isp | TChipInterface::Tpi);
    QTest::newRow("AVRISP mkII") << "avrisp2" << (TChipInterface::Isp | TChipInterface::Tpi | TChipInterface::Pdi);
    QTest::newRow("SerialUPDI") << "serialupdi" << TChipInterfaces(TChipInterface::Updi);
    QTest::newRow("PICkit 4 in TPI mode") << "pickit4_tpi" << TChipInterfaces(TChipInterface::Tpi);
    QTest::newRow("Curiosity Nano") << "pkobn_updi" << TChipInterfaces(TChipInterface::Updi);
    QTest::newRow("STK600") << "stk600" << (TChipInterface::Isp | TChipInterface::Tpi | TChipInterface::Pdi);
    QTest::newRow("PICkit 4 in PDI mode") << "pickit4_pdi" << TChipInterfaces(TChipInterface::Pdi);
    QTest::newRow("another programmer may reach anything")
        << "jtag2pdi"
        << (TChipInterface::Isp | TChipInterface::Updi | TChipInterface::Tpi | TChipInterface::Pdi
               | TChipInterface::HighVoltage);
}

void TestAdapters::interfaces()
{
    QFETCH(QString, adapter);
    QFETCH(TChipInterfaces, interfaces);
    QCOMPARE(AdapterInterfaces(adapter), interfaces);
    for (TChipInterface chip : { TChipInterface::Isp, TChipInterface::Updi, TChipInterface::Tpi, TChipInterface::Pdi })
        QCOMPARE(AdapterReaches(adapter, chip), interfaces.testFlag(chip));
}

void TestAdapters::everyAdapterIsComplete()
{
    QStringList ids;
    for (const TAdapter& adapter : Adapters()) {
        const QString id = QLatin1String(adapter.id);
        QVERIFY2(!ids.contains(id), qPrintable(id));
        ids << id;
        QVERIFY2(IsProgrammerIdText(id), qPrintable(id));
        QVERIFY2(adapter.interfaces != TChipInterfaces(), qPrintable(id));
        // Only a serial adapter has a baud rate, and it has one of those offered.
        QCOMPARE(adapter.baud > 0, adapter.port == TPortKind::Serial);
        if (adapter.baud > 0)
            QVERIFY2(std::count(BaudRates().begin(), BaudRates().end(), adapter.baud) == 1, qPrintable(id));
        QCOMPARE(adapter.usbPort && adapter.port != TPortKind::Usb, false);
        // An adapter Zadig gives a driver names which, a USB one, and only then.
        QCOMPARE(*adapter.zadigDrivers != 0, adapter.driver == TWindowsDriver::Zadig);
        QCOMPARE(adapter.driver == TWindowsDriver::Zadig && adapter.port != TPortKind::Usb, false);
    }
    // Ids avrdude never takes as one.
    for (const char* text : { "", "-P", "a b", "usb;rm", "x\ny" })
        QVERIFY2(!IsProgrammerIdText(QLatin1String(text)), text);
}

void TestAdapters::zadigDrivers_data()
{
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<QStringList>("drivers");
    // USBasp through libusb-1.0; USBtinyISP and AVRISP mkII through the libusb 0.1 API, which
    // also opens a device on libusb-win32's own driver.
    QTest::newRow("USBasp") << "usbasp" << QStringList { "WinUSB", "libusbK" };
    QTest::newRow("USBtinyISP") << "usbtiny" << QStringList { "libusb-win32", "libusbK" };
    QTest::newRow("AVRISP mkII") << "avrisp2" << QStringList { "WinUSB", "libusb-win32" };
    QTest::newRow("a HID tool needs none") << "atmelice_isp" << QStringList();
    QTest::newRow("a serial adapter needs none") << "serialupdi" << QStringList();
    QTest::newRow("an id the list lacks") << "dragon_isp" << QStringList();
}

void TestAdapters::zadigDrivers()
{
    QFETCH(QString, adapter);
    QFETCH(QStringList, drivers);
    QCOMPARE(ZadigDrivers(adapter), drivers);
}

QTEST_GUILESS_MAIN(TestAdapters)
#include "tst_adapters.moc"
