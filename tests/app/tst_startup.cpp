#include "app/FilenameEdit.h"
#include "app/MainForm.h"
#include "app/Tag.h"
#include "operations/ChildProcess.h"
#include "support/window/WindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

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
    void firstStartAndClose()
    {
        TAppFolder folder;
        auto form = makeForm(folder);
        QCOMPARE(form->cbProgrammer->currentIndex(), 0);
        QCOMPARE(form->cbPort->currentText(), QStringLiteral("LPT1"));
        QCOMPARE(form->cbMCU->currentText(), QStringLiteral("ATmega8"));
        QVERIFY(form->edFlash->text().isEmpty());
        form->close();
        const QString saved = QString::fromUtf8(folder.read(QStringLiteral("config.ini")));
        QCOMPARE(saved.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            (QStringList { "[System]", "programmer=0", "port=0", "mcu=0", "flash=", "eeprom=" }));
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
        QTest::newRow("device 67: none selected") << QByteArray("[System]\nprogrammer=0\nport=2\nmcu=67\n")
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
        QCOMPARE(items(form->cbPort), ports);
        QCOMPARE(form->cbPort->currentIndex(), port);
        QCOMPARE(form->cbMCU->currentIndex(), mcu);
        QVERIFY(m_dialogs->messages.isEmpty());
    }

    void noDeviceSelected()
    {
        TAppFolder folder;
        folder.write(QStringLiteral("config.ini"), "[System]\nmcu=67\n");
        folder.write(
            QStringLiteral("part/sl.xml"), "<P><FUSE><LOW><FUSE0><N>ONLY</N><D/><V>0</V></FUSE0></LOW></FUSE></P>");
        auto form = makeForm(folder);
        QCOMPARE(form->FuseBox(QStringLiteral("ckbLow"), 0)->text(), QStringLiteral("ONLY"));
        form->BuildCommandLine(2);
        QVERIFY(form->FCmdLine.contains(QLatin1String(" -p m168 ")));
    }

    void switchingProgrammerResetsPort()
    {
        TAppFolder folder;
        folder.write(QStringLiteral("config.ini"), "[System]\nport=2\n");
        auto form = makeForm(folder);
        QCOMPARE(form->cbPort->currentText(), QStringLiteral("LPT3"));
        form->cbProgrammer->setCurrentIndex(1);
        emit form->cbProgrammer->activated(1);
        QCOMPARE(items(form->cbPort), QStringList { QStringLiteral("USB") });
        form->cbProgrammer->setCurrentIndex(0);
        emit form->cbProgrammer->activated(0);
        QCOMPARE(form->cbPort->currentText(), QStringLiteral("LPT1"));
    }

    void handWrittenFileKeepsEverythingElse()
    {
        TAppFolder folder;
        const QByteArray before = "; QELTA settings\r\n[Other]\r\nkey = kept ; not a comment\r\n\r\n"
                                  "[System]\r\nprogrammer=1\r\n# note\r\nflash=C:\\avr\\main.hex\r\n"
                                  "eeprom=D:\\a,b;c=d\\数据.eep\r\n\r\n[Tail]\r\nx=1\r\n";
        folder.write(QStringLiteral("config.ini"), before);
        auto form = makeForm(folder);
        QCOMPARE(form->edFlash->text(), QStringLiteral("C:\\avr\\main.hex"));
        QCOMPARE(form->edEeprom->text(), QStringLiteral("D:\\a,b;c=d\\数据.eep"));
        form->close();
        QByteArray expected = before;
        // Missing keys join the section after its last key.
        expected.replace(".eep\r\n", ".eep\r\nport=0\r\nmcu=0\r\n");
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
        form->btnExit->click();
        QCOMPARE(folder.read(QStringLiteral("config.ini")), before);

        // Once the user picks another file, that one is stored.
        auto again = makeForm(folder);
        again->edFlash->setText(QStringLiteral("/tmp/other.hex"));
        again->close();
        QByteArray expected = before;
        expected.replace("flash=D:\\\xb9\xa4\xb3\xcc\\main.hex", "flash=/tmp/other.hex");
        QCOMPARE(folder.read(QStringLiteral("config.ini")), expected);
    }

    void unusableConfigReportsButStillCloses()
    {
        TAppFolder folder;
        QDir().mkpath(folder.path(QStringLiteral("config.ini"))); // a folder in the file's place
        auto form = makeForm(folder);
        QCOMPARE(m_dialogs->messages.size(), 1); // loading
        QCOMPARE(form->cbPort->currentText(), QStringLiteral("LPT1"));
        form->show();
        form->close();
        QVERIFY(!form->isVisible());
        QCOMPARE(m_dialogs->messages.size(), 2); // saving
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
        QCOMPARE(Tag(form->JvCreateProcess2), 1);
        if (installs) {
            QTRY_VERIFY(QFile::exists(folder.path(QStringLiteral("bin/installed"))));
            QCOMPARE(Tag(form->JvCreateProcess2), 0);
            QTRY_VERIFY(!form->JvCreateProcess2->isRunning());
            QVERIFY(form->FDriverOutput->isEmpty()); // the installer's output is not kept
        } else {
            QTRY_VERIFY(!form->JvCreateProcess2->isRunning());
            QTest::qWait(100);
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
        QVERIFY(m_dialogs->messages[0].text.startsWith(QLatin1String("System Error.  Code: 2.")));
    }

    void driverEventsAfterCloseAreIgnored()
    {
        TAppFolder folder;
        folder.setStatusScript("sleep 0.3\necho nothing\n");
        folder.write(
            QStringLiteral("bin/install_giveio.sh"), "#!/bin/sh\ntouch \"$(dirname \"$0\")/installed\"\n", true);
        auto form = makeForm(folder);
        QSignalSpy ended(form->JvCreateProcess2, &TChildProcess::terminated);
        form->show();
        form->close();
        // The status script has really ended and its end was handled (this spy comes after the
        // window's own handler), so an install started there would be running now.
        QVERIFY(ended.wait(20000));
        QVERIFY(!form->JvCreateProcess2->isRunning());
        QCOMPARE(form->JvCreateProcess2->program(), folder.path(QStringLiteral("bin/status_giveio.sh")));
        QVERIFY(!QFile::exists(folder.path(QStringLiteral("bin/installed"))));
        QVERIFY(m_dialogs->messages.isEmpty());
    }

    void windowUsableWhileDriverCheckRuns()
    {
        TAppFolder folder;
        folder.setStatusScript("sleep 2\necho ok.\n");
        auto form = makeForm(folder);
        QVERIFY(form->JvCreateProcess2->isRunning());
        form->btnErase->click();
        QVERIFY(form->JvCreateProcess1->isRunning());
        QTRY_VERIFY(!form->JvCreateProcess1->isRunning());
        QVERIFY(m_dialogs->messages.isEmpty());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
