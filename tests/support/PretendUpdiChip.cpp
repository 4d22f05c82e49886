// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PretendUpdiChip.h"

#include <QFileInfo>
#include <QStandardPaths>

TPretendUpdiChip::TPretendUpdiChip(const QString& chip, const QString& mode)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        m_problem = QStringLiteral("needs python3");
        return;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(python,
        { QStringLiteral(QELTA_TEST_DATA_DIR "/avrdude/serialupdi_target.py"), QStringLiteral("--chip"), chip,
            QStringLiteral("--mode"), mode });
    // Bounds a start that never happens; not a measurement.
    if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(10000)) {
        m_problem = QStringLiteral("the pretend UPDI chip did not start");
        return;
    }
    const QByteArray ready = m_process.readLine().trimmed();
    if (!ready.startsWith("ready ")) {
        m_problem = QStringLiteral("the pretend UPDI chip said: ") + QString::fromUtf8(ready);
        return;
    }
    m_port = QString::fromUtf8(ready.mid(6));
}

TPretendUpdiChip::~TPretendUpdiChip()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}
