// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NamedFusePanel.h"
#include "operations/SetupModel.h"

#include <QComboBox>
#include <QSpinBox>
#include <QtTest>

// The panel of a UPDI or TPI chip's named bytes as a view of the setup model: its rows, its
// editors, and the model's changes shown.
class TestNamedFusePanel : public QObject {
    Q_OBJECT

private slots:
    void rowsOfTheChosenChip()
    {
        TSetupModel model;
        TNamedFusePanel panel(&model);
        QCOMPARE(panel.topLevelItemCount(), 0); // a classic chip: nothing here
        model.setPart(QStringLiteral("t1614"));
        model.loadFuseDefaults();
        QCOMPARE(panel.topLevelItemCount(), 9);
        QCOMPARE(panel.valueText("OSCCFG"), QStringLiteral("0x7E"));
        QCOMPARE(panel.valueText("OSCCFG", "FREQSEL"), QStringLiteral("20 MHz"));
        // Microchip's common words in the window's language, its value name beside; numbers as they are.
        QCOMPARE(panel.valueText("SYSCFG0", "CRCSRC"), QStringLiteral("不做 CRC 校验（NOCRC）"));
        QCOMPARE(panel.valueText("APPEND"), QStringLiteral("0x00"));

        // The model's change shows at once, a value the chip does not name as reserved.
        model.setFuseByte(model.namedIndex("OSCCFG"), 0x7F);
        QCOMPARE(panel.valueText("OSCCFG"), QStringLiteral("0x7F"));
        QVERIFY(panel.valueText("OSCCFG", "FREQSEL").contains(QStringLiteral("0x03")));

        model.setPart(QStringLiteral("m328p"));
        model.loadFuseDefaults();
        QCOMPARE(panel.topLevelItemCount(), 0);
    }

    // The value column's editor: the named values of a field, a number for a byte without fields.
    void editorsSetTheModel()
    {
        TSetupModel model;
        model.setPart(QStringLiteral("t1614"));
        model.loadFuseDefaults();
        TNamedFusePanel panel(&model);
        panel.resize(340, 400);

        QTreeWidgetItem* pin = panel.row("SYSCFG0", "RSTPINCFG");
        QVERIFY(pin);
        panel.editItem(pin, 1);
        auto* combo = panel.findChild<QComboBox*>();
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), QStringLiteral("UPDI 引脚（UPDI）"));
        QCOMPARE(combo->count(), 3);
        combo->setCurrentIndex(combo->findText(QStringLiteral("复位引脚（RST）")));
        QCOMPARE(model.fuseByte(model.namedIndex("SYSCFG0")), 0xF6); // not before the editor commits
        emit panel.itemDelegateForColumn(1)->commitData(combo);
        emit panel.itemDelegateForColumn(1)->closeEditor(combo);
        QCOMPARE(model.fuseByte(model.namedIndex("SYSCFG0")), 0xFA);
        QCOMPARE(panel.valueText("SYSCFG0", "RSTPINCFG"), QStringLiteral("复位引脚（RST）"));

        QTreeWidgetItem* append = panel.row("APPEND");
        panel.editItem(append, 1);
        auto* spin = panel.findChild<QSpinBox*>();
        QVERIFY(spin);
        spin->setValue(32);
        emit panel.itemDelegateForColumn(1)->commitData(spin);
        QCOMPARE(model.fuseByte(model.namedIndex("APPEND")), 32);
        QCOMPARE(panel.valueText("APPEND"), QStringLiteral("0x20"));
    }

    // A flag is a box saying what its state means; a TPI configuration bit is on when programmed (0).
    void flagsAreBoxes_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("byte");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("checked");
        QTest::addColumn<QString>("offWords");
        QTest::addColumn<QString>("onWords");
        QTest::newRow("UPDI EESAVE") << "t1614" << "SYSCFG0" << "EESAVE" << 0xF7 << "芯片擦除时清除 EEPROM"
                                     << "芯片擦除时保留 EEPROM";
        QTest::newRow("UPDI OSCLOCK") << "t1614" << "OSCCFG" << "OSCLOCK" << 0xFE << "振荡器校准未锁定"
                                      << "振荡器校准已锁定";
        QTest::newRow("UPDI TCD0CFG CMPAEN") << "t1614" << "TCD0CFG" << "CMPAEN" << 0x10 << "比较输出 A 关闭"
                                             << "比较输出 A 开启";
        QTest::newRow("TPI RSTDISBL") << "t10" << "CONFIG" << "RSTDISBL" << 0xFE << "RESET 引脚用于复位"
                                      << "外部复位关闭：RESET 引脚用作普通 I/O，要再编程须在 RESET 上加 12 V";
        QTest::newRow("TPI WDTON") << "t10" << "CONFIG" << "WDTON" << 0xFD << "看门狗由程序控制"
                                   << "看门狗始终开启，程序不能关闭";
    }
    void flagsAreBoxes()
    {
        QFETCH(QString, part);
        QFETCH(QString, byte);
        QFETCH(QString, field);
        QFETCH(int, checked);
        QFETCH(QString, offWords);
        QFETCH(QString, onWords);
        TSetupModel model;
        model.setPart(part);
        model.loadFuseDefaults();
        TNamedFusePanel panel(&model);
        QTreeWidgetItem* row = panel.row(byte, field);
        QVERIFY(row);
        QCOMPARE(row->checkState(1), Qt::Unchecked);
        QCOMPARE(panel.valueText(byte, field), offWords);
        row->setCheckState(1, Qt::Checked);
        QCOMPARE(model.fuseByte(model.namedIndex(byte)), checked);
        QCOMPARE(panel.valueText(byte, field), onWords);
        QCOMPARE(row->toolTip(1), onWords);
    }

    // The AVR Dx and Ex lock key is one row in words, chosen from a list: locked or unlocked,
    // and any other key (read from a chip, loaded from a file) said to lock the chip, with its value.
    void lockKeyIsOneRow_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<uint>("key");
        QTest::addColumn<QString>("words");
        QTest::newRow("AVR DA unlocked") << "avr128da28" << 0x5CC5C55Cu << "未锁定";
        QTest::newRow("AVR DA locked") << "avr128da28" << 0xA33A3AA3u << "已锁定（读写都不允许）";
        QTest::newRow("AVR DA another key") << "avr128da28" << 0x12345678u << "不是已知的密钥（0x12345678）：芯片已锁定";
        QTest::newRow("AVR EA locked") << "avr16ea28" << 0xA33A3AA3u << "已锁定（读写都不允许）";
    }
    void lockKeyIsOneRow()
    {
        QFETCH(QString, part);
        QFETCH(uint, key);
        QFETCH(QString, words);
        TSetupModel model;
        model.setPart(part);
        model.loadFuseDefaults();
        TNamedFusePanel panel(&model);
        panel.resize(340, 400);
        QTreeWidgetItem* row = panel.row("LOCK");
        QVERIFY(row);
        QCOMPARE(row->childCount(), 0);
        QCOMPARE(panel.valueText("LOCK"), QStringLiteral("未锁定"));
        const int lock = model.namedIndex("LOCK");
        model.setNamedValue(lock, key);
        QCOMPARE(panel.valueText("LOCK"), words);
        QCOMPARE(row->toolTip(1), QStringLiteral("0x") + QStringLiteral("%1").arg(key, 8, 16, QLatin1Char('0')).toUpper());

        // The list holds the two keys the chip names, and the one shown where it names it not.
        panel.editItem(row, 1);
        auto* combo = panel.findChild<QComboBox*>();
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), words);
        QStringList items;
        for (int n = 0; n < combo->count(); ++n)
            items << combo->itemText(n);
        QCOMPARE(items.mid(0, 2), (QStringList { "未锁定", "已锁定（读写都不允许）" }));
        QCOMPARE(combo->count(), words.startsWith(QStringLiteral("不是")) ? 3 : 2);
        combo->setCurrentIndex(0);
        emit panel.itemDelegateForColumn(1)->commitData(combo);
        emit panel.itemDelegateForColumn(1)->closeEditor(combo);
        QCOMPARE(model.namedValue(lock), std::uint32_t(0x5CC5C55C));
        QVERIFY(panel.editField("LOCK", QString(), 0xA33A3AA3u));
        QCOMPARE(model.namedValue(lock), std::uint32_t(0xA33A3AA3));
        QCOMPARE(panel.valueText("LOCK"), QStringLiteral("已锁定（读写都不允许）"));
    }
};

QTEST_MAIN(TestNamedFusePanel)
#include "tst_namedfusepanel.moc"
