// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FilenameEdit.h"
#include "app/MainForm.h"
#include "base/Adapters.h"
#include "base/Devices.h"
#include "fuses/FuseModel.h"
#include "operations/AvrdudeProgrammers.h"
#include "operations/AvrdudeVersion.h"
#include "operations/ChildProcess.h"
#include "operations/PortDriverCheck.h"
#include "operations/Session.h"
#include "operations/SetupModel.h"
#include "settings/Language.h"
#include "support/window/WindowTest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>

// What the window does at start and close: config.ini, the port list, and
// the parallel-port driver check in the background.
class TestStartup : public TWindowTest {
    Q_OBJECT

    static QStringList items(const QComboBox* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }

private slots:
    void init() { resetFakeAvrdude(); }

    void firstStartAndClose()
    {
        TAppFolder folder;
        auto form = makeForm(folder);
        QCOMPARE(Widget<QComboBox>(*form, "cbProgrammer")->currentIndex(), 0);
        QCOMPARE(Widget<QComboBox>(*form, "cbPort")->currentText(), QStringLiteral("LPT1"));
        QCOMPARE(Widget<QComboBox>(*form, "cbMCU")->currentText(), QStringLiteral("ATmega8"));
        QVERIFY(Widget<TFilenameEdit>(*form, "edFlash")->text().isEmpty());
        QCOMPARE(form->Model().adapter(), QStringLiteral("pony-stk200"));
        QCOMPARE(form->Model().portText(), QStringLiteral("LPT1"));
        QCOMPARE(form->Model().part(), QStringLiteral("m8"));
        QVERIFY(form->Model().flashFile().isEmpty());
        form->close();
        const QString saved = QString::fromUtf8(folder.read(QStringLiteral("config.ini")));
        QCOMPARE(saved.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            (QStringList {
                "[System]", "programmer=0", "port=0", "mcu=0", "flash=", "eeprom=", "part=m8", "adapter=pony-stk200" }));
    }

    void storedIndexes_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("mcu");

        QTest::newRow("USBasp with port 2: no port selected")
            << QByteArray("[System]\nprogrammer=1\nport=2\nmcu=3\n") << QStringList { "USB" } << -1 << 3;
        QTest::newRow("device 66: ATtiny167") << QByteArray("[System]\nprogrammer=0\nport=2\nmcu=66\n")
                                              << QStringList { "LPT1", "LPT2", "LPT3" } << 2 << 66;
        QTest::newRow("device 68: ATmega324PB") << QByteArray("[System]\nprogrammer=0\nport=2\nmcu=68\n")
                                                << QStringList { "LPT1", "LPT2", "LPT3" } << 2 << 68;
        QTest::newRow("one past the list: none selected")
            << QByteArray("[System]\nprogrammer=0\nport=2\nmcu=") + QByteArray::number(DeviceCount) + "\n"
            << QStringList { "LPT1", "LPT2", "LPT3" } << 2 << -1;
        QTest::newRow("keys in any case, garbage numbers read as 0")
            << QByteArray("[SYSTEM]\nPort=x\nMCU=$5\n") << QStringList { "LPT1", "LPT2", "LPT3" } << 0 << 5;
        QTest::newRow("negative indexes")
            << QByteArray("[System]\nprogrammer=-1\nmcu=-3\n") << QStringList { "USB" } << 0 << -1;
    }

    void storedIndexes()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, ports);
        QFETCH(int, port);
        QFETCH(int, mcu);
        TAppFolder folder;
        folder.write(QStringLiteral("config.ini"), ini);
        auto form = makeForm(folder);
        QCOMPARE(items(Widget<QComboBox>(*form, "cbPort")), ports);
        QCOMPARE(Widget<QComboBox>(*form, "cbPort")->currentIndex(), port);
        QCOMPARE(Widget<QComboBox>(*form, "cbMCU")->currentIndex(), mcu);
        QCOMPARE(form->Model().part(), mcu < 0 ? QString() : QLatin1String(Devices()[mcu].code));
        QCOMPARE(form->Model().portText(), port < 0 ? QString() : ports[port]);
        QVERIFY(m_dialogs->messages.isEmpty());
    }

    void noDeviceSelected()
    {
        TAppFolder folder;
        folder.write(QStringLiteral("config.ini"), "[System]\nmcu=" + QByteArray::number(DeviceCount) + "\n");
        // A part description named after no chip is not read.
        folder.write(
            QStringLiteral("part/sl.xml"), "<P><FUSE><LOW><FUSE0><N>ONLY</N><D/><V>0</V></FUSE0></LOW></FUSE></P>");
        auto form = makeForm(folder);
        QVERIFY(form->Model().part().isEmpty());
        QCOMPARE(form->FuseBox(QStringLiteral("ckbLow"), 0)->text(), QStringLiteral("CKSEL0"));
        form->BuildCommandLine(TOperationKind::opErase);
        QVERIFY(form->CmdLine().contains(QLatin1String(" -p m168 ")));
    }

    void switchingProgrammerResetsPort()
    {
        TAppFolder folder;
        folder.write(QStringLiteral("config.ini"), "[System]\nport=2\n");
        auto form = makeForm(folder);
        QCOMPARE(Widget<QComboBox>(*form, "cbPort")->currentText(), QStringLiteral("LPT3"));
        auto* programmer = Widget<QComboBox>(*form, "cbProgrammer");
        auto* port = Widget<QComboBox>(*form, "cbPort");
        programmer->setCurrentIndex(1);
        emit programmer->activated(1);
        QCOMPARE(items(port), QStringList { QStringLiteral("USB") });
        QCOMPARE(form->Model().adapter(), QStringLiteral("usbasp"));
        QCOMPARE(form->Model().portText(), QStringLiteral("USB"));
        programmer->setCurrentIndex(0);
        emit programmer->activated(0);
        QCOMPARE(port->currentText(), QStringLiteral("LPT1"));
        QCOMPARE(form->Model().adapter(), QStringLiteral("pony-stk200"));
        QCOMPARE(form->Model().portText(), QStringLiteral("LPT1"));
    }

    // What config.ini names reaches avrdude: the adapter, its port and its usual baud rate.
    void adapterFromTheSettings_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("options"); // what the command line holds after "-p m8"

        QTest::newRow("Arduino as ISP") << QByteArray("adapter=stk500v1\nserialport=/dev/ttyACM0\n")
                                        << " -c stk500v1 -P /dev/ttyACM0 -b 19200 -e";
        QTest::newRow("USBtinyISP") << QByteArray("adapter=usbtiny\n") << " -c usbtiny -e";
        QTest::newRow("SerialUPDI") << QByteArray("adapter=serialupdi\nserialport=/dev/ttyUSB0\n")
                                    << " -c serialupdi -P /dev/ttyUSB0 -b 115200 -e";
        QTest::newRow("Atmel-ICE") << QByteArray("adapter=atmelice_isp\n") << " -c atmelice_isp -P usb -e";
        QTest::newRow("a baud rate of its own") << QByteArray("adapter=stk500v1\nserialport=/dev/ttyACM0\nbaud=57600\n")
                                                << " -c stk500v1 -P /dev/ttyACM0 -b 57600 -e";
    }

    void adapterFromTheSettings()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, options);
        TAppFolder folder;
        folder.write(QStringLiteral("config.ini"), "[System]\nmcu=0\n" + settings);
        auto form = makeForm(folder);
        form->BuildCommandLine(TOperationKind::opErase);
        QCOMPARE(form->CmdLine().mid(form->CmdLine().indexOf(QLatin1String(" -c "))), options);
        const bool serial = settings.contains("serialport");
        QCOMPARE(Widget<QComboBox>(*form, "cbBaud")->isVisibleTo(form.get()), serial);
        QCOMPARE(Widget<QComboBox>(*form, "cbClock")->isVisibleTo(form.get()), !serial);
        // A remembered port that is not there is said, and stays the one passed.
        const bool gone = serial && !QFileInfo::exists(form->Model().serialPort());
        QCOMPARE(consoleLines(*form).join('\n').contains(QStringLiteral("现在不存在")), gone);
        form->close();
        const QByteArray written = folder.read(QStringLiteral("config.ini"));
        QVERIFY2(written.contains(settings.split('\n').first()), written.constData());
        if (serial)
            QVERIFY2(written.contains("serialport=" + form->Model().serialPort().toUtf8()), written.constData());
    }

    // A chip or adapter config.ini names that the program does not know (a file of a newer copy)
    // is said in the console, in the window's language, and written back at close unless
    // another was chosen; the window starts on what the file's list places give.
    void unknownPartOrAdapterIsSaidAndKept_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("chooseAnother"); // the user picks ATmega16 and USBasp before closing
        QTest::addColumn<QString>("said"); // a piece of the console's line
        QTest::addColumn<QByteArray>("kept"); // in config.ini at close
        QTest::addColumn<QByteArray>("gone"); // not in config.ini at close

        QTest::newRow("part, Chinese") << QByteArray("part=t9999\nadapter=serialupdi\n") << "" << false
                                       << "part=t9999 本程序不认识，现在用 ATmega8" << QByteArray("part=t9999")
                                       << QByteArray("part=m8");
        QTest::newRow("part, English") << QByteArray("part=t9999\nadapter=serialupdi\n") << "en" << false
                                       << "does not know the chip part=t9999 in config.ini and uses ATmega8"
                                       << QByteArray("part=t9999") << QByteArray("part=m8");
        QTest::newRow("part, another chosen") << QByteArray("part=t9999\n") << "" << true << "part=t9999"
                                              << QByteArray("part=m16") << QByteArray("part=t9999");
        QTest::newRow("adapter, Chinese") << QByteArray("adapter=usb asp?\n") << "" << false
                                          << "adapter=usb asp? 本程序不认识" << QByteArray("adapter=usb asp?")
                                          << QByteArray("adapter=pony-stk200");
        QTest::newRow("adapter, English") << QByteArray("adapter=usb asp?\n") << "en" << false
                                          << "does not know the programmer adapter=usb asp?"
                                          << QByteArray("adapter=usb asp?") << QByteArray("adapter=pony-stk200");
        QTest::newRow("adapter, another chosen") << QByteArray("adapter=usb asp?\n") << "" << true
                                                 << "adapter=usb asp?" << QByteArray("adapter=usbasp")
                                                 << QByteArray("adapter=usb asp?");
    }

    void unknownPartOrAdapterIsSaidAndKept()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, language);
        QFETCH(bool, chooseAnother);
        QFETCH(QString, said);
        QFETCH(QByteArray, kept);
        QFETCH(QByteArray, gone);
        TAppFolder folder;
        const QByteArray lang = language.isEmpty() ? QByteArray() : "language=" + language.toLatin1() + "\n";
        folder.write(QStringLiteral("config.ini"), "[System]\nmcu=0\nprogrammer=0\n" + lang + settings);
        std::optional<TTranslation> translation;
        if (!language.isEmpty())
            translation.emplace(ChooseLanguage(folder.path(QStringLiteral("config.ini"))));
        auto form = makeForm(folder);
        const QString console = consoleLines(*form).join('\n');
        QVERIFY2(console.contains(said), qPrintable(console));
        QVERIFY(!form->Model().part().isEmpty());
        if (chooseAnother) {
            chooseDevice(*form, QStringLiteral("ATmega16"));
            auto* programmer = Widget<QComboBox>(*form, "cbProgrammer");
            programmer->setCurrentIndex(AdapterIndex(QStringLiteral("usbasp")));
            form->cbProgrammerChange();
        }
        form->close();
        const QByteArray written = folder.read(QStringLiteral("config.ini"));
        QVERIFY2(written.contains(kept + "\n") || written.contains(kept + "\r\n"), written.constData());
        QVERIFY2(!written.contains(gone + "\n") && !written.contains(gone + "\r\n"), written.constData());
    }

    // A chip config.ini names that only the installed avrdude knows (avrdude 8.2's AVR16DU28): chosen
    // once avrdude has said so at the first start, at once at the next, and kept at close.
    void chipOnlyAvrdudeKnowsIsChosen()
    {
        qputenv("FAKE_AVRDUDE_PARTS", QByteArray(QELTA_TEST_DATA_DIR "/avrdude/8.2/part-listing.tsv"));
        SetAvrdudeParts({});
        TAppFolder folder;
        folder.write(QStringLiteral("config.ini"), "[System]\nmcu=0\nprogrammer=0\nadapter=serialupdi\npart=16du28\n");
        {
            auto form = makeForm(folder);
            QSignalSpy known(&form->Session(), &TSession::avrdudePartsKnown);
            QVERIFY(consoleLines(*form).join('\n').contains(QLatin1String("part=16du28")));
            form->show();
            QVERIFY(known.wait(20000));
            QCOMPARE(form->Model().part(), QStringLiteral("16du28"));
            QCOMPARE(Widget<QComboBox>(*form, "cbMCU")->currentText(), QStringLiteral("AVR16DU28"));
            QVERIFY(form->Model().namedIndex(QStringLiteral("SYSCFG0")) >= 0);
            QVERIFY2(consoleLines(*form).last().contains(QLatin1String("AVR16DU28")), qPrintable(consoleLines(*form).last()));
            form->close();
        }
        QVERIFY(folder.read(QStringLiteral("config.ini")).contains("part=16du28"));
        SetAvrdudeParts({});
        auto again = makeForm(folder);
        QCOMPARE(again->Model().part(), QStringLiteral("16du28"));
        QVERIFY(!consoleLines(*again).join('\n').contains(QLatin1String("part=16du28")));
        qunsetenv("FAKE_AVRDUDE_PARTS");
    }

    // The port list of a serial adapter: the ports there are each time it opens, the chosen one
    // kept (also when it has gone), and the baud box in the clock's place.
    void serialPortsAsTheListOpens()
    {
        TAppFolder folder;
        auto form = makeForm(folder);
        const TSerialPort uno { "/dev/serial/by-id/usb-Arduino_Uno_75735-if00", "/dev/ttyACM0", "usb-Arduino_Uno_75735-if00" };
        const TSerialPort ftdi { "/dev/serial/by-id/usb-FTDI_FT232R_A10K-if00-port0", "/dev/ttyUSB0",
            "usb-FTDI_FT232R_A10K-if00-port0" };
        QList<TSerialPort> ports { uno };
        form->Session().setSerialPortSource([&ports] { return ports; });
        auto* programmer = Widget<QComboBox>(*form, "cbProgrammer");
        auto* port = Widget<QComboBox>(*form, "cbPort");
        auto* baud = Widget<QComboBox>(*form, "cbBaud");
        programmer->setCurrentIndex(AdapterIndex("stk500v1"));
        emit programmer->activated(programmer->currentIndex());
        QCOMPARE(items(port), QStringList { "ttyACM0 usb-Arduino_Uno_75735-if00" });
        QCOMPARE(form->Model().serialPort(), uno.name);
        QVERIFY(baud->isVisibleTo(form.get()));
        QVERIFY(!Widget<QComboBox>(*form, "cbClock")->isVisibleTo(form.get()));
        QCOMPARE(baud->currentText(), QStringLiteral("19200"));

        // Plugged in while the window is open: there when the list opens.
        ports.prepend(ftdi);
        port->showPopup();
        port->hidePopup();
        QCOMPARE(items(port), QStringList({ "ttyUSB0 usb-FTDI_FT232R_A10K-if00-port0", "ttyACM0 usb-Arduino_Uno_75735-if00" }));
        QCOMPARE(port->currentIndex(), 1);
        port->setCurrentIndex(0);
        emit port->activated(0);
        QCOMPARE(form->Model().serialPort(), ftdi.name);
        baud->setCurrentIndex(baud->findData(57600));
        emit baud->activated(baud->currentIndex());
        form->BuildCommandLine(TOperationKind::opErase);
        QVERIFY2(form->CmdLine().contains(" -c stk500v1 -P " + ftdi.name + " -b 57600 "), qPrintable(form->CmdLine()));

        // Pulled out: it stays the chosen port, by name, rather than another taking its place.
        ports = { uno };
        port->showPopup();
        port->hidePopup();
        QCOMPARE(port->currentText(), ftdi.name);
        QCOMPARE(form->Model().serialPort(), ftdi.name);

        // Another adapter: its own port list and the clock again; the baud rate was Arduino as ISP's.
        programmer->setCurrentIndex(AdapterIndex("serialupdi"));
        emit programmer->activated(programmer->currentIndex());
        QCOMPARE(baud->currentText(), QStringLiteral("115200"));
        programmer->setCurrentIndex(1);
        emit programmer->activated(1);
        QCOMPARE(items(port), QStringList { "USB" });
        QVERIFY(Widget<QComboBox>(*form, "cbClock")->isVisibleTo(form.get()));
    }

    // Two adapters of a kind: the one to use by its serial number, typed into the port box.
    void usbAdapterBySerialNumber()
    {
        TAppFolder folder;
        folder.write(QStringLiteral("config.ini"), "[System]\nadapter=atmelice_isp\n");
        auto form = makeForm(folder);
        auto* port = Widget<QComboBox>(*form, "cbPort");
        QVERIFY(port->isEditable());
        port->lineEdit()->setText(QStringLiteral("J41800012345"));
        emit port->lineEdit()->editingFinished();
        QCOMPARE(form->Model().serialPort(), QStringLiteral("usb:J41800012345"));
        QCOMPARE(port->currentText(), QStringLiteral("usb:J41800012345"));
        form->BuildCommandLine(TOperationKind::opErase);
        QVERIFY2(form->CmdLine().contains(QLatin1String(" -c atmelice_isp -P usb:J41800012345 -e")), qPrintable(form->CmdLine()));
        form->close();
        QVERIFY(folder.read(QStringLiteral("config.ini")).contains("serialport=usb:J41800012345"));

        auto again = makeForm(folder);
        auto* againPort = Widget<QComboBox>(*again, "cbPort");
        QCOMPARE(againPort->currentText(), QStringLiteral("usb:J41800012345"));
        // What is no serial number goes back to any adapter of the kind.
        againPort->lineEdit()->setText(QStringLiteral("J418 -e"));
        emit againPort->lineEdit()->editingFinished();
        QCOMPARE(again->Model().serialPort(), QString());
        QCOMPARE(againPort->currentText(), QStringLiteral("USB"));
        again->BuildCommandLine(TOperationKind::opErase);
        QVERIFY2(again->CmdLine().contains(QLatin1String(" -c atmelice_isp -P usb -e")), qPrintable(again->CmdLine()));
        // A parallel cable takes no typing.
        auto* programmer = Widget<QComboBox>(*again, "cbProgrammer");
        programmer->setCurrentIndex(0);
        emit programmer->activated(0);
        QVERIFY(!againPort->isEditable());
    }

    // "Another avrdude programmer…" offers what the avrdude in use lists, and only that is taken.
    void anotherAvrdudeProgrammer()
    {
        TAppFolder folder;
        folder.write(QStringLiteral("config.ini"), "[System]\nadapter=usbasp\n");
        qputenv("FAKE_AVRDUDE_PROGRAMMERS", "arduino,dragon_isp,usbasp");
        auto form = makeForm(folder);
        form->Session().setSerialPortSource([] { return QList<TSerialPort>(); });
        auto* programmer = Widget<QComboBox>(*form, "cbProgrammer");
        const int other = programmer->count() - 1;
        m_dialogs->itemAnswers.enqueue(QStringLiteral("dragon_isp"));
        programmer->setCurrentIndex(other);
        emit programmer->activated(other);
        QTRY_COMPARE(form->Model().adapter(), QStringLiteral("dragon_isp"));
        QCOMPARE(m_dialogs->itemRequests.value(0), QStringList({ "arduino", "dragon_isp", "usbasp" }));
        QCOMPARE(programmer->currentIndex(), other);
        QCOMPARE(programmer->currentText(), QStringLiteral("dragon_isp …"));
        form->BuildCommandLine(TOperationKind::opErase);
        QVERIFY2(form->CmdLine().contains(QLatin1String(" -c dragon_isp -e")), qPrintable(form->CmdLine()));

        // Cancelled: the choice stays as it was.
        emit programmer->activated(other);
        QCOMPARE(form->Model().adapter(), QStringLiteral("dragon_isp"));
        form->close();
        QVERIFY(folder.read(QStringLiteral("config.ini")).contains("adapter=dragon_isp"));

        // Remembered, and shown as the last item at the next start.
        auto again = makeForm(folder);
        QCOMPARE(Widget<QComboBox>(*again, "cbProgrammer")->currentText(), QStringLiteral("dragon_isp …"));
        QCOMPARE(again->Model().adapter(), QStringLiteral("dragon_isp"));
        qunsetenv("FAKE_AVRDUDE_PROGRAMMERS");
    }

    void handWrittenFileKeepsEverythingElse()
    {
        TAppFolder folder;
        const QByteArray before = "; QELTA settings\r\n[Other]\r\nkey = kept ; not a comment\r\n\r\n"
                                  "[System]\r\nprogrammer=1\r\n# note\r\nflash=C:\\avr\\main.hex\r\n"
                                  "eeprom=D:\\a,b;c=d\\数据.eep\r\n\r\n[Tail]\r\nx=1\r\n";
        folder.write(QStringLiteral("config.ini"), before);
        auto form = makeForm(folder);
        QCOMPARE(Widget<TFilenameEdit>(*form, "edFlash")->text(), QStringLiteral("C:\\avr\\main.hex"));
        QCOMPARE(Widget<TFilenameEdit>(*form, "edEeprom")->text(), QStringLiteral("D:\\a,b;c=d\\数据.eep"));
        QCOMPARE(form->Model().flashFile(), QStringLiteral("C:\\avr\\main.hex"));
        QCOMPARE(form->Model().eepromFile(), QStringLiteral("D:\\a,b;c=d\\数据.eep"));
        QCOMPARE(form->Model().adapter(), QStringLiteral("usbasp"));
        form->close();
        QByteArray expected = before;
        // Missing keys join the section after its last key.
        expected.replace(".eep\r\n", ".eep\r\nport=0\r\nmcu=0\r\npart=m8\r\nadapter=usbasp\r\n");
        QCOMPARE(folder.read(QStringLiteral("config.ini")), expected);
    }

    void bytesOfAnUnchangedPathSurvive()
    {
        TAppFolder folder;
        // As written on a Chinese Windows system: the path in GBK, which is no UTF-8.
        const QByteArray before = "[System]\r\nprogrammer=0\r\nport=0\r\nmcu=0\r\n"
                                  "flash=D:\\\xb9\xa4\xb3\xcc\\main.hex\r\neeprom=E:\\\xca\xfd\xbe\xdd.eep\r\n";
        folder.write(QStringLiteral("config.ini"), before);
        auto form = makeForm(folder);
        form->show();
        Widget<QPushButton>(*form, "btnExit")->click();
        // The chip and the adapter by name join them; the paths' bytes are as they were.
        QCOMPARE(folder.read(QStringLiteral("config.ini")), before + "part=m8\r\nadapter=pony-stk200\r\n");

        // Once the user picks another file, that one is stored.
        auto again = makeForm(folder);
        Widget<TFilenameEdit>(*again, "edFlash")->setText(QStringLiteral("/tmp/other.hex"));
        again->close();
        QByteArray expected = before + "part=m8\r\nadapter=pony-stk200\r\n";
        expected.replace("flash=D:\\\xb9\xa4\xb3\xcc\\main.hex", "flash=/tmp/other.hex");
        QCOMPARE(folder.read(QStringLiteral("config.ini")), expected);
    }

    void unusableConfigReportsButStillCloses()
    {
        TAppFolder folder;
        QDir().mkpath(folder.path(QStringLiteral("config.ini"))); // a folder in the file's place
        auto form = makeForm(folder);
        QCOMPARE(m_dialogs->messages.size(), 1); // loading
        QCOMPARE(Widget<QComboBox>(*form, "cbPort")->currentText(), QStringLiteral("LPT1"));
        form->show();
        form->close();
        QVERIFY(!form->isVisible());
        QCOMPARE(m_dialogs->messages.size(), 2); // saving
    }

    // The first programmer choice, PonyProg, needs an avrdude with parallel-port support.
    // At the very first start (no config.ini anywhere) an avrdude that lists no "pony-stk200"
    // makes USBasp the starting choice instead.
    void firstStartWithoutParallelSupportStartsWithUsbasp()
    {
        TAppFolder folder;
        qputenv("FAKE_AVRDUDE_PROGRAMMERS", "avrisp,stk500v2,usbasp,usbtiny");
        auto form = makeForm(folder);
        QTRY_COMPARE(Widget<QComboBox>(*form, "cbProgrammer")->currentText(), QStringLiteral("USBasp"));
        QCOMPARE(items(Widget<QComboBox>(*form, "cbPort")), QStringList { QStringLiteral("USB") });
        QCOMPARE(form->Model().adapter(), QStringLiteral("usbasp"));
        form->close();
        QVERIFY(folder.read(QStringLiteral("config.ini")).contains("programmer=1"));
        QVERIFY(m_dialogs->messages.isEmpty());
    }

    // PonyProg stays where it can work, where a settings file was read, and once the user ran
    // avrdude with it before the answer came.
    void startingProgrammerStays_data()
    {
        QTest::addColumn<QByteArray>("programmers");
        QTest::addColumn<QByteArray>("config"); // empty: none
        QTest::addColumn<bool>("runAtOnce");
        QTest::newRow("avrdude lists pony-stk200") << QByteArray("usbasp,pony-stk200") << QByteArray() << false;
        QTest::newRow("a settings file was read") << QByteArray("usbasp") << QByteArray("[System]\nmcu=1\n") << false;
        QTest::newRow("a run started first") << QByteArray("usbasp") << QByteArray() << true;
    }

    void startingProgrammerStays()
    {
        QFETCH(QByteArray, programmers);
        QFETCH(QByteArray, config);
        QFETCH(bool, runAtOnce);
        TAppFolder folder;
        if (!config.isEmpty())
            folder.write(QStringLiteral("config.ini"), config);
        qputenv("FAKE_AVRDUDE_PROGRAMMERS", programmers);
        auto form = makeForm(folder);
        QCOMPARE(form->Session().programmerProbe() != nullptr, config.isEmpty());
        if (runAtOnce) {
            Widget<QPushButton>(*form, "btnErase")->click();
            waitForEnd(*form);
        }
        if (form->Session().programmerProbe())
            QTRY_VERIFY_WITH_TIMEOUT(!form->Session().programmerProbe()->isProbing(), 20000);
        QCOMPARE(Widget<QComboBox>(*form, "cbProgrammer")->currentText(), QStringLiteral("PonyProg"));
        QCOMPARE(Widget<QComboBox>(*form, "cbPort")->currentText(), QStringLiteral("LPT1"));
        QCOMPARE(form->Model().adapter(), QStringLiteral("pony-stk200"));
    }

    // A remembered fuse settings file that is gone by the next start is forgotten without a word.
    void rememberedFuseFileGone()
    {
        TAppFolder folder;
        folder.write(QStringLiteral("config.ini"),
            "[System]\nmcu=5\nfusefile=" + folder.path(QStringLiteral("gone.fuse")).toUtf8() + "\n");
        auto form = makeForm(folder);
        QVERIFY(m_dialogs->messages.isEmpty());
        QCOMPARE(Widget<QGroupBox>(*form, "gbxFuse")->title(), QStringLiteral("熔丝位设置"));
        QCOMPARE(Widget<QLabel>(*form, "lbLow")->text(), QStringLiteral("0x62"));
        form->close();
        QVERIFY(folder.read(QStringLiteral("config.ini")).contains("\nfusefile=\n"));
    }

    // The option boxes and the fuse settings file the editor shows come back after a restart,
    // under keys of their own; the five original keys stay as they were.
    void optionBoxesAndFuseFileAreRemembered()
    {
        TAppFolder folder;
        folder.write(QStringLiteral("mine.fuse"),
            "<fuse><lowbyte>36</lowbyte><highbyte>217</highbyte><lockbyte>60</lockbyte></fuse>\r\n");
        folder.write(QStringLiteral("config.ini"), "[System]\nmcu=5\n");
        // Every option box, the option it stands for and how it is left: four cleared, three set,
        // the rest as they start.
        struct TBox {
            const char* name;
            TRunOption option;
            bool checked;
        };
        const TBox boxes[] = { { "ckbVerify", TRunOption::Verify, false }, { "ckbErase", TRunOption::Erase, false },
            { "ckbFlash", TRunOption::Flash, true }, { "ckbEerpom", TRunOption::Eeprom, false },
            { "ckbFuse", TRunOption::Fuse, true }, { "ckbLock", TRunOption::Lock, true },
            { "ckbProgress", TRunOption::Progress, false }, { "ckbDelay", TRunOption::DeviceInfo, true },
            { "ckbReset", TRunOption::ExitReset, true }, { "ckbNoReset", TRunOption::ExitNoReset, false },
            { "ckbVCC", TRunOption::ExitVcc, false }, { "ckbNoVCC", TRunOption::ExitNoVcc, true } };
        {
            auto form = makeForm(folder);
            for (const TBox& box : boxes) {
                Widget<QCheckBox>(*form, box.name)->setChecked(box.checked);
                QVERIFY2(form->Model().option(box.option) == box.checked, box.name);
            }
            m_dialogs->openAnswers.enqueue(folder.path(QStringLiteral("mine.fuse")));
            Widget<QToolButton>(*form, "sbnLoad")->click();
            form->close();
        }
        const QByteArray saved = folder.read(QStringLiteral("config.ini"));
        for (const char* key : { "programmer=0", "port=0", "mcu=5", "flash=", "eeprom=" })
            QVERIFY2(saved.contains(QByteArray("\n") + key + "\n"), saved.constData());

        auto form = makeForm(folder);
        QVERIFY(m_dialogs->messages.isEmpty());
        for (const TBox& box : boxes) {
            QVERIFY2(Widget<QCheckBox>(*form, box.name)->isChecked() == box.checked, box.name);
            QVERIFY2(form->Model().option(box.option) == box.checked, box.name);
        }
        QCOMPARE(Widget<QGroupBox>(*form, "gbxFuse")->title(), QStringLiteral("熔丝位设置 - mine"));
        QCOMPARE(Widget<QLabel>(*form, "lbLow")->text(), QStringLiteral("0x24"));
        QCOMPARE(Widget<QLabel>(*form, "lbHigh")->text(), QStringLiteral("0xD9"));
        QCOMPARE(Widget<QLabel>(*form, "lbLock")->text(), QStringLiteral("0x3C"));
        QCOMPARE(modelBytes(*form), labels(*form));
        QVERIFY(!form->Model().bytePresent(fgExt));
    }

    // Which avrdude runs can be set in config.ini, so that nobody has to replace a file the
    // package owns; the program never writes that key itself.
    void avrdudeFromTheSettings()
    {
        TAppFolder folder;
        QTemporaryDir elsewhere;
        const QString avrdude = elsewhere.filePath(QStringLiteral("my-avrdude"));
        QVERIFY(QFile::link(QStringLiteral(QELTA_FAKE_AVRDUDE), avrdude));
        QFile::remove(folder.path(QStringLiteral("bin/avrdude")));
        folder.write(QStringLiteral("config.ini"), "[System]\navrdude=" + avrdude.toUtf8() + "\n");
        qputenv("FAKE_AVRDUDE_LOG", folder.path(QStringLiteral("avrdude.log")).toLocal8Bit());
        auto form = makeForm(folder);
        Widget<QPushButton>(*form, "btnErase")->click();
        waitForEnd(*form);
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
        QVERIFY2(form->CmdLine().startsWith(QDir::toNativeSeparators(avrdude) + QStringLiteral(" -p m8 ")),
            qPrintable(form->CmdLine()));
        QCOMPARE(loggedRuns(folder).size(), 1);
        form->close();
        QVERIFY(folder.read(QStringLiteral("config.ini")).startsWith("[System]\navrdude=" + avrdude.toUtf8() + "\n"));
    }

    void driverCheck_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("installs");
        QTest::newRow("ok. inside a sentence") << QByteArray("echo 'parport: driver ok.  ready'\n") << false;
        QTest::newRow("ok. on an earlier line") << QByteArray("echo 'ok.'\necho more\n") << false;
        QTest::newRow("upper case OK. is not ok.") << QByteArray("echo 'OK.'\n") << true;
        QTest::newRow("no output") << QByteArray("exit 0\n") << true;
        QTest::newRow("ok without the dot") << QByteArray("printf 'ok'\n") << true;
    }

    void driverCheck()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, installs);
        TAppFolder folder;
        folder.setStatusScript(status);
        folder.write(QStringLiteral("bin/install_giveio.sh"),
            "#!/bin/sh\necho installing\ntouch \"$(dirname \"$0\")/installed\"\n", true);
        auto form = makeForm(folder);
        form->StartPendingDriverCheck();
        QCOMPARE(form->DriverCheck()->script(), TPortDriverCheck::scStatus);
        if (installs) {
            QTRY_VERIFY(QFile::exists(folder.path(QStringLiteral("bin/installed"))));
            QCOMPARE(form->DriverCheck()->script(), TPortDriverCheck::scInstall);
            QTRY_VERIFY(!form->DriverCheck()->process()->isRunning());
            QVERIFY(form->DriverCheck()->output().isEmpty()); // the installer's output is not kept
        } else {
            // The check's end has been handled (an install would have started right there and be
            // running or done): the last thing run is still the check itself.
            QTRY_VERIFY(!form->DriverCheck()->process()->isRunning());
            QCOMPARE(form->DriverCheck()->script(), TPortDriverCheck::scStatus);
            QCOMPARE(form->DriverCheck()->process()->program(), folder.path(QStringLiteral("bin/status_giveio.sh")));
            QVERIFY(!QFile::exists(folder.path(QStringLiteral("bin/installed"))));
        }
        QVERIFY(m_dialogs->messages.isEmpty());
    }

    void missingInstallScriptIsReported()
    {
        TAppFolder folder;
        folder.setStatusScript("exit 0\n");
        QFile::remove(folder.path(QStringLiteral("bin/install_giveio.sh")));
        auto form = makeForm(folder);
        QTRY_COMPARE(m_dialogs->messages.size(), 1);
        QVERIFY(m_dialogs->messages[0].text.startsWith(QStringLiteral("系统错误。代码：2。")));
    }

    void driverEventsAfterCloseAreIgnored()
    {
        TAppFolder folder;
        folder.setStatusScript("sleep 0.3\necho nothing\n");
        folder.write(
            QStringLiteral("bin/install_giveio.sh"), "#!/bin/sh\ntouch \"$(dirname \"$0\")/installed\"\n", true);
        auto form = makeForm(folder);
        QSignalSpy ended(form->DriverCheck()->process(), &TChildProcess::terminated);
        form->StartPendingDriverCheck();
        form->show();
        form->close();
        // The status script has really ended and its end was handled (this spy comes after the
        // window's own handler), so an install started there would be running now.
        QVERIFY(ended.wait(20000));
        QVERIFY(!form->DriverCheck()->process()->isRunning());
        QCOMPARE(form->DriverCheck()->process()->program(), folder.path(QStringLiteral("bin/status_giveio.sh")));
        QVERIFY(!QFile::exists(folder.path(QStringLiteral("bin/installed"))));
        QVERIFY(m_dialogs->messages.isEmpty());
    }

    // The check runs at every start, but after the window's first frame: it never competes with
    // drawing it. A window that is not drawn runs it a little later, one that closes first never.
    void driverCheckStartsAfterTheFirstFrame_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("shown") << QStringLiteral("shown");
        QTest::newRow("never drawn") << QStringLiteral("hidden");
        QTest::newRow("closed before") << QStringLiteral("closed");
    }

    void driverCheckStartsAfterTheFirstFrame()
    {
        QFETCH(QString, window);
        TAppFolder folder;
        folder.setStatusScript("echo ok.\n");
        QFile::remove(folder.path(QStringLiteral("bin/install_giveio.sh")));
        auto form = makeForm(folder);
        QVERIFY(form->IsDriverCheckPending());
        QVERIFY(form->DriverCheck()->process()->program().isEmpty());
        const QString status = folder.path(QStringLiteral("bin/status_giveio.sh"));
        // The latest start is the window's timer; setting its interval restarts it.
        QVERIFY(form->DriverCheckTimer()->isActive());
        if (window == QLatin1String("shown")) {
            // Not before the test is long over: only the first frame can start the check.
            form->DriverCheckTimer()->setInterval(24 * 3600 * 1000);
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QTRY_COMPARE_WITH_TIMEOUT(form->DriverCheck()->process()->program(), status, 20000);
        } else if (window == QLatin1String("hidden")) {
            form->DriverCheckTimer()->setInterval(50);
            QTRY_COMPARE_WITH_TIMEOUT(form->DriverCheck()->process()->program(), status, 20000);
        } else {
            form->close();
            form->DriverCheckTimer()->setInterval(50);
            // The pending check is settled when the time is up; it was dropped, not started.
            QTRY_VERIFY_WITH_TIMEOUT(!form->IsDriverCheckPending(), 20000);
            QVERIFY(form->DriverCheck()->process()->program().isEmpty());
        }
        QVERIFY(!form->IsDriverCheckPending());
        QVERIFY(!form->DriverCheckTimer()->isActive());
        QTRY_VERIFY(!form->DriverCheck()->process()->isRunning());
        QVERIFY(m_dialogs->messages.isEmpty());
    }

    void windowUsableWhileDriverCheckRuns()
    {
        TAppFolder folder;
        folder.setStatusScript("sleep 2\necho ok.\n");
        auto form = makeForm(folder);
        form->StartPendingDriverCheck();
        QVERIFY(form->DriverCheck()->process()->isRunning());
        Widget<QPushButton>(*form, "btnErase")->click();
        QVERIFY(form->ProgrammerProcess()->isRunning());
        QTRY_VERIFY(!form->ProgrammerProcess()->isRunning());
        QVERIFY(m_dialogs->messages.isEmpty());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
