// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "app/OutputConsole.h"
#include "base/AppPaths.h"
#include "operations/ChildProcess.h"
#include "support/TestFiles.h"
#include "support/window/WindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// An installed copy: the program's folder is not writable, so each user's
// config.ini and the files avrdude writes live in that user's own folders,
// and nothing is written into the program's folder.
class TestUserFolders : public TWindowTest {
    Q_OBJECT

    // The user's folders live in their own home, away from the program's folder.
    struct Home {
        QTemporaryDir dir;
        QString config() const { return dir.filePath(QStringLiteral("config/qelta")); }
        QString data() const { return dir.filePath(QStringLiteral("data/qelta")); }
        QString configFile() const { return config() + QStringLiteral("/config.ini"); }
        // The administrators' folder (/etc/xdg/qelta).
        QString admin() const { return dir.filePath(QStringLiteral("etc-xdg/qelta")); }
    };

    // A copy laid out as the install rules lay it out: the program in PREFIX/lib/qelta, its part
    // descriptions in PREFIX/share/qelta/part. Writable here, as every folder is for root.
    struct Prefix {
        QTemporaryDir dir;
        Prefix()
        {
            QDir root(dir.path());
            root.mkpath(QStringLiteral("lib/qelta/bin"));
            root.mkpath(QStringLiteral("share/qelta/part"));
            const QDir parts(QStringLiteral(QELTA_SOURCE_DIR "/companions/part"));
            for (const QString& name : parts.entryList({ QStringLiteral("*.xml") }, QDir::Files))
                QFile::copy(parts.filePath(name), root.filePath(QStringLiteral("share/qelta/part/") + name));
            QFile::link(QStringLiteral(QELTA_FAKE_AVRDUDE), root.filePath(QStringLiteral("lib/qelta/bin/avrdude")));
            write(QStringLiteral("lib/qelta/bin/status_giveio.sh"), "#!/bin/sh\necho 'parallel port check: ok.'\n");
            write(QStringLiteral("lib/qelta/bin/install_giveio.sh"), "#!/bin/sh\nexit 0\n");
        }
        QString root() const { return dir.path(); }
        QString app() const { return dir.filePath(QStringLiteral("lib/qelta")) + QLatin1Char('/'); }
        void write(const QString& relative, const QByteArray& content) const
        {
            WriteAll(dir.filePath(relative), content);
            QFile::setPermissions(dir.filePath(relative),
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                    | QFileDevice::ExeOther);
        }
    };

    // The user's folders and the administrators' folder, as the XDG variables name them.
    struct XdgHome : Home {
        XdgHome()
        {
            qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
            qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
            qputenv("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("etc-xdg")).toLocal8Bit());
        }
        ~XdgHome()
        {
            for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS" })
                qunsetenv(name);
        }
        QString adminFile() const { return admin() + QStringLiteral("/config.ini"); }
    };

    std::unique_ptr<TMainForm> makeInstalledForm(const TAppFolder& folder, const Home& home)
    {
        return makeForm(TAppPaths(folder.appDir(), false, home.config(), home.data(), QString(), { home.admin() }));
    }

    // Every file below the folder with a digest of its content (links by their target).
    static QMap<QString, QByteArray> tree(const QString& root)
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(
            root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            const QString name = QDir(root).relativeFilePath(info.filePath());
            if (info.isSymLink())
                files[name] = "-> " + info.symLinkTarget().toUtf8();
            else if (info.isDir())
                files[name] = "dir";
            else
                files[name] = QCryptographicHash::hash(ReadAll(info.filePath()), QCryptographicHash::Sha256);
        }
        return files;
    }

private slots:
    void init() { resetFakeAvrdude(); }

    void administratorsSettingsAreStartingValues()
    {
        TAppFolder folder;
        const QByteArray shipped("; shipped with the program\n[System]\nprogrammer=1\nmcu=5\n");
        Home home;
        QDir().mkpath(home.admin());
        WriteAll(home.admin() + QStringLiteral("/config.ini"), shipped);
        // A config.ini in the program's folder is not read: only root could have put it there.
        folder.write(QStringLiteral("config.ini"), "[System]\nprogrammer=0\nmcu=2\n");
        const auto before = tree(folder.appDir());

        auto form = makeInstalledForm(folder, home);
        QCOMPARE(Widget<QComboBox>(*form, "cbProgrammer")->currentText(), QStringLiteral("USBasp"));
        QCOMPARE(Widget<QComboBox>(*form, "cbMCU")->currentText(), QStringLiteral("ATmega88"));
        auto* mcu = Widget<QComboBox>(*form, "cbMCU");
        mcu->setCurrentIndex(2);
        emit mcu->activated(2); // as a pick in the list does
        form->close();
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
        // The user's file starts as a copy of the shipped one, with the user's choices.
        QCOMPARE(ReadAll(home.configFile()),
            QByteArray("; shipped with the program\n[System]\nprogrammer=1\nmcu=2\nport=0\nflash=\neeprom=\npart=m32\n"
                       "adapter=usbasp\n"));
        QCOMPARE(tree(folder.appDir()), before);

        // From now on the user's own file is read; the administrators' one no longer counts.
        auto again = makeInstalledForm(folder, home);
        QCOMPARE(Widget<QComboBox>(*again, "cbMCU")->currentText(), QStringLiteral("ATmega32"));
        QCOMPARE(ReadAll(home.admin() + QStringLiteral("/config.ini")), shipped);
    }

    void twoUsersKeepTheirOwnSettings()
    {
        TAppFolder folder;
        Home alice;
        Home bob;
        auto first = makeInstalledForm(folder, alice);
        auto* mcu = Widget<QComboBox>(*first, "cbMCU");
        mcu->setCurrentIndex(3);
        emit mcu->activated(3); // as a pick in the list does
        first->close();
        auto second = makeInstalledForm(folder, bob);
        QCOMPARE(Widget<QComboBox>(*second, "cbMCU")->currentIndex(), 0);
        second->close();
        QVERIFY(ReadAll(alice.configFile()).contains("mcu=3"));
        QVERIFY(ReadAll(bob.configFile()).contains("mcu=0"));
        QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral("config.ini"))));
    }

    void readsGoToTheUsersDataFolder()
    {
        TAppFolder folder;
        Home home;
        const QString log = home.dir.filePath(QStringLiteral("avrdude.log"));
        qputenv("FAKE_AVRDUDE_FUSES", "lfuse=225,hfuse=217,lock=63");
        qputenv("FAKE_AVRDUDE_LOG", log.toLocal8Bit());
        const auto before = tree(folder.appDir());
        auto form = makeInstalledForm(folder, home); // ATmega8: low, high and lock
        const QString data = QDir::toNativeSeparators(home.data() + QLatin1Char('/'));

        // Fuse read: the data folder is made, avrdude is told to write there, and the bytes come back.
        Widget<QToolButton>(*form, "sbnRead")->click();
        waitForEnd(*form);
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
        const QString command = consoleLines(*form).value(0);
        QVERIFY2(command.contains(QStringLiteral("lfuse:r:\"%1lowbyte.hex\":d").arg(data)), qPrintable(command));
        QCOMPARE(Widget<QLabel>(*form, "lbLow")->text(), QStringLiteral("0xE1"));
        QCOMPARE(Widget<QLabel>(*form, "lbHigh")->text(), QStringLiteral("0xD9"));
        QCOMPARE(Widget<QLabel>(*form, "lbLock")->text(), QStringLiteral("0x3F"));
        QCOMPARE(QDir(data).entryList(QDir::Files), QStringList());

        // Read keeps the images there; Verify compares with them.
        Widget<QPushButton>(*form, "btnRead")->click();
        waitForEnd(*form);
        QVERIFY(QFileInfo(data + QStringLiteral("flash.hex")).isFile());
        QCOMPARE(QDir(data).entryList(QDir::Files), QStringList { QStringLiteral("flash.hex") });
        // A verify that finds a difference points at the images Read left there.
        WriteAll(home.dir.filePath(QStringLiteral("mismatch.txt")),
            "err avrdude: verification mismatch, first mismatch at byte 0x0000\\n\nexit 1\n");
        qputenv("FAKE_AVRDUDE_SCRIPT", home.dir.filePath(QStringLiteral("mismatch.txt")).toLocal8Bit());
        Widget<QPushButton>(*form, "btnVerify")->click();
        waitForEnd(*form);
        QVERIFY2(form->CmdLine().contains(QStringLiteral("flash:v:\"%1flash.hex\":i").arg(data)),
            qPrintable(form->CmdLine()));
        const QString console = consoleLines(*form).join(QLatin1Char('\n'));
        QVERIFY2(console.contains(QStringLiteral("读取") + QChar(0x201D) + QStringLiteral("保存在 ") + data),
            qPrintable(console));

        form->close();
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
        QVERIFY(QFileInfo(home.configFile()).isFile());
        QCOMPARE(tree(folder.appDir()), before);
    }

    void unusableUserFolders_data()
    {
        QTest::addColumn<QString>("blocker"); // a file in the way, relative to the home
        QTest::newRow("a file in the config folder's place") << "config/qelta";
        QTest::newRow("a file in the data folder's parent's place") << "data";
    }

    void unusableUserFolders()
    {
        QFETCH(QString, blocker);
        TAppFolder folder;
        folder.write(QStringLiteral("config.ini"), "[System]\nmcu=4\n");
        Home home;
        QDir().mkpath(QFileInfo(home.dir.filePath(blocker)).absolutePath());
        WriteAll(home.dir.filePath(blocker), "in the way");
        const bool configBlocked = blocker.startsWith(QLatin1String("config"));
        const auto before = tree(folder.appDir());
        auto form = makeInstalledForm(folder, home);
        form->show();

        // A read that cannot make its folder says so and starts nothing; the window carries on.
        Widget<QToolButton>(*form, "sbnRead")->click();
        if (configBlocked) {
            waitForEnd(*form);
            QVERIFY(m_dialogs->messages.isEmpty());
        } else {
            QCOMPARE(m_dialogs->messages.size(), 1);
            QVERIFY(m_dialogs->messages[0].text.contains(QDir::toNativeSeparators(home.data())));
            QCOMPARE(m_dialogs->messages[0].icon, QMessageBox::Critical);
            QVERIFY(!form->ProgrammerProcess()->isRunning());
        }
        QVERIFY(Widget<QPushButton>(*form, "btnRead")->isEnabled());

        // Closing: one error box naming the settings folder when it cannot be made; nothing else changes.
        m_dialogs->messages.clear();
        form->close();
        QVERIFY(!form->isVisible());
        QCOMPARE(m_dialogs->messages.size(), configBlocked ? 1 : 0);
        if (configBlocked)
            QVERIFY2(m_dialogs->messages[0].text.contains(QDir::toNativeSeparators(home.config())),
                qPrintable(m_dialogs->messages[0].text));
        QCOMPARE(ReadAll(home.dir.filePath(blocker)), QByteArray("in the way"));
        QCOMPARE(tree(folder.appDir()), before);
    }

    // Started by root, who may write anywhere, an installed copy still keeps everything in root's
    // own folders: nothing it writes lands in the installed tree, where it would become every
    // user's settings and outlive the package.
    void installedCopyKeepsUserFilesEvenWhenItCouldWriteItsFolder()
    {
        Prefix prefix;
        XdgHome home;
        QVERIFY(IsFolderWritable(prefix.app()));
        const auto before = tree(prefix.root());
        qputenv("FAKE_AVRDUDE_FUSES", "lfuse=225,hfuse=217,lock=63");
        auto form = makeForm(TAppPaths::ForProgramFolder(prefix.app()));
        chooseDevice(*form, QStringLiteral("ATmega88")); // its part description comes from share/qelta/part
        QCOMPARE(labels(*form), QStringLiteral("0x62 0xDF 0x01 0x3F"));
        Widget<QToolButton>(*form, "sbnRead")->click();
        waitForEnd(*form);
        QCOMPARE(Widget<QLabel>(*form, "lbLow")->text(), QStringLiteral("0xE1"));
        Widget<QPushButton>(*form, "btnRead")->click();
        waitForEnd(*form);
        QVERIFY(QFileInfo(home.data() + QStringLiteral("/flash.hex")).isFile());
        form->close();
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
        QVERIFY(ReadAll(home.configFile()).contains("mcu=5"));
        QCOMPARE(tree(prefix.root()), before);
    }

    // The administrators' starting values live in /etc/xdg/qelta/config.ini (XDG_CONFIG_DIRS); a
    // config.ini in the installed folder (left there by an older version run as root) is not read.
    void administratorsStartingValuesComeFromXdgConfigDirs()
    {
        Prefix prefix;
        XdgHome home;
        const QByteArray admin = "[System]\nprogrammer=1\nmcu=5\n";
        QDir().mkpath(QFileInfo(home.adminFile()).absolutePath());
        WriteAll(home.adminFile(), admin);
        prefix.write(QStringLiteral("lib/qelta/config.ini"), "[System]\nprogrammer=0\nmcu=2\n");
        auto form = makeForm(TAppPaths::ForProgramFolder(prefix.app()));
        QCOMPARE(Widget<QComboBox>(*form, "cbProgrammer")->currentText(), QStringLiteral("USBasp"));
        QCOMPARE(Widget<QComboBox>(*form, "cbMCU")->currentText(), QStringLiteral("ATmega88"));
        auto* mcu = Widget<QComboBox>(*form, "cbMCU");
        mcu->setCurrentIndex(6);
        emit mcu->activated(6); // as a pick in the list does
        form->close();
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
        const QByteArray saved = ReadAll(home.configFile());
        QVERIFY2(saved.contains("programmer=1") && saved.contains("mcu=6"), saved.constData());
        QCOMPARE(ReadAll(home.adminFile()), admin);
    }

    void windowHasItsIcon()
    {
        TAppFolder folder;
        auto form = makeForm(folder);
        QVERIFY(!form->windowIcon().isNull());
        // Drawn from the SVG at the sizes a title bar and a task bar ask for.
        QVERIFY(!form->windowIcon().pixmap(16, 16).isNull());
        QVERIFY(!form->windowIcon().pixmap(64, 64).isNull());
    }
};

QTEST_MAIN(TestUserFolders)
#include "tst_userfolders.moc"
