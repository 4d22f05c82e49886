// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PretendProgrammer.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

TPretendProgrammer::TPretendProgrammer(const TAppFolder& folder, const QString& mode)
{
    const QFileInfo avrdude(QStringLiteral(QELTA_BUILD_APP_DIR "/bin/avrdude"));
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!avrdude.isExecutable() || python.isEmpty()) {
        m_problem = QStringLiteral("needs python3 and the real avrdude beside the built program");
        return;
    }
    const QString clockFile = folder.path(QStringLiteral("sck-period"));
    QStringList arguments { QStringLiteral(QELTA_TEST_DATA_DIR "/avrdude/stk500_target.py"), QStringLiteral("0"), mode };
    if (mode == QLatin1String("slow"))
        arguments << clockFile;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(python, arguments);
    // Bounds a start that never happens; not a measurement.
    if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(10000)) {
        m_problem = QStringLiteral("the pretend programmer did not start");
        return;
    }
    const QByteArray ready = m_process.readLine().trimmed();
    if (!ready.startsWith("ready ")) {
        m_problem = QStringLiteral("the pretend programmer said: ") + QString::fromUtf8(ready);
        return;
    }
    const QByteArray port = ready.mid(6);
    QFile::remove(folder.path(QStringLiteral("bin/avrdude")));
    folder.write(QStringLiteral("bin/avrdude"),
        "#!/bin/sh\n"
        "# The window's USBasp is the pretend STK500; the -B it was given goes where the chip reads it.\n"
        ": > '" + clockFile.toUtf8() + "'\n"
        "b=\n"
        "for a do\n"
        "  shift\n"
        "  [ \"$b\" = 1 ] && printf %s \"$a\" > '" + clockFile.toUtf8() + "'\n"
        "  b=; [ \"$a\" = -B ] && b=1\n"
        "  [ \"$a\" = usbasp ] && a=stk500v1\n"
        "  set -- \"$@\" \"$a\"\n"
        "done\n"
        "exec '" + avrdude.canonicalFilePath().toUtf8() + "' \"$@\" -P net:127.0.0.1:" + port + "\n",
        true);
    m_port = port.toInt();
}

TPretendProgrammer::~TPretendProgrammer()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}

QString TPretendProgrammer::realAvrdude()
{
    return QFileInfo(QStringLiteral(QELTA_BUILD_APP_DIR "/bin/avrdude")).canonicalFilePath();
}
