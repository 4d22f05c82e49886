// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/window/WindowTest.h"

#include "app/OutputConsole.h"
#include "base/AppPaths.h"
#include "base/Devices.h"
#include "fuses/FuseModel.h"
#include "operations/AvrdudeVersion.h"
#include "operations/ChildProcess.h"
#include "operations/SetupModel.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

std::unique_ptr<TMainForm> TWindowTest::makeForm(const TAppFolder& folder)
{
    m_dialogs = std::make_shared<TFakeDialogs::State>();
    return std::make_unique<TMainForm>(folder.appDir(), std::make_unique<TFakeDialogs>(m_dialogs));
}

std::unique_ptr<TMainForm> TWindowTest::makeForm(const TAppPaths& paths)
{
    m_dialogs = std::make_shared<TFakeDialogs::State>();
    return std::make_unique<TMainForm>(paths, std::make_unique<TFakeDialogs>(m_dialogs));
}

void TWindowTest::chooseDevice(TMainForm& form, const QString& device)
{
    auto* mcu = Widget<QComboBox>(form, "cbMCU");
    const int index = mcu->findText(device);
    if (index < 0)
        qFatal("The device list has no %s", qPrintable(device));
    mcu->setCurrentIndex(index);
    form.cbMCUChange();
    // What the program holds follows the choice.
    QCOMPARE(form.Model().part(), QLatin1String(DeviceNamed(device)->code));
}

void TWindowTest::waitForEnd(TMainForm& form)
{
    QTRY_VERIFY_WITH_TIMEOUT(!form.ProgrammerProcess()->isRunning(), 20000);
    Widget<TOutputConsole>(form, "mmOutput")->flush();
}

void TWindowTest::waitForVersionProbe(TMainForm& form)
{
    const TAvrdudeVersionProbe& probe = form.Session().versionProbe();
    QTRY_VERIFY_WITH_TIMEOUT(!probe.isStartPending() && !probe.isProbing(), 20000);
}

QString TWindowTest::labels(const TMainForm& form)
{
    QStringList texts;
    for (const char* name : { "lbLow", "lbHigh", "lbExt", "lbLock" })
        texts << Widget<QLabel>(form, name)->text();
    return texts.join(QLatin1Char(' '));
}

QString TWindowTest::modelBytes(const TMainForm& form)
{
    QStringList texts;
    for (int group = 0; group < form.Model().fuseByteCount(); ++group)
        texts << ByteText(form.Model().fuseByte(group));
    return texts.join(QLatin1Char(' '));
}

QStringList TWindowTest::consoleLines(const TMainForm& form)
{
    return Widget<TOutputConsole>(form, "mmOutput")->lines();
}

QList<QStringList> TWindowTest::loggedRuns(const TAppFolder& folder)
{
    if (!QFile::exists(folder.path(QStringLiteral("avrdude.log"))))
        return {};
    QList<QStringList> runs { {} };
    for (const QByteArray& line : folder.read(QStringLiteral("avrdude.log")).split('\n')) {
        if (line == "END")
            runs.append(QStringList());
        else if (line.startsWith("ARG "))
            runs.last().append(QString::fromUtf8(line.mid(4)));
    }
    runs.removeLast();
    runs.removeAll(QStringList { QStringLiteral("-?") });
    runs.removeAll(QStringList { QStringLiteral("-c"), QStringLiteral("?") });
    runs.removeAll(QStringList { QStringLiteral("-p"), QStringLiteral("*/St") });
    runs.removeAll(QStringList { QStringLiteral("-v"), QStringLiteral("-p"), QStringLiteral("?") });
    return runs;
}

void TWindowTest::resetFakeAvrdude()
{
    for (const char* name : { "FAKE_AVRDUDE_SCRIPT", "FAKE_AVRDUDE_FUSES", "FAKE_AVRDUDE_VERSION", "FAKE_AVRDUDE_LOG",
             "FAKE_AVRDUDE_PROGRAMMERS", "FAKE_AVRDUDE_PARTS", "FAKE_AVRDUDE_PART_IDS", "FAKE_AVRDUDE_CONF",
             "FAKE_AVRDUDE_SIGNATURE" })
        qunsetenv(name);
}

bool TWindowTest::useRealAvrdude(const TAppFolder& folder)
{
    const QFileInfo avrdude(QStringLiteral(QELTA_BUILD_APP_DIR "/bin/avrdude"));
    if (!avrdude.isExecutable())
        return false;
    const QString target = folder.path(QStringLiteral("bin/avrdude"));
    QFile::remove(target);
    return QFile::link(avrdude.canonicalFilePath(), target);
}
