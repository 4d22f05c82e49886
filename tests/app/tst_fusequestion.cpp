// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Dialogs.h"
#include "app/FilenameEdit.h"
#include "app/MainForm.h"
#include "app/NamedFusePanel.h"
#include "app/OutputConsole.h"
#include "base/Devices.h"
#include "fuses/DeviceFacts.h"
#include "fuses/FuseMeaning.h"
#include "fuses/FuseModel.h"
#include "fuses/FuseWriteGuard.h"
#include "operations/ChildProcess.h"
#include "operations/SetupModel.h"
#include "settings/Language.h"
#include "support/window/WindowTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The fuse editor in words and the question before a write that could lock a serial programmer
// out of the chip, in the window against the fake avrdude.
class TestFuseQuestion : public TWindowTest {
    Q_OBJECT

    std::unique_ptr<TMainForm> makeForm(const TAppFolder& folder)
    {
        qputenv("FAKE_AVRDUDE_LOG", folder.path(QStringLiteral("avrdude.log")).toLocal8Bit());
        return TWindowTest::makeForm(folder);
    }

    // Everything a user sees of the fuse editor, the console and the command line, and the bytes
    // the window holds behind them.
    static QStringList windowState(const TMainForm& form)
    {
        QStringList state { form.CmdLine(), Widget<QGroupBox>(form, "gbxFuse")->title(),
            consoleLines(form).join(QLatin1Char('\n')), modelBytes(form) };
        for (const char* name : { "lbLow", "lbHigh", "lbExt", "lbLock" }) {
            const QLabel* label = Widget<QLabel>(form, name);
            state << label->text() << label->toolTip();
        }
        for (int group = 0; group < FuseGroupCount; ++group) {
            state << QString::number(form.Model().bytePresent(group));
            for (int bit = 0; bit < FuseBitCount; ++bit) {
                const QCheckBox* box = form.FuseBox(QLatin1String(FuseGroups()[group].prefix), bit);
                state << QStringLiteral("%1%2 %3 %4")
                             .arg(box->text())
                             .arg(bit)
                             .arg(box->isChecked())
                             .arg(form.Model().bitPresent(group, bit));
            }
        }
        return state;
    }

    QStringList questions() const
    {
        QStringList texts;
        for (const TFakeDialogs::Message& message : m_dialogs->messages) {
            if (message.caption == QStringLiteral("写入前确认"))
                texts << message.text;
        }
        return texts;
    }

private slots:
    void init() { resetFakeAvrdude(); }

    void readBackPrintsWhatEachByteMeans()
    {
        TAppFolder folder;
        qputenv("FAKE_AVRDUDE_FUSES", "lfuse=98,hfuse=223,efuse=249,lock=255");
        auto form = makeForm(folder);
        chooseDevice(*form, QStringLiteral("ATmega88"));
        Widget<QToolButton>(*form, "sbnRead")->click();
        waitForEnd(*form);

        const TDeviceFacts* facts = DeviceFactsForCode(QStringLiteral("m88"));
        QVERIFY(facts);
        const TFuseBytes read { 0x62, 0xDF, 0xF9, 0xFF };
        const QStringList lines = consoleLines(*form);
        QVERIFY(lines.size() > 4);
        QCOMPARE(lines.mid(lines.size() - 4),
            (QStringList { TFuseMeaning::Line(*facts, fgLow, read), TFuseMeaning::Line(*facts, fgHigh, read),
                TFuseMeaning::Line(*facts, fgExt, read), TFuseMeaning::Line(*facts, fgLock, read) }));
        const QString low = lines[lines.size() - 4];
        QVERIFY2(low.startsWith(QStringLiteral("ATmega88 低字节 0x62：")), qPrintable(low));
        for (const char* words : { "内部校准 RC 振荡器 8.0 MHz", "系统时钟 8 分频", "启动时间 6 CK + 14 CK + 65 ms" })
            QVERIFY2(low.contains(QString::fromUtf8(words)), words);
        QVERIFY(lines[lines.size() - 3].contains(QStringLiteral("SPIEN 已编程：允许串行编程")));
        QVERIFY(lines[lines.size() - 1].contains(QStringLiteral("LB 模式 1：不加密")));
    }

    void labelsExplainTheirBytes()
    {
        TAppFolder folder;
        auto form = makeForm(folder);
        chooseDevice(*form, QStringLiteral("ATmega88"));
        auto* low = Widget<QLabel>(*form, "lbLow");
        auto* high = Widget<QLabel>(*form, "lbHigh");
        QVERIFY(low->toolTip().startsWith(QStringLiteral(
            "ATmega88 低字节 0x62\n时钟源：内部校准 RC 振荡器 8.0 MHz\nCKDIV8 已编程：系统时钟 8 分频\n")));
        const QString ext = Widget<QLabel>(*form, "lbExt")->toolTip();
        QVERIFY(ext.contains(QStringLiteral("引导区 1024 字（32 页），起始字地址 0xC00")));
        QVERIFY(Widget<QLabel>(*form, "lbLock")->toolTip().contains(QStringLiteral("LB 模式 1：不加密")));

        // Refreshed with the label when a box changes.
        QTest::mouseClick(form->FuseBox(QStringLiteral("ckbLow"), 7), Qt::LeftButton, {}, QPoint(5, 8));
        QCOMPARE(low->text(), QStringLiteral("0xE2"));
        QVERIFY(low->toolTip().startsWith(QStringLiteral("ATmega88 低字节 0xE2\n")));
        QVERIFY(low->toolTip().contains(QStringLiteral("CKDIV8 未编程：系统时钟不分频")));

        // CKOPT in the high byte is explained by the low byte's clock source, both ways.
        chooseDevice(*form, QStringLiteral("ATmega8"));
        form->FuseBox(QStringLiteral("ckbHigh"), 4)->setChecked(true);
        QVERIFY(high->toolTip().contains(
            QStringLiteral("CKOPT 已编程：数据手册要求使用内部 RC 振荡器时保持 CKOPT 未编程")));
        form->SetFuseByte(QStringLiteral("ckbLow"), 0xEF);
        QVERIFY(high->toolTip().contains(QStringLiteral("CKOPT 已编程：晶体振荡器满幅振荡，频率范围宽")));
        QVERIFY(low->toolTip().contains(QStringLiteral("时钟源：外部石英晶体或陶瓷谐振器 ≥ 1.0 MHz")));
    }

    void loadedFuseFileWithRstdisblAsksFirst()
    {
        TAppFolder folder;
        folder.write(QStringLiteral("rst.fuse"), "<fuse><highbyte>95</highbyte></fuse>\r\n");
        auto form = makeForm(folder);
        chooseDevice(*form, QStringLiteral("ATmega88"));
        m_dialogs->openAnswers.enqueue(folder.path(QStringLiteral("rst.fuse")));
        Widget<QToolButton>(*form, "sbnLoad")->click();
        auto* high = Widget<QLabel>(*form, "lbHigh");
        QCOMPARE(high->text(), QStringLiteral("0x5F"));
        QCOMPARE(form->Model().fuseByte(fgHigh), 0x5F);
        for (int group : { fgLow, fgExt, fgLock })
            QVERIFY(!form->Model().bytePresent(group)); // the file names the high byte only
        QVERIFY(high->toolTip().contains(QStringLiteral("RSTDISBL 已编程")));
        const QStringList before = windowState(*form);
        auto* write = Widget<QToolButton>(*form, "sbnWrite");

        // No (the default, as Return and Escape answer): nothing runs, nothing changes.
        write->click();
        QCOMPARE(m_dialogs->messages.size(), 1);
        const TFakeDialogs::Message& question = m_dialogs->messages.last();
        QCOMPARE(question.caption, QStringLiteral("写入前确认"));
        QCOMPARE(question.icon, QMessageBox::Warning);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QVERIFY2(question.text.contains(
                     QStringLiteral("• RSTDISBL 将被编程：RESET 引脚变成普通 I/O 引脚，写入后串行编程不能再用；"
                                    "只有高压编程器能恢复。")),
            qPrintable(question.text));
        QVERIFY(!form->ProgrammerProcess()->isRunning());
        QVERIFY(loggedRuns(folder).isEmpty());
        QCOMPARE(windowState(*form), before);
        QVERIFY(write->isEnabled());

        // Yes: the run writes the byte as shown.
        m_dialogs->messageAnswers.enqueue(QMessageBox::Yes);
        write->click();
        waitForEnd(*form);
        QCOMPARE(m_dialogs->messages.size(), 2);
        const QList<QStringList> runs = loggedRuns(folder);
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].mid(runs[0].indexOf(QStringLiteral("-U"))),
            (QStringList { QStringLiteral("-U"), QStringLiteral("hfuse:w:0x5F:m") }));
    }

    void factoryBytesAskNothing_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("hfuse");
        QTest::newRow("ATmega88") << "ATmega88"
                                  << "hfuse:w:0xDF:m";
        QTest::newRow("ATmega16, JTAGEN programmed from the factory") << "ATmega16"
                                                                      << "hfuse:w:0x99:m";
        QTest::newRow("ATmega128, M103C programmed from the factory") << "ATmega128"
                                                                      << "hfuse:w:0x99:m";
    }

    void factoryBytesAskNothing()
    {
        QFETCH(QString, device);
        QFETCH(QString, hfuse);
        TAppFolder folder;
        auto form = makeForm(folder);
        chooseDevice(*form, device);
        Widget<QToolButton>(*form, "sbnWrite")->click();
        QVERIFY(m_dialogs->messages.isEmpty());
        waitForEnd(*form);
        QVERIFY(loggedRuns(folder).value(0).contains(hfuse));
    }

    void readCrystalThenUnchangedWrite_data()
    {
        QTest::addColumn<QByteArray>("fuses");
        QTest::addColumn<QByteArray>("script"); // how the read run ends
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<int>("meaningLines");
        const QByteArray crystal = "lfuse=255,hfuse=223,efuse=249,lock=255";
        QTest::newRow("read well: asks nothing") << crystal << QByteArray() << false << false << 4;
        QTest::newRow("avrdude failed") << crystal << QByteArray("exit 1\n") << false << true << 0;
        QTest::newRow("stopped by the user") << crystal << QByteArray("out reading\\n\nhang\n") << true << true << 0;
        QTest::newRow("low byte file garbled")
            << QByteArray("lfuse=0xZZ,hfuse=223,efuse=249,lock=255") << QByteArray() << false << true << 3;
        QTest::newRow("low byte file empty")
            << QByteArray("lfuse=empty,hfuse=223,efuse=249,lock=255") << QByteArray() << false << true << 3;
        // avrdude writes a "d" read as bare decimal digits: anything else is no read of the chip.
        QTest::newRow("low byte with a sign")
            << QByteArray("lfuse=+255,hfuse=223,efuse=249,lock=255") << QByteArray() << false << true << 3;
        QTest::newRow("low byte after a blank")
            << QByteArray("lfuse= 255,hfuse=223,efuse=249,lock=255") << QByteArray() << false << true << 3;
        QTest::newRow("low byte in hexadecimal")
            << QByteArray("lfuse=0xFF,hfuse=223,efuse=249,lock=255") << QByteArray() << false << true << 3;
    }

    void readCrystalThenUnchangedWrite()
    {
        QFETCH(QByteArray, fuses);
        QFETCH(QByteArray, script);
        QFETCH(bool, stop);
        QFETCH(bool, asks);
        QFETCH(int, meaningLines);
        TAppFolder folder;
        qputenv("FAKE_AVRDUDE_FUSES", fuses);
        if (!script.isEmpty()) {
            folder.write(QStringLiteral("run.txt"), script);
            qputenv("FAKE_AVRDUDE_SCRIPT", folder.path(QStringLiteral("run.txt")).toLocal8Bit());
        }
        auto form = makeForm(folder);
        chooseDevice(*form, QStringLiteral("ATmega88"));
        Widget<QToolButton>(*form, "sbnRead")->click();
        if (stop) {
            QTRY_VERIFY(consoleLines(*form).size() > 1);
            Widget<QPushButton>(*form, "btnStop")->click();
        }
        waitForEnd(*form);
        if (stop) {
            // A stopped read applies nothing; the byte it had read is then ticked by hand.
            QCOMPARE(Widget<QLabel>(*form, "lbLow")->text(), QStringLiteral("0x62"));
            for (int bit = 0; bit < FuseBitCount; ++bit)
                form->FuseBox(QStringLiteral("ckbLow"), bit)->setChecked(false);
        }
        // The boxes take the read-back in every other case.
        QCOMPARE(Widget<QLabel>(*form, "lbLow")->text(), QStringLiteral("0xFF"));
        QCOMPARE(form->Model().fuseByte(fgLow), 0xFF);
        int lines = 0;
        for (const QString& line : consoleLines(*form))
            lines += line.startsWith(QStringLiteral("ATmega88 ")) ? 1 : 0;
        QCOMPARE(lines, meaningLines);

        qunsetenv("FAKE_AVRDUDE_SCRIPT");
        const int runsBefore = loggedRuns(folder).size();
        Widget<QToolButton>(*form, "sbnWrite")->click();
        if (asks) {
            QCOMPARE(questions().size(), 1);
            QVERIFY(questions().first().contains(
                QStringLiteral("XTAL1 和 XTAL2 之间必须接 8.0–16.0 MHz 的石英晶体或陶瓷谐振器")));
            QCOMPARE(loggedRuns(folder).size(), runsBefore);
        } else {
            QVERIFY(questions().isEmpty());
            waitForEnd(*form);
            QCOMPARE(loggedRuns(folder).size(), runsBefore + 1);
            QVERIFY(loggedRuns(folder).last().contains(QStringLiteral("lfuse:w:0xFF:m")));
        }
    }

    // A chip that answered a serial programmer cannot have RSTDISBL or DWEN programmed or SPIEN
    // unprogrammed: a read that says so is wrong (here a stand-in that left 0 or 255 and exit code
    // 0), and writing those bytes back still asks, saying that the read looks wrong.
    void impossibleReadStillAsks_data()
    {
        QTest::addColumn<QByteArray>("hfuse");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("sentences");
        QTest::newRow("0: RSTDISBL and DWEN programmed")
            << QByteArray("0") << QStringLiteral("0x00")
            << QStringList { QStringLiteral("RSTDISBL 将被编程"), QStringLiteral("DWEN 将被编程") };
        QTest::newRow("255: SPIEN unprogrammed")
            << QByteArray("255") << QStringLiteral("0xFF") << QStringList { QStringLiteral("SPIEN 将变为未编程") };
    }

    void impossibleReadStillAsks()
    {
        QFETCH(QByteArray, hfuse);
        QFETCH(QString, label);
        QFETCH(QStringList, sentences);
        TAppFolder folder;
        qputenv("FAKE_AVRDUDE_FUSES", "lfuse=98,hfuse=" + hfuse + ",efuse=249,lock=255");
        auto form = makeForm(folder);
        chooseDevice(*form, QStringLiteral("ATmega88"));
        Widget<QToolButton>(*form, "sbnRead")->click();
        waitForEnd(*form);
        QCOMPARE(Widget<QLabel>(*form, "lbHigh")->text(), label);
        QCOMPARE(ByteText(form->Model().fuseByte(fgHigh)), label);
        const int runsBefore = loggedRuns(folder).size();

        Widget<QToolButton>(*form, "sbnWrite")->click();
        QCOMPARE(questions().size(), 1);
        const QString question = questions().first();
        for (const QString& sentence : sentences)
            QVERIFY2(question.contains(sentence), qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral("那次读出的值不可信")), qPrintable(question));
        QCOMPARE(loggedRuns(folder).size(), runsBefore);
    }

    // Without its part description the ATmega8's RSTDISBL is still named and still not the user's
    // to click: the boxes come from the chip's built-in facts.
    void rstdisblIsNamedWithoutThePartFile()
    {
        TAppFolder folder;
        QFile::remove(folder.path(QStringLiteral("part/ATmega8sl.xml")));
        auto form = makeForm(folder);
        form->show();
        QCOMPARE(Widget<QComboBox>(*form, "cbMCU")->currentText(), QStringLiteral("ATmega8"));
        QCheckBox* box = form->FuseBox(QStringLiteral("ckbHigh"), 7);
        QCOMPARE(box->text(), QStringLiteral("RSTDISBL"));
        QVERIFY(!box->isEnabled());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(!form->Model().bitProgrammed(fgHigh, 7));
        QVERIFY(!Widget<QLabel>(*form, "lbHigh")->toolTip().contains(QStringLiteral("RSTDISBL 已编程")));
    }

    void noDeviceSelectedIsJudgedAsAtmega168()
    {
        TAppFolder folder;
        auto form = makeForm(folder);
        chooseDevice(*form, QStringLiteral("ATmega88"));
        Widget<QComboBox>(*form, "cbMCU")->setCurrentIndex(-1); // avrdude is then given m168
        form->cbMCUChange();
        QVERIFY(form->Model().part().isEmpty());
        form->SetFuseByte(QStringLiteral("ckbHigh"), 0x9F); // DWEN on the ATmega48/88/168
        QVERIFY(Widget<QLabel>(*form, "lbHigh")->toolTip().startsWith(QStringLiteral("ATmega168 高字节 0x9F")));
        Widget<QToolButton>(*form, "sbnWrite")->click();
        QCOMPARE(questions().size(), 1);
        QVERIFY(questions().first().contains(QStringLiteral("DWEN 将被编程")));
    }

    void programWithLockBits_data()
    {
        QTest::addColumn<bool>("verify");
        QTest::newRow("verifying") << true;
        QTest::newRow("not verifying") << false;
    }

    void programWithLockBits()
    {
        QFETCH(bool, verify);
        TAppFolder folder;
        folder.write(QStringLiteral("main.hex"), ":00000001FF\n");
        auto form = makeForm(folder);
        chooseDevice(*form, QStringLiteral("ATmega88"));
        Widget<TFilenameEdit>(*form, "edFlash")->setText(folder.path(QStringLiteral("main.hex")));
        Widget<QCheckBox>(*form, "ckbVerify")->setChecked(verify);
        Widget<QCheckBox>(*form, "ckbLock")->setChecked(true);
        form->FuseBox(QStringLiteral("ckbLock"), 0)->setChecked(true); // LB1: LB mode 2
        Widget<QPushButton>(*form, "btnProgram")->click();
        QCOMPARE(questions().size(), 1);
        QVERIFY(questions().first().contains(QStringLiteral("加密位将设为 LB 模式 2")));
        QCOMPARE(
            questions().first().contains(QStringLiteral("编程会先校验 FLASH 和 EEPROM，之后才写入加密位。")), verify);
        QVERIFY(loggedRuns(folder).isEmpty());

        // Without the lock byte in the run there is nothing to ask.
        Widget<QCheckBox>(*form, "ckbLock")->setChecked(false);
        Widget<QPushButton>(*form, "btnProgram")->click();
        QCOMPARE(questions().size(), 1);
        waitForEnd(*form);
        QVERIFY(!loggedRuns(folder).value(0).join(QLatin1Char(' ')).contains(QLatin1String("lock:w")));
    }

    // An ATtiny1614 read, then one field or byte changed in the named fuse panel: the question
    // says what the write switches on, in the window's language, before anything runs.
    void namedWriteAsksFirst_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QByteArray>("read"); // what the fake avrdude's read brings back
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("byte");
        QTest::addColumn<QString>("field"); // empty: the whole byte
        QTest::addColumn<uint>("value");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("writes");

        const QByteArray tiny("wdtcfg=0,bodcfg=224,osccfg=126,tcd0cfg=0,syscfg0=246,syscfg1=7,append=0,bootend=0,lock=197");
        // The AVR DA's lock key, four bytes as avrdude writes them ("92,197,197,92").
        const QByteArray da("wdtcfg=0,bodcfg=0,osccfg=0,syscfg0=192,syscfg1=0,codesize=0,bootsize=0,lock=92/197/197/92");
        // BODCFG read as 0xE0: LVL 4.2 V, the detector off; ACTIVE Enabled turns it on.
        QTest::newRow("brown-out detector switched on at 4.2 V")
            << "ATtiny1614" << tiny << false << "BODCFG"
            << "ACTIVE" << 1u << "• 欠压检测电平将设为 4.2 V：电源电压低于它时芯片一直处于复位状态"
            << "bodcfg:w:0xE4:m";
        QTest::newRow("lock byte, in English")
            << "ATtiny1614" << tiny << true << "LOCK"
            << "" << 0x3Au
            << "• The lock byte will be set to 0x3A (unlocked is 0xC5): flash and EEPROM can then be neither read "
               "nor written"
            << "lock:w:0x3A:m";
        QTest::newRow("AVR DA lock key locked")
            << "AVR128DA28" << da << false << "LOCK" << "" << 0xA33A3AA3u
            << "• 锁定密钥将设为 0xA33A3AA3（不锁定是 0x5CC5C55C）：芯片将被锁定，之后编程器不能再读写闪存、EEPROM 和熔丝位；"
               "只有整片擦除能解除锁定，而整片擦除会擦掉闪存和 EEPROM 的全部内容。"
            << "lock:w:0xA3,0x3A,0x3A,0xA3:m";
        QTest::newRow("AVR DA lock key locked, in English")
            << "AVR128DA28" << da << true << "LOCK" << "" << 0xA33A3AA3u
            << "• The lock key will be set to 0xA33A3AA3 (unlocked is 0x5CC5C55C): the chip will be locked"
            << "lock:w:0xA3,0x3A,0x3A,0xA3:m";
    }

    void namedWriteAsksFirst()
    {
        QFETCH(QString, device);
        QFETCH(QByteArray, read);
        QFETCH(bool, english);
        QFETCH(QString, byte);
        QFETCH(QString, field);
        QFETCH(uint, value);
        QFETCH(QString, says);
        QFETCH(QString, writes);
        const TTranslation translation(english ? TLanguage::English : TLanguage::Chinese);
        TAppFolder folder;
        qputenv("FAKE_AVRDUDE_FUSES", read);
        auto form = makeForm(folder);
        chooseDevice(*form, device);
        Widget<QToolButton>(*form, "sbnRead")->click();
        waitForEnd(*form);
        QVERIFY(form->NamedFuses()->editField(byte, field, value));

        m_dialogs->messages.clear();
        Widget<QToolButton>(*form, "sbnWrite")->click();
        QCOMPARE(m_dialogs->messages.size(), 1);
        const QString text = m_dialogs->messages[0].text;
        QVERIFY2(text.contains(says), qPrintable(text));
        QCOMPARE(m_dialogs->messages[0].caption, TFuseWriteGuard::QuestionCaption());
        QVERIFY(!form->ProgrammerProcess()->isRunning());
        QCOMPARE(loggedRuns(folder).size(), 1); // the read only

        m_dialogs->messageAnswers.enqueue(QMessageBox::Yes);
        Widget<QToolButton>(*form, "sbnWrite")->click();
        waitForEnd(*form);
        QVERIFY2(loggedRuns(folder).last().contains(writes), qPrintable(loggedRuns(folder).last().join(' ')));
    }

    void returnAndEscapeAnswerNo_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }

    void returnAndEscapeAnswerNo()
    {
        QFETCH(int, key);
        TQtDialogs dialogs;
        bool noIsDefault = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll.stop();
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            QTest::keyClick(box, Qt::Key(key));
        });
        poll.start();
        // A guard against a box nobody answers, not a measurement.
        QTimer::singleShot(10000, this, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        const QMessageBox::StandardButton answer = dialogs.messageBox(nullptr, QStringLiteral("?"),
            QStringLiteral("写入前确认"), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        QVERIFY(noIsDefault);
        QCOMPARE(answer, QMessageBox::No);
    }
};

QTEST_MAIN(TestFuseQuestion)
#include "tst_fusequestion.moc"
