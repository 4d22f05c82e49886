// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FilenameEdit.h"
#include "app/MainForm.h"
#include "app/NamedFusePanel.h"
#include "app/OutputConsole.h"
#include "base/Devices.h"
#include "fuses/FuseModel.h"
#include "operations/AvrdudeParts.h"
#include "operations/AvrdudeVersion.h"
#include "operations/ChildProcess.h"
#include "operations/ChipOperation.h"
#include "operations/RunFollowUp.h"
#include "operations/Session.h"
#include "operations/SetupModel.h"
#include "support/PretendProgrammer.h"
#include "support/PretendUpdiChip.h"
#include "support/window/WindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QCompleter>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// Finding the chip on the adapter and reaching it, in the window against the fake avrdude: chips
// with fewer fuse bytes, the device list narrowed by typing, the signature read, the offer after a
// signature mismatch, the retry at a slower programming clock and the question before a clock
// setting too slow for it.
class TestChipFinding : public TWindowTest {
    Q_OBJECT

    std::unique_ptr<TMainForm> makeForm(const TAppFolder& folder)
    {
        qputenv("FAKE_AVRDUDE_LOG", folder.path(QStringLiteral("avrdude.log")).toLocal8Bit());
        auto form = TWindowTest::makeForm(folder);
        Widget<QComboBox>(*form, "cbProgrammer")->setCurrentIndex(1); // USBasp
        form->cbProgrammerChange();
        return form;
    }

    static void script(const TAppFolder& folder, const QByteArray& commands)
    {
        folder.write(QStringLiteral("run.txt"), commands);
        qputenv("FAKE_AVRDUDE_SCRIPT", folder.path(QStringLiteral("run.txt")).toLocal8Bit());
    }

    // The memories a run names with -U, in order: "lfuse:r", "signature:r", ...
    static QStringList memories(const QStringList& run)
    {
        QStringList names;
        for (int i = 0; i + 1 < run.size(); ++i) {
            if (run[i] == QLatin1String("-U"))
                names << run[i + 1].section(QLatin1Char(':'), 0, 1);
        }
        return names;
    }

    static QString valueOf(const QStringList& run, const char* option)
    {
        const int at = run.indexOf(QLatin1String(option));
        return at >= 0 && at + 1 < run.size() ? run[at + 1] : QString();
    }

    QStringList questions() const
    {
        QStringList texts;
        for (const TFakeDialogs::Message& message : m_dialogs->messages)
            texts << message.text;
        return texts;
    }

private slots:
    // Arduino as ISP as config.ini names it: the real avrdude runs the window's own command line
    // ("-c stk500v1 -P <port> -b 19200"), the port being the pretend STK500 on a socket.
    void fuseReadThroughArduinoAsIsp()
    {
        TAppFolder folder;
        TPretendProgrammer programmer(folder, QStringLiteral("good"));
        if (!programmer.isReady())
            QSKIP(qPrintable(programmer.problem()));
        const QByteArray port = "net:127.0.0.1:" + QByteArray::number(programmer.port());
        folder.write(QStringLiteral("config.ini"),
            "[System]\nmcu=0\nadapter=stk500v1\nserialport=" + port + "\navrdude="
                + TPretendProgrammer::realAvrdude().toUtf8() + "\n");
        auto form = TWindowTest::makeForm(folder); // the adapter config.ini names
        QCOMPARE(Widget<QComboBox>(*form, "cbProgrammer")->currentText(), QStringLiteral("Arduino as ISP"));
        QVERIFY(Widget<QComboBox>(*form, "cbBaud")->isVisibleTo(form.get()));
        QCOMPARE(Widget<QComboBox>(*form, "cbBaud")->currentText(), QStringLiteral("19200"));

        Widget<QToolButton>(*form, "sbnRead")->click();
        waitForEnd(*form);
        QVERIFY2(form->CmdLine().contains(" -c stk500v1 -P " + port + " -b 19200 "), qPrintable(form->CmdLine()));
        QVERIFY2(!form->CmdLine().contains(QLatin1String("usbasp")), qPrintable(form->CmdLine()));
        // The pretend ATmega8's bytes, as its factory left them.
        QCOMPARE(labels(*form), QStringLiteral("0xE1 0xD9 0xFF 0x3F"));
    }

    // A UPDI chip on a SerialUPDI adapter, the real avrdude 7.1 and the window's own command
    // lines: 识别 selects the chip, a fuse Read fills the named panel, a write that would end UPDI
    // access asks and writes nothing on No, and Program then Read then Verify pass.
    void updiChipThroughTheWindow()
    {
        TPretendUpdiChip chip(QStringLiteral("t1614"));
        if (!chip.isReady())
            QSKIP(qPrintable(chip.problem()));
        TAppFolder folder;
        // A program image across two pages, in Intel HEX.
        folder.write(QStringLiteral("fw.hex"),
            ":100000000C9434000C943E000C943E000C943E0082\n:10004000AA55AA55AA55AA55AA55AA55AA55AA55B8\n:00000001FF\n");
        folder.write(QStringLiteral("config.ini"),
            "[System]\nmcu=0\nadapter=serialupdi\nserialport=" + chip.port().toUtf8() + "\navrdude="
                + TPretendProgrammer::realAvrdude().toUtf8() + "\neeprom=\n");
        auto form = TWindowTest::makeForm(folder);
        QCOMPARE(Widget<QComboBox>(*form, "cbProgrammer")->currentText(), QStringLiteral("SerialUPDI"));

        Widget<QToolButton>(*form, "sbnDetect")->click();
        waitForEnd(*form);
        QVERIFY2(form->CmdLine().contains(" -c serialupdi -P " + chip.port() + " -b 115200 "), qPrintable(form->CmdLine()));
        QVERIFY2(Widget<QComboBox>(*form, "cbMCU")->currentText() == QStringLiteral("ATtiny1614"),
            qPrintable(consoleLines(*form).join('\n')));
        QVERIFY(form->Model().hasNamedFuses());

        Widget<QToolButton>(*form, "sbnRead")->click();
        waitForEnd(*form);
        QCOMPARE(form->Session().operation().verdict().outcome, TChipVerdict::Passed);
        TNamedFusePanel* panel = form->NamedFuses();
        QCOMPARE(panel->valueText("SYSCFG0"), QStringLiteral("0xF6")); // as the factory left it
        QCOMPARE(panel->valueText("SYSCFG0", "RSTPINCFG"), QStringLiteral("UPDI 引脚（UPDI）"));
        QCOMPARE(panel->valueText("LOCK"), QStringLiteral("0xC5"));
        QVERIFY(consoleLines(*form).contains(QStringLiteral("ATtiny1614 OSCCFG = 0x7E：FREQSEL 20 MHz，OSCLOCK 振荡器校准未锁定")));

        QVERIFY(panel->editField("SYSCFG0", "RSTPINCFG", 0)); // GPIO
        m_dialogs->messages.clear();
        const QString lastLine = form->CmdLine();
        Widget<QToolButton>(*form, "sbnWrite")->click();
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY(!form->ProgrammerProcess()->isRunning());
        QCOMPARE(form->CmdLine(), lastLine); // nothing started
        QVERIFY(panel->editField("SYSCFG0", "RSTPINCFG", 1));

        Widget<TFilenameEdit>(*form, "edFlash")->setText(folder.path(QStringLiteral("fw.hex")));
        Widget<QCheckBox>(*form, "ckbFuse")->setChecked(false);
        Widget<QCheckBox>(*form, "ckbLock")->setChecked(false);
        Widget<QPushButton>(*form, "btnProgram")->click();
        waitForEnd(*form);
        QVERIFY2(form->Session().operation().verdict().outcome == TChipVerdict::Passed, qPrintable(consoleLines(*form).join('\n')));
        Widget<QPushButton>(*form, "btnRead")->click();
        waitForEnd(*form);
        QCOMPARE(form->Session().operation().verdict().outcome, TChipVerdict::Passed);
        Widget<QPushButton>(*form, "btnVerify")->click();
        waitForEnd(*form);
        QVERIFY2(form->Session().operation().verdict().outcome == TChipVerdict::Passed, qPrintable(consoleLines(*form).join('\n')));
    }

    // A locked UPDI chip: the read fails with the hint and an offer to erase, which asks (No
    // keeps the chip); Erase then asks the same, and Yes unlocks the chip for the next read.
    void lockedUpdiChipAsksBeforeTheErase()
    {
        TPretendUpdiChip chip(QStringLiteral("t1614"), QStringLiteral("locked"));
        if (!chip.isReady())
            QSKIP(qPrintable(chip.problem()));
        TAppFolder folder;
        folder.write(QStringLiteral("config.ini"),
            "[System]\npart=t1614\nadapter=serialupdi\nserialport=" + chip.port().toUtf8() + "\navrdude="
                + TPretendProgrammer::realAvrdude().toUtf8() + "\n");
        auto form = TWindowTest::makeForm(folder);

        m_dialogs->messageAnswers.enqueue(QMessageBox::No);
        Widget<QToolButton>(*form, "sbnRead")->click();
        waitForEnd(*form);
        QCOMPARE(form->Session().operation().verdict().outcome, TChipVerdict::Failed);
        QCOMPARE(form->Session().operation().verdict().followUp.kind, TRunFollowUp::fuEraseLocked);
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY(m_dialogs->messages[0].text.contains(QStringLiteral("EEPROM")));
        QVERIFY(!form->ProgrammerProcess()->isRunning()); // No: nothing erased

        m_dialogs->messages.clear();
        m_dialogs->messageAnswers.enqueue(QMessageBox::No);
        Widget<QPushButton>(*form, "btnErase")->click();
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY(!form->ProgrammerProcess()->isRunning());

        m_dialogs->messageAnswers.enqueue(QMessageBox::Yes);
        Widget<QPushButton>(*form, "btnErase")->click();
        waitForEnd(*form);
        QVERIFY2(form->Session().operation().verdict().outcome == TChipVerdict::Passed, qPrintable(consoleLines(*form).join('\n')));
        Widget<QToolButton>(*form, "sbnRead")->click();
        waitForEnd(*form);
        QCOMPARE(form->Session().operation().verdict().outcome, TChipVerdict::Passed);
        QCOMPARE(form->NamedFuses()->valueText("LOCK"), QStringLiteral("0xC5"));
        // Unlocked: Erase no longer asks.
        m_dialogs->messages.clear();
        Widget<QPushButton>(*form, "btnErase")->click();
        waitForEnd(*form);
        QVERIFY(m_dialogs->messages.isEmpty());
    }

    void init() { resetFakeAvrdude(); }

    void onlyTheBytesTheChipHas_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("ATtiny13A: two fuse bytes") << "ATtiny13A" << false
                                                  << QStringList { "lfuse:r", "hfuse:r", "lock:r" }
                                                  << QStringList { "lfuse:w", "hfuse:w", "lock:w" };
        QTest::newRow("ATmega328P: an extended byte")
            << "ATmega328P" << true << QStringList { "lfuse:r", "hfuse:r", "efuse:r", "lock:r" }
            << QStringList { "lfuse:w", "hfuse:w", "efuse:w", "lock:w" };
        QTest::newRow("ATmega8 after ATmega328P") << "ATmega8" << false
                                                 << QStringList { "lfuse:r", "hfuse:r", "lock:r" }
                                                 << QStringList { "lfuse:w", "hfuse:w", "lock:w" };
    }

    void onlyTheBytesTheChipHas()
    {
        QFETCH(QString, device);
        QFETCH(bool, extended);
        QFETCH(QStringList, read);
        QFETCH(QStringList, written);
        TAppFolder folder;
        auto form = makeForm(folder);
        form->show();
        chooseDevice(*form, QStringLiteral("ATmega328P"));
        chooseDevice(*form, device);

        QCOMPARE(form->Model().bytePresent(fgExt), extended);
        QCOMPARE(Widget<QGroupBox>(*form, "gbxExtByte")->isVisible(), extended);
        QCOMPARE(Widget<QLabel>(*form, "lbExt")->isVisible(), extended);
        QCOMPARE(Widget<QLabel>(*form, "Label5")->isVisible(), extended);
        for (const char* name : { "gbxLowByte", "gbxHighByte", "gbxLockByte" })
            QVERIFY2(Widget<QGroupBox>(*form, name)->isVisible(), name);

        Widget<QToolButton>(*form, "sbnRead")->click();
        waitForEnd(*form);
        Widget<QToolButton>(*form, "sbnWrite")->click();
        waitForEnd(*form);
        const QList<QStringList> runs = loggedRuns(folder);
        QCOMPARE(runs.size(), 2);
        QCOMPARE(valueOf(runs[0], "-p"), Widget<QComboBox>(*form, "cbMCU")->currentData().toString());
        QCOMPARE(valueOf(runs[0], "-p"), form->Model().part());
        QCOMPARE(memories(runs[0]), read);
        QCOMPARE(memories(runs[1]), written);
    }

    void typingNarrowsTheDeviceList()
    {
        TAppFolder folder;
        auto form = makeForm(folder);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The parts the installed avrdude knows beyond the table join the list once it has answered.
        QTRY_VERIFY_WITH_TIMEOUT(!form->Session().versionProbe().isProbing() && !form->Session().partProbe().isProbing()
                && !form->Session().versionProbe().isStartPending(),
            20000);
        QStringList expected { "ATmega328", "ATmega328P", "ATmega328PB" };
        for (const TDevice* device : AvrdudeOnlyDevices()) {
            if (QString::fromUtf8(device->name).contains(QLatin1String("328")))
                expected << QString::fromUtf8(device->name);
        }
        auto* mcu = Widget<QComboBox>(*form, "cbMCU");
        mcu->lineEdit()->clear();
        QTest::keyClicks(mcu->lineEdit(), QStringLiteral("328"));
        QCompleter* completer = mcu->completer();
        QStringList shown;
        for (int row = 0; completer->setCurrentRow(row); ++row)
            shown << completer->currentCompletion();
        QCOMPARE(shown, expected);

        // Picking one selects it as a click in the list does; text naming no chip goes back.
        completer->popup()->setCurrentIndex(completer->completionModel()->index(1, 0));
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QCOMPARE(mcu->currentText(), QStringLiteral("ATmega328P"));
        QCOMPARE(form->Model().part(), QStringLiteral("m328p"));
        QCOMPARE(form->FuseBox(QStringLiteral("ckbExt"), 0)->text(), QStringLiteral("BODLEVEL0"));
        mcu->lineEdit()->setText(QStringLiteral("tiny9"));
        emit mcu->lineEdit()->editingFinished();
        QCOMPARE(mcu->currentText(), QStringLiteral("ATmega328P"));
    }

    void signatureReadSelectsTheChip_data()
    {
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("questions");
        QTest::newRow("ATmega328P") << QByteArray("1e950f") << "ATmega328P"
                                    << "m328p"
                                    << "芯片签名 1E 95 0F：ATmega328P，已在器件列表中选中。" << 0;
        QTest::newRow("shared by ATmega8 and ATmega8A: the common chip")
            << QByteArray("1e9307") << "ATmega8"
            << "m8"
            << "芯片签名 1E 93 07：ATmega8，已在器件列表中选中。" << 0;
        QTest::newRow("a chip the list has not") << QByteArray("1e9999") << "ATmega88"
                                                 << "m88"
                                                 << "芯片签名 1E 99 99：器件列表中没有这种芯片。" << 0;
        QTest::newRow("no chip answers: offers a slower clock") << QByteArray("000000") << "ATmega88"
                                                                << "m88"
                                                                << "芯片签名 00 00 00：芯片没有应答。" << 1;
    }

    void signatureReadSelectsTheChip()
    {
        QFETCH(QByteArray, signature);
        QFETCH(QString, selected);
        QFETCH(QString, part);
        QFETCH(QString, line);
        QFETCH(int, questions);
        TAppFolder folder;
        qputenv("FAKE_AVRDUDE_SIGNATURE", signature);
        auto form = makeForm(folder);
        chooseDevice(*form, QStringLiteral("ATmega88"));
        m_dialogs->messageAnswers.enqueue(QMessageBox::No);
        Widget<QToolButton>(*form, "sbnDetect")->click();
        waitForEnd(*form);

        const QList<QStringList> runs = loggedRuns(folder);
        QCOMPARE(runs.size(), 1);
        QVERIFY(runs[0].contains(QStringLiteral("-F")));
        QCOMPARE(memories(runs[0]), QStringList { "signature:r" });
        QVERIFY(runs[0].last().endsWith(QStringLiteral("signature.hex:h")) || valueOf(runs[0], "-U").endsWith(":h"));
        QCOMPARE(Widget<QComboBox>(*form, "cbMCU")->currentText(), selected);
        QCOMPARE(form->Model().part(), part);
        QCOMPARE(consoleLines(*form).last(), line);
        QCOMPARE(this->questions().size(), questions);
        QVERIFY(!QFile::exists(folder.path(QStringLiteral("bin/signature.hex"))));
    }

    void mismatchOffersTheChipOnTheAdapter_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("part");
        QTest::newRow("yes selects it") << QByteArray("yes") << "ATmega168PA"
                                        << "m168pa";
        QTest::newRow("no leaves the list") << QByteArray("no") << "ATmega168"
                                            << "m168";
    }

    void mismatchOffersTheChipOnTheAdapter()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, selected);
        QFETCH(QString, part);
        TAppFolder folder;
        // avrdude 7.1's words for an ATmega168PA read as an ATmega168.
        script(folder,
            "err avrdude: Device signature = 0x1e940b (probably m168pa)\\n\n"
            "err avrdude error: expected signature for ATmega168 is 1E 94 06\\n\n"
            "exit 1\n");
        auto form = makeForm(folder);
        chooseDevice(*form, QStringLiteral("ATmega168"));
        m_dialogs->messageAnswers.enqueue(answer == "yes" ? QMessageBox::Yes : QMessageBox::No);
        Widget<QToolButton>(*form, "sbnRead")->click();
        waitForEnd(*form);

        const QString console = consoleLines(*form).join('\n');
        QVERIFY2(console.contains(QStringLiteral("这是 ATmega168PA，不是所选的 ATmega168")), qPrintable(console));
        QCOMPARE(questions().size(), 1);
        QVERIFY(questions()[0].contains(QStringLiteral("ATmega168PA")));
        QCOMPARE(Widget<QComboBox>(*form, "cbMCU")->currentText(), selected);
        QCOMPARE(form->Model().part(), part);
        QCOMPARE(form->FuseBox(QStringLiteral("ckbHigh"), 0)->text(), QStringLiteral("BODLEVEL0"));
    }

    void mismatchWithoutASignatureOffersToReadIt()
    {
        TAppFolder folder;
        // avrdude 8.x names the signature only with -v: the program reads it itself.
        script(folder, "err avrdude error: expected signature for ATmega168 is 1E 94 06\\n\nexit 1\n");
        qputenv("FAKE_AVRDUDE_SIGNATURE", "1e940b");
        auto form = makeForm(folder);
        chooseDevice(*form, QStringLiteral("ATmega168"));
        m_dialogs->messageAnswers.enqueue(QMessageBox::Yes);
        Widget<QToolButton>(*form, "sbnRead")->click();
        QTRY_COMPARE_WITH_TIMEOUT(loggedRuns(folder).size(), 2, 20000);
        waitForEnd(*form);

        QCOMPARE(questions().size(), 1);
        QVERIFY(questions()[0].contains(QStringLiteral("要读取芯片签名")));
        QCOMPARE(memories(loggedRuns(folder)[1]), QStringList { "signature:r" });
        QCOMPARE(Widget<QComboBox>(*form, "cbMCU")->currentText(), QStringLiteral("ATmega168PA"));
        QCOMPARE(form->Model().part(), QStringLiteral("m168pa"));
    }

    void noAnswerRetriesAtASlowerClock()
    {
        TAppFolder folder;
        script(folder, "err avrdude error: program enable: target does not answer (0x01)\\n\nexit 1\n");
        auto form = makeForm(folder);
        chooseDevice(*form, QStringLiteral("ATmega88"));
        m_dialogs->messageAnswers.enqueue(QMessageBox::Yes);
        m_dialogs->messageAnswers.enqueue(QMessageBox::No);
        Widget<QToolButton>(*form, "sbnRead")->click();
        QTRY_COMPARE_WITH_TIMEOUT(loggedRuns(folder).size(), 2, 20000);
        waitForEnd(*form);

        const QList<QStringList> runs = loggedRuns(folder);
        QCOMPARE(valueOf(runs[0], "-B"), QString());
        QCOMPARE(valueOf(runs[1], "-B"), QStringLiteral("8"));
        QCOMPARE(memories(runs[1]), memories(runs[0]));
        QCOMPARE(Widget<QComboBox>(*form, "cbClock")->currentData().toInt(), 8);
        QCOMPARE(form->Model().bitClockUs(), 8);
        QCOMPARE(questions().size(), 2);
        QVERIFY(questions()[0].contains(QStringLiteral("-B 8（125 kHz）")));
        QVERIFY(questions()[1].contains(QStringLiteral("-B 32（31.25 kHz）")));

        // The clock chosen is remembered.
        form->close();
        QVERIFY(folder.read(QStringLiteral("config.ini")).contains("bitclock=8"));
        auto again = makeForm(folder);
        QCOMPARE(Widget<QComboBox>(*again, "cbClock")->currentData().toInt(), 8);
        QCOMPARE(again->Model().bitClockUs(), 8);
    }

    // The same with the real avrdude and a chip on a pretend adapter: 识别 finds the chip, a slow
    // one after the offers of a slower clock, and its fuse bytes are read.
    void realAvrdudeFindsAndReachesTheChip_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<int>("bitClock");
        QTest::newRow("ATmega328P") << "m328p" << "ATmega328P" << "0x62 0xD9 0xFF 0x3F" << 0;
        QTest::newRow("ATtiny85") << "t85" << "ATtiny85" << "0x62 0xDF 0xFF 0x3F" << 0;
        QTest::newRow("ATmega328P at 128 kHz") << "slow" << "ATmega328P" << "0x62 0xD9 0xFF 0x3F" << 32;
    }

    void realAvrdudeFindsAndReachesTheChip()
    {
#ifndef Q_OS_UNIX
        QSKIP("the avrdude that reaches the pretend adapter is a shell script");
#endif
        QFETCH(QString, mode);
        QFETCH(QString, chip);
        QFETCH(QString, bytes);
        QFETCH(int, bitClock);
        TAppFolder folder;
        TPretendProgrammer programmer(folder, mode);
        if (!programmer.isReady())
            QSKIP(qPrintable(programmer.problem()));
        auto form = makeForm(folder);
        chooseDevice(*form, QStringLiteral("ATmega88"));
        for (int i = 0; i < 4; ++i)
            m_dialogs->messageAnswers.enqueue(QMessageBox::Yes);

        Widget<QToolButton>(*form, "sbnDetect")->click();
        QTRY_COMPARE_WITH_TIMEOUT(Widget<QComboBox>(*form, "cbMCU")->currentText(), chip, 60000);
        waitForEnd(*form);
        QCOMPARE(Widget<QComboBox>(*form, "cbClock")->currentData().toInt(), bitClock);
        QCOMPARE(form->Model().bitClockUs(), bitClock);
        // Each slower clock was offered with the reason before it was tried.
        const QStringList asked = questions();
        QCOMPARE(asked.size(), bitClock ? 2 : 0);
        if (bitClock) {
            QVERIFY(asked[0].contains(QStringLiteral("芯片没有应答")) && asked[0].contains(QStringLiteral("-B 8")));
            QVERIFY(asked[1].contains(QStringLiteral("-B 32")));
        }

        Widget<QToolButton>(*form, "sbnRead")->click();
        waitForEnd(*form);
        QCOMPARE(labels(*form), bytes);
        QCOMPARE(m_dialogs->messages.size(), asked.size());
    }

    void guardAsksBeforeAClockTooSlowForTheProgrammingClock_data()
    {
        QTest::addColumn<int>("bitClock");
        QTest::addColumn<int>("low");
        QTest::addColumn<QString>("asked"); // part of the question, empty: none
        // ATmega88: 0x63 is the 128 kHz oscillator with CKDIV8, 16 kHz; 0xE3 without, 128 kHz.
        QTest::newRow("16 kHz at the adapter's clock") << 0 << 0x63 << "写入后 CPU 时钟为 16 kHz";
        QTest::newRow("16 kHz names the -B that reaches it") << 8 << 0x63 << "-B 256（3.906 kHz）";
        QTest::newRow("16 kHz at -B 512 is reached") << 512 << 0x63 << "";
        QTest::newRow("128 kHz at -B 16 is too fast") << 16 << 0xE3 << "-B 32（31.25 kHz）";
        QTest::newRow("the factory 1 MHz is never asked about") << 0 << 0x62 << "";
    }

    void guardAsksBeforeAClockTooSlowForTheProgrammingClock()
    {
        QFETCH(int, bitClock);
        QFETCH(int, low);
        QFETCH(QString, asked);
        TAppFolder folder;
        auto form = makeForm(folder);
        chooseDevice(*form, QStringLiteral("ATmega88"));
        auto* clock = Widget<QComboBox>(*form, "cbClock");
        clock->setCurrentIndex(clock->findData(bitClock));
        QCOMPARE(form->Model().bitClockUs(), bitClock);
        form->SetFuseByte(QStringLiteral("ckbLow"), low);
        Widget<QToolButton>(*form, "sbnWrite")->click();
        waitForEnd(*form);

        if (asked.isEmpty()) {
            QCOMPARE(questions(), QStringList());
            QCOMPARE(loggedRuns(folder).size(), 1);
        } else {
            QCOMPARE(questions().size(), 1);
            QVERIFY2(questions()[0].contains(asked), qPrintable(questions()[0]));
            QCOMPARE(loggedRuns(folder).size(), 0); // No is the default answer
        }
    }
};

QTEST_MAIN(TestChipFinding)
#include "tst_chipfinding.moc"
