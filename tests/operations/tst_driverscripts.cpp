// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/PortDriverCheck.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// QELTA_SOURCE_DIR has to be a string literal set by the build, since it is joined here with the
// text next to it. The tests therefore run the scripts in the source tree, not an installed copy.
const QString ScriptDir = QStringLiteral(QELTA_SOURCE_DIR "/companions/bin/");

struct ScriptRun {
    // True only for a normal exit within the wait. A script that could not be started, hung or
    // died by a signal leaves it false, and exitCode then means nothing, so the tests check this
    // field first.
    bool finished = false;
    int exitCode = -1;
    // Standard output without its blank lines, so index 0 is the first line that has text.
    // Standard error is not in here.
    QStringList lines;
};

// The wait is only a guard against a hanging script, not a time limit on it.
ScriptRun Run(const QString& program, const QStringList& arguments, const QString& driverRoot = QString())
{
    QProcess process;
    // Without a root the child inherits the test's environment and the script looks at the real
    // machine. With one, the variable is added to a copy of the system environment, because
    // setProcessEnvironment replaces everything and the script would otherwise lose PATH.
    if (!driverRoot.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QELTA_DRIVER_ROOT", driverRoot);
        process.setProcessEnvironment(environment);
    }
    // A script that tries to read input gets end of file at once instead of waiting for a
    // terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    ScriptRun run;
    // The exit status means something only after the process has ended, so the wait comes first. A
    // script killed by a signal passes the wait but fails the second half.
    run.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished)
        process.kill();
    run.exitCode = process.exitCode();
    run.lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return run;
}

// Creates missing parent folders first. write() returns -1 on an error, which never equals a size,
// while empty content gives 0 == 0 and counts as success.
bool MakeFile(const QString& path, const QByteArray& content = QByteArray())
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// Runs the shell scripts for the parallel port driver and checks what they print. Two tests run
// them on the real machine. The other two build a small fake file tree in a temporary folder, pass
// it to the status script through QELTA_DRIVER_ROOT, and compare the output: one looks at the
// verdict in the first line, the other at the report lines below it. The fake tree must be
// complete, permissions included, before the script starts.
class TestDriverScripts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void scriptsRunAsProgramsAndUnderSh_data();
    void scriptsRunAsProgramsAndUnderSh();
    void statusOnThisMachine();
    void statusFollowsPortAndDevice_data();
    void statusFollowsPortAndDevice();
    void statusReportsPortsAndUsbRule_data();
    void statusReportsPortsAndUsbRule();

private:
    /** Lays out files below a fake root: "path", "path/" for a folder, or "path=content". */
    static bool MakeTree(const QString& root, const QStringList& files);
};

bool TestDriverScripts::MakeTree(const QString& root, const QStringList& files)
{
    // Stops at the first entry that cannot be made. An empty list succeeds and leaves the root
    // empty, which the rows without hardware rely on.
    for (const QString& entry : files) {
        // Only the first '=' separates path from content, so udev rules keep their own "==". In
        // "etc/udev/rules.d/99-other.rules=ATTR{idVendor}==..." the cut falls right after
        // ".rules". A path itself cannot contain '='.
        const qsizetype equals = entry.indexOf('=');
        const QString path = root + '/' + (equals < 0 ? entry : entry.left(equals));
        const bool made = path.endsWith('/')
            ? QDir().mkpath(path)
            : MakeFile(path, equals < 0 ? QByteArray() : entry.mid(equals + 1).toUtf8());
        if (!made)
            return false;
    }
    return true;
}

void TestDriverScripts::initTestCase()
{
#ifndef Q_OS_LINUX
    // A skip in initTestCase skips every test of the class, not just this function.
    QSKIP("the port driver scripts are for Linux");
#endif
}

void TestDriverScripts::scriptsRunAsProgramsAndUnderSh_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("direct");

    // The window starts them directly, without a shell: that needs the "#!"
    // line and the run bit. Running under /bin/sh checks plain POSIX sh.
    QTest::newRow("status, direct") << "status_giveio.sh" << true;
    QTest::newRow("status, sh") << "status_giveio.sh" << false;
    QTest::newRow("install, direct") << "install_giveio.sh" << true;
    QTest::newRow("install, sh") << "install_giveio.sh" << false;
}

void TestDriverScripts::scriptsRunAsProgramsAndUnderSh()
{
    QFETCH(QString, script);
    QFETCH(bool, direct);
    const QString path = ScriptDir + script;
    QVERIFY(QFile::exists(path));
    // Checked in the "sh" rows too, although /bin/sh can read a script that has no run bit.
    QVERIFY(QFile::permissions(path) & QFileDevice::ExeOwner);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is opened without the Text flag, so a "\r\n" ending stays visible and fails this
    // exact comparison. readAll() below goes on after this line, and the two checks together cover
    // the whole file.
    QCOMPARE(file.readLine(), QByteArray("#!/bin/sh\n"));
    QVERIFY2(!file.readAll().contains('\r'), "CR LF line endings break sh");

    // No driver root is given, so both scripts, the install script included, meet the machine as
    // it is and must still exit with 0 and print something.
    const ScriptRun run = direct ? Run(path, {}) : Run("/bin/sh", { path });
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.lines.isEmpty());
}

void TestDriverScripts::statusOnThisMachine()
{
    // QDir::System is needed because device nodes are special files, which a plain file filter
    // leaves out. With a port present the verdict would depend on the machine's drivers and
    // rights.
    if (QDir("/sys/class/parport").exists() || !QDir("/dev").entryList({ "parport*" }, QDir::System).isEmpty())
        QSKIP("this machine has a parallel port");
    const ScriptRun run = Run(ScriptDir + "status_giveio.sh", {});
    QVERIFY(run.finished);
    QVERIFY2(DriverSaysOk(run.lines), qPrintable(run.lines.join('|')));
}

void TestDriverScripts::statusFollowsPortAndDevice_data()
{
    QTest::addColumn<QStringList>("files"); // "path" or "path=content", below the fake root
    QTest::addColumn<bool>("blockDevice"); // make dev/parport0 unreadable and unwritable
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("says");

    QTest::newRow("no parallel port") << QStringList {} << false << true << "no parallel port";
    QTest::newRow("other PCI devices only")
        << QStringList { "sys/bus/pci/devices/0000:00:02.0/class=0x030000\n" } << false << true << "no parallel port";
    QTest::newRow("other PnP devices only")
        << QStringList { "sys/bus/pnp/devices/00:01/id=PNP0501\n" } << false << true << "no parallel port";
    QTest::newRow("port driven, ppdev missing")
        << QStringList { "sys/class/parport/parport0/" } << false << false << "ppdev not loaded";
    // Differs from the row above by the ppdev folder alone, which moves the complaint on from the
    // module to the missing node.
    QTest::newRow("port driven, ppdev loaded, no device")
        << QStringList { "sys/class/parport/parport0/", "sys/module/ppdev/" } << false << false << "no /dev/parport";
    QTest::newRow("PnP parallel port, no driver")
        << QStringList { "sys/bus/pnp/devices/00:05/id=PNP0b00\nPNP0401\n" } << false << false << "ppdev not loaded";
    QTest::newRow("PCI parallel port card, no driver")
        << QStringList { "sys/bus/pci/devices/0000:03:00.0/class=0x070102\n" } << false << false << "ppdev not loaded";
    // The node here is an ordinary file and the tree has no ppdev module: access to dev/parport0
    // is enough for "ok".
    QTest::newRow("usable device") << QStringList { "sys/class/parport/parport0/", "dev/parport0" } << false << true
                                   << "/dev/parport0";
    QTest::newRow("second device usable")
        << QStringList { "sys/class/parport/parport1/", "dev/parport1" } << false << true << "/dev/parport1";
    // Same tree as "usable device". The first line names the node in both cases, so the
    // permissions alone turn the verdict.
    QTest::newRow("device not accessible")
        << QStringList { "sys/class/parport/parport0/", "dev/parport0" } << true << false << "/dev/parport0";
}

void TestDriverScripts::statusFollowsPortAndDevice()
{
    QFETCH(QStringList, files);
    QFETCH(bool, blockDevice);
    QFETCH(bool, ok);
    QFETCH(QString, says);
#ifdef Q_OS_UNIX
    if (blockDevice && geteuid() == 0)
        QSKIP("root can read and write any file");
#endif
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(MakeTree(root.path(), files));
    if (blockDevice)
        QVERIFY(QFile::setPermissions(root.filePath("dev/parport0"), QFileDevice::Permissions()));

    const ScriptRun run = Run(ScriptDir + "status_giveio.sh", {}, root.path());
    QVERIFY(run.finished);
    QVERIFY(!run.lines.isEmpty());
    // The first line decides; the report lines after it never say "ok.".
    QCOMPARE(DriverSaysOk(run.lines), ok);
    // Judging the first line alone must give the same verdict as judging the whole output.
    QCOMPARE(DriverSaysOk(run.lines.mid(0, 1)), ok);
    QVERIFY2(run.lines.first().contains(says), qPrintable(run.lines.first()));
}

void TestDriverScripts::statusReportsPortsAndUsbRule_data()
{
    QTest::addColumn<QStringList>("files"); // as in statusFollowsPortAndDevice
    QTest::addColumn<bool>("blockDevice");
    QTest::addColumn<QStringList>("report"); // the lines after the first

    const QString noRule = "usbasp udev rule (16c0:05dc): not installed";
    const QString rule = "usbasp udev rule (16c0:05dc): installed";
    const QString debianRule = "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"16c0\", ATTR{idProduct}==\"05dc\", "
                               "TAG+=\"uaccess\"\n";

    QTest::newRow("nothing") << QStringList {} << false
                             << QStringList { "parport devices: none", "ppdev: not loaded", noRule };
    // This row and the next show the two places where a loaded ppdev is found: a folder in
    // /sys/module or a line in /proc/modules.
    QTest::newRow("writable device, ppdev in /sys/module")
        << QStringList { "dev/parport0", "sys/module/ppdev/" } << false
        << QStringList { "parport device /dev/parport0: present, writable", "ppdev: loaded", noRule };
    QTest::newRow("two devices, ppdev in /proc/modules")
        << QStringList { "dev/parport0", "dev/parport1",
               "proc/modules=parport_pc 32768 0 - Live\nppdev 24576 0 - "
               "Live\n" }
        << false
        << QStringList { "parport device /dev/parport0: present, writable",
               "parport device /dev/parport1: present, writable", "ppdev: loaded", noRule };
    QTest::newRow("device not writable") << QStringList { "dev/parport0" } << true
                                         << QStringList { "parport device /dev/parport0: present, not writable by this "
                                                          "user",
                                                "ppdev: not loaded", noRule };
    // "xppdev" contains "ppdev", so the module name has to match as a whole.
    QTest::newRow("other modules only") << QStringList { "proc/modules=parport_pc 32768 0 - Live\nxppdev 1 0 - Live\n" }
                                        << false
                                        << QStringList { "parport devices: none", "ppdev: not loaded", noRule };
    QTest::newRow("Debian's avrdude rule") << QStringList { "lib/udev/rules.d/60-avrdude.rules=" + debianRule } << false
                                           << QStringList { "parport devices: none", "ppdev: not loaded", rule };
    // The product comes before the vendor and the keys are ATTRS, not ATTR; neither may matter.
    QTest::newRow("own rule, product first")
        << QStringList { "etc/udev/rules.d/99-usbasp.rules=ATTRS{idProduct}==\"05dc\", ATTRS{idVendor}==\"16c0\", "
                         "MODE=\"0666\"\n" }
        << false << QStringList { "parport devices: none", "ppdev: not loaded", rule };
    QTest::newRow("rule in /usr/lib") << QStringList { "usr/lib/udev/rules.d/60-avrdude.rules=" + debianRule } << false
                                      << QStringList { "parport devices: none", "ppdev: not loaded", rule };
    // The vendor id alone is not enough; 16c0 and 05dc must both be there.
    QTest::newRow("rule for another device of the same vendor")
        << QStringList { "etc/udev/rules.d/99-other.rules=ATTR{idVendor}==\"16c0\", ATTR{idProduct}==\"0478\"\n" }
        << false << QStringList { "parport devices: none", "ppdev: not loaded", noRule };
    QTest::newRow("not a rules file") << QStringList { "etc/udev/rules.d/60-avrdude.rules.bak=" + debianRule } << false
                                      << QStringList { "parport devices: none", "ppdev: not loaded", noRule };
}

void TestDriverScripts::statusReportsPortsAndUsbRule()
{
    QFETCH(QStringList, files);
    QFETCH(bool, blockDevice);
    QFETCH(QStringList, report);
#ifdef Q_OS_UNIX
    if (blockDevice && geteuid() == 0)
        QSKIP("root can read and write any file");
#endif
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(MakeTree(root.path(), files));
    if (blockDevice)
        QVERIFY(QFile::setPermissions(root.filePath("dev/parport0"), QFileDevice::Permissions()));

    const ScriptRun run = Run(ScriptDir + "status_giveio.sh", {}, root.path());
    QVERIFY(run.finished);
    // The exit code is 0 even where the device is not writable: the verdict is in the text, not in
    // the code.
    QCOMPARE(run.exitCode, 0);
    // mid(1) of an empty list is empty, so a silent script fails the comparison instead of
    // crashing the test.
    QCOMPARE(run.lines.mid(1), report);
}

QTEST_GUILESS_MAIN(TestDriverScripts)
#include "tst_driverscripts.moc"
