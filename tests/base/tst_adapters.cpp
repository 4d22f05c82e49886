// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Adapters.h"

#include <QtTest>

class TestAdapters : public QObject {
    Q_OBJECT

private slots:
    void olderSettingsKeepTheirMeaning();
    void portItems_data();
    void portItems();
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
    QTest::newRow("an id the list lacks") << "stk500v2" << usb;
}

void TestAdapters::portItems()
{
    QFETCH(QString, adapter);
    QFETCH(QStringList, items);
    QCOMPARE(PortItems(adapter), items);
    QCOMPARE(IsParallelAdapter(adapter), items.size() == 3);
}

QTEST_GUILESS_MAIN(TestAdapters)
#include "tst_adapters.moc"
