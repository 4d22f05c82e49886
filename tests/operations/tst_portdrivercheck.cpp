// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/PortDriverCheck.h"

#include "base/Error.h"
#include "operations/ChildProcess.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Long enough for a slow machine to start a shell; only a hanging script ever reaches it.
constexpr int kScriptEndGuardMs = 20000;

// A program folder whose bin/ holds the two scripts: the status script with the given body,
// the installer printing a line and leaving bin/installed behind.
class TScriptFolder {
public:
    TScriptFolder()
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("bin")));
        write(QStringLiteral("install_giveio.sh"), "echo installing\ntouch \"$(dirname \"$0\")/installed\"\n");
    }

    QString appDir() const { return m_dir.path() + QLatin1Char('/'); }
    QString script(const QString& name) const { return m_dir.filePath(QStringLiteral("bin/") + name); }
    bool installed() const { return QFile::exists(script(QStringLiteral("installed"))); }

    void write(const QString& name, const QByteArray& body) const
    {
        WriteAll(script(name), "#!/bin/sh\n" + body);
        QFile::setPermissions(script(name), QFile::permissions(script(name)) | QFileDevice::ExeOwner);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

class TestPortDriverCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifndef Q_OS_UNIX
        QSKIP("the scripts made here are sh scripts");
#endif
    }

    void statusDecidesTheInstall_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("installs");

        // After a script's last line break the line begun there is delivered too, empty.
        QTest::newRow("ok. on the first line")
            << QByteArray("echo 'no parallel port: ok.'\necho 'ppdev: not loaded'\n")
            << QStringList { "no parallel port: ok.", "ppdev: not loaded", "" } << false;
        QTest::newRow("ok. on a later line")
            << QByteArray("echo first\necho 'second ok.'\n") << QStringList { "first", "second ok.", "" } << false;
        QTest::newRow("upper case OK. is not ok.") << QByteArray("echo 'OK.'\n") << QStringList { "OK.", "" } << true;
        QTest::newRow("ok without the dot") << QByteArray("printf ok\n") << QStringList { "ok" } << true;
        QTest::newRow("no output") << QByteArray("exit 0\n") << QStringList {} << true;
        QTest::newRow("failing script, no ok.")
            << QByteArray("echo 'ppdev not loaded'\nexit 3\n") << QStringList { "ppdev not loaded", "" } << true;
        // However the pieces arrive, the line is one line.
        QTest::newRow("a line in pieces") << QByteArray("printf 'parallel port '\nsleep 0.2\necho 'check: ok.'\n")
                                          << QStringList { "parallel port check: ok.", "" } << false;
    }

    void statusDecidesTheInstall()
    {
        QFETCH(QByteArray, status);
        QFETCH(QStringList, lines);
        QFETCH(bool, installs);
        TScriptFolder folder;
        folder.write(QStringLiteral("status_giveio.sh"), status);
        TPortDriverCheck check(folder.appDir());
        QSignalSpy failed(&check, &TPortDriverCheck::failed);
        QSignalSpy statusEnded(&check, &TPortDriverCheck::statusEnded);
        // Connected after the check's own handler: each end is seen once the check has handled it.
        QSignalSpy ended(check.process(), &TChildProcess::terminated);

        check.check();
        QCOMPARE(check.script(), TPortDriverCheck::scStatus);
        QCOMPARE(check.process()->program(), folder.script(QStringLiteral("status_giveio.sh")));
        QVERIFY(ended.wait(kScriptEndGuardMs));
        QCOMPARE(check.statusLines(), lines);
        QCOMPARE(check.outputContains(DriverOkMark()), !installs);
        if (installs) {
            QCOMPARE(check.script(), TPortDriverCheck::scInstall);
            QCOMPARE(check.process()->program(), folder.script(QStringLiteral("install_giveio.sh")));
            QVERIFY(check.process()->isRunning());
            QVERIFY(ended.wait(kScriptEndGuardMs));
            QVERIFY(folder.installed());
            QVERIFY(check.output().isEmpty()); // the installer's "installing" is not kept
        } else {
            QCOMPARE(check.script(), TPortDriverCheck::scStatus);
            QCOMPARE(check.output(), lines);
            QVERIFY(!check.process()->isRunning());
            QVERIFY(!folder.installed());
        }
        // The status lines outlive the installer's start: the failure hints read them.
        QCOMPARE(check.statusLines(), lines);
        QCOMPARE(ended.size(), installs ? 2 : 1);
        QCOMPARE(statusEnded.size(), 1);
        QCOMPARE(statusEnded.first().first().toStringList(), lines);
        QVERIFY(failed.isEmpty());
    }

    void nothingIsTakenOnceClosed()
    {
        TScriptFolder folder;
        folder.write(QStringLiteral("status_giveio.sh"), "echo 'ppdev not loaded'\n");
        TPortDriverCheck check(folder.appDir());
        QSignalSpy ended(check.process(), &TChildProcess::terminated);
        QSignalSpy statusEnded(&check, &TPortDriverCheck::statusEnded);
        check.check();
        check.close();
        QVERIFY(check.isClosed());
        // The script ran to its end and that end was handled: an installer started there
        // would be running now.
        QVERIFY(ended.wait(kScriptEndGuardMs));
        QVERIFY(!check.process()->isRunning());
        QVERIFY(check.output().isEmpty());
        QVERIFY(check.statusLines().isEmpty());
        QVERIFY(!folder.installed());
        QVERIFY(statusEnded.isEmpty());
        // Nor does anything start any more.
        check.check();
        check.install();
        QVERIFY(!check.process()->isRunning());
        QCOMPARE(ended.size(), 1);
    }

    void missingStatusScriptThrows()
    {
        TScriptFolder folder;
        TPortDriverCheck check(folder.appDir());
        QSignalSpy failed(&check, &TPortDriverCheck::failed);
        try {
            check.check();
            QFAIL("a status script that is not there started");
        } catch (const QeltaError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("系统错误。代码：2。\n")), qPrintable(error.message()));
        }
        QVERIFY(!check.process()->isRunning());
        QVERIFY(failed.isEmpty());
    }

    void missingInstallerIsReportedBySignal()
    {
        TScriptFolder folder;
        folder.write(QStringLiteral("status_giveio.sh"), "echo 'ppdev not loaded'\n");
        QVERIFY(QFile::remove(folder.script(QStringLiteral("install_giveio.sh"))));
        TPortDriverCheck check(folder.appDir());
        QSignalSpy failed(&check, &TPortDriverCheck::failed);
        check.check();
        QVERIFY(failed.wait(kScriptEndGuardMs));
        QCOMPARE(failed.size(), 1);
        const QString message = failed.first().first().toString();
        QVERIFY2(message.startsWith(QStringLiteral("系统错误。代码：2。\n")), qPrintable(message));
        QCOMPARE(check.statusLines(), (QStringList { QStringLiteral("ppdev not loaded"), QString() }));
        QVERIFY(!check.process()->isRunning());
    }
};

QTEST_GUILESS_MAIN(TestPortDriverCheck)
#include "tst_portdrivercheck.moc"
