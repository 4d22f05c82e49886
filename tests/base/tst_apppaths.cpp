// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AppPaths.h"
#include "base/Error.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <system_error>

// Where config.ini and the files avrdude writes go: beside the program while
// its folder is writable, in the user's own folders while it is not.
class TestAppPaths : public QObject {
    Q_OBJECT

    static QString native(const QString& path) { return QDir::toNativeSeparators(path); }

    // The folder that holds the user's "qelta" settings folder: the roaming
    // application data (%APPDATA%) on Windows, the configuration folder elsewhere.
    static QString UserConfigFolder()
    {
#ifdef Q_OS_WIN
        return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
#else
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
    }

    static void touch(const QString& path, const QByteArray& content = QByteArray())
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private slots:
    void writableFolderKeepsEverythingBesideTheProgram()
    {
        QTemporaryDir app;
        const TAppPaths paths(app.path(), true, app.path() + QStringLiteral("/unused-config"),
            app.path() + QStringLiteral("/unused-data"));
        const QString dir = native(app.path() + QLatin1Char('/'));
        QCOMPARE(paths.appDir(), dir);
        QCOMPARE(paths.settingsPath(), dir + QStringLiteral("config.ini"));
        QCOMPARE(paths.settingsSourcePath(), paths.settingsPath());
        QCOMPARE(paths.dataDir(), native(dir + QStringLiteral("bin/")));
        // Nothing is created for a program folder: a missing bin/ stays missing.
        paths.createDataFolder();
        paths.createSettingsFolder();
        QVERIFY(!QFileInfo::exists(app.filePath(QStringLiteral("bin"))));
        QVERIFY(!QFileInfo::exists(app.filePath(QStringLiteral("unused-config"))));
    }

    void readOnlyFolderUsesTheUsersFolders()
    {
        QTemporaryDir app;
        QTemporaryDir home;
        const QString config = home.filePath(QStringLiteral(".config/qelta"));
        const QString data = home.filePath(QStringLiteral(".local/share/qelta"));
        const QString local = home.filePath(QStringLiteral("etc/xdg/local/qelta"));
        const QString system = home.filePath(QStringLiteral("etc/xdg/qelta"));
        const TAppPaths paths(app.path(), false, config, data, QString(), { local, system });
        QCOMPARE(paths.settingsPath(), native(config + QStringLiteral("/config.ini")));
        QCOMPARE(paths.dataDir(), native(data + QLatin1Char('/')));
        QCOMPARE(paths.partDir(), native(app.filePath(QStringLiteral("part")) + QLatin1Char('/')));

        // Nothing anywhere: a first start, from the user's own (missing) file. A config.ini in the
        // program's folder does not count.
        touch(app.filePath(QStringLiteral("config.ini")));
        QCOMPARE(paths.settingsSourcePath(), paths.settingsPath());
        // The administrators' settings, the first found, are the starting values until the user
        // has their own.
        touch(system + QStringLiteral("/config.ini"));
        QCOMPARE(paths.settingsSourcePath(), native(system + QStringLiteral("/config.ini")));
        touch(local + QStringLiteral("/config.ini"));
        QCOMPARE(paths.settingsSourcePath(), native(local + QStringLiteral("/config.ini")));
        paths.createSettingsFolder();
        QVERIFY(QFileInfo(config).isDir());
        QCOMPARE(paths.settingsSourcePath(), native(local + QStringLiteral("/config.ini")));
        touch(config + QStringLiteral("/config.ini"));
        QCOMPARE(paths.settingsSourcePath(), paths.settingsPath());

        paths.createDataFolder();
        QVERIFY(QFileInfo(data).isDir());
        paths.createDataFolder(); // already there: fine
    }

    void folderThatCannotBeCreated_data()
    {
        QTest::addColumn<QString>("blocker"); // a file put in the way, relative to the home
        QTest::addColumn<QString>("folder"); // the folder asked for, relative to the home
        QTest::newRow("a file in its place") << "config/qelta"
                                             << "config/qelta";
        QTest::newRow("a file in a parent's place") << "config"
                                                    << "config/qelta";
    }

    void folderThatCannotBeCreated()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, folder);
        QTemporaryDir home;
        touch(home.filePath(blocker), "not a folder");
        const TAppPaths paths(
            home.filePath(QStringLiteral("app")), false, home.filePath(folder), home.filePath(QStringLiteral("data")));
        try {
            paths.createSettingsFolder();
            QFAIL("no error for a folder that cannot be created");
        } catch (const QeltaError& error) {
            // Names the folder and says why (the system's words).
            QVERIFY2(error.message().contains(native(home.filePath(folder))), qPrintable(error.message()));
            QVERIFY2(error.message().contains(
                         QString::fromLocal8Bit(std::make_error_code(std::errc::not_a_directory).message())),
                qPrintable(error.message()));
        }
        QCOMPARE(ReadAll(home.filePath(blocker)), QByteArray("not a folder"));
    }

    void readOnlyParent()
    {
        QTemporaryDir home;
        const QString locked = home.filePath(QStringLiteral("locked"));
        QDir().mkpath(locked);
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        if (IsFolderWritable(locked))
            QSKIP("this user may write into any folder (root)");
        const TAppPaths paths(home.filePath(QStringLiteral("app")), false, home.filePath(QStringLiteral("cfg")),
            locked + QStringLiteral("/qelta"));
        QVERIFY_THROWS_EXCEPTION(QeltaError, paths.createDataFolder());
        QVERIFY(!QFileInfo::exists(locked + QStringLiteral("/qelta")));
    }

    // The install rules put the program in PREFIX/lib/qelta and its part descriptions in
    // PREFIX/share/qelta/part: such a copy keeps its files in the user's folders even when this
    // user (root) may write its folder.
    void installedLayout()
    {
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir prefix;
        const QString app = prefix.filePath(QStringLiteral("lib/qelta"));
        QDir().mkpath(app + QStringLiteral("/bin"));
        QVERIFY(InstalledDataFolder(app).isEmpty()); // no share/qelta/part
        QVERIFY(TAppPaths::ForProgramFolder(app).appDirWritable());
        QDir().mkpath(prefix.filePath(QStringLiteral("share/qelta/part")));
        QCOMPARE(InstalledDataFolder(app), native(prefix.filePath(QStringLiteral("share/qelta")) + QLatin1Char('/')));
        QCOMPARE(InstalledDataFolder(app + QLatin1Char('/')), InstalledDataFolder(app));

        const TAppPaths installed = TAppPaths::ForProgramFolder(app);
        QVERIFY(IsFolderWritable(app));
        QVERIFY(!installed.appDirWritable());
        QCOMPARE(installed.partDir(), native(prefix.filePath(QStringLiteral("share/qelta/part")) + QLatin1Char('/')));
        QCOMPARE(installed.settingsPath(),
            native(UserConfigFolder() + QStringLiteral("/qelta/config.ini")));

        // A part/ beside the program makes it a copy of the build folder, whatever it is called.
        QDir().mkpath(app + QStringLiteral("/part"));
        QVERIFY(InstalledDataFolder(app).isEmpty());
        QVERIFY(TAppPaths::ForProgramFolder(app).appDirWritable());
        // Only lib/qelta is the installed layout.
        QTemporaryDir other;
        QDir().mkpath(other.filePath(QStringLiteral("opt/qelta")));
        QDir().mkpath(other.filePath(QStringLiteral("share/qelta/part")));
        QVERIFY(InstalledDataFolder(other.filePath(QStringLiteral("opt/qelta"))).isEmpty());
    }

    void writableCheck()
    {
        QTemporaryDir dir;
        QVERIFY(IsFolderWritable(dir.path()));
        QVERIFY(!IsFolderWritable(dir.filePath(QStringLiteral("missing"))));
    }

    void programFolderDecidesOnce()
    {
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir dir;
        QVERIFY(TAppPaths::ForProgramFolder(dir.path()).appDirWritable());
        // A folder this user cannot write to (here: one that does not exist,
        // which fails the same check) sends the files to the user's folders.
        const TAppPaths installed = TAppPaths::ForProgramFolder(dir.filePath(QStringLiteral("missing")));
        QVERIFY(!installed.appDirWritable());
        QCOMPARE(installed.settingsPath(),
            native(UserConfigFolder() + QStringLiteral("/qelta/config.ini")));
        QCOMPARE(installed.dataDir(),
            native(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/qelta/")));
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
