// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/AvrdudeProgrammers.h"

#include <QProcess>
#include <QRegularExpression>

std::optional<QStringList> ProgrammerIdsFromList(const QByteArray& output)
{
    // avrdude 6.3 to 8.x: "Valid programmers are:", then one "  id = description" line each.
    const QString text = QString::fromLatin1(output);
    const qsizetype start = text.indexOf(QLatin1String("Valid programmers are:"));
    if (start < 0)
        return std::nullopt;
    static const QRegularExpression entry(QStringLiteral("^\\s+(\\S+)\\s+=(?:\\s|$)"));
    QStringList ids;
    for (const QString& line : text.mid(start).split(QLatin1Char('\n')).mid(1)) {
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch())
            ids << match.captured(1);
    }
    return ids;
}

TAvrdudeProgrammerProbe::TAvrdudeProgrammerProbe(QObject* parent)
    : QObject(parent)
{
    m_timeLimit.setSingleShot(true);
    m_timeLimit.setInterval(TimeLimitMs);
    connect(&m_timeLimit, &QTimer::timeout, this, [this] { finish(false); });
}

TAvrdudeProgrammerProbe::~TAvrdudeProgrammerProbe() { discardProcess(); }

void TAvrdudeProgrammerProbe::start(const QString& toolPath)
{
    discardProcess();
    m_output.clear();
    m_programmers.reset();
    auto* process = new QProcess(this);
    m_process = process;
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyReadStandardOutput, this, &TAvrdudeProgrammerProbe::readOutput);
    connect(process, &QProcess::finished, this, [this] { finish(true); });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    m_timeLimit.start();
    process->start(toolPath, { QStringLiteral("-c"), QStringLiteral("?") });
    if (m_process == process)
        process->closeWriteChannel();
}

void TAvrdudeProgrammerProbe::readOutput()
{
    if (!m_process)
        return;
    // Read all of it, so that a tool printing without end fills neither the pipe nor the memory.
    const QByteArray data = m_process->readAll();
    m_output += data.left(MaxOutputBytes - m_output.size());
}

void TAvrdudeProgrammerProbe::finish(bool answered)
{
    if (!m_process)
        return;
    if (answered)
        readOutput();
    m_timeLimit.stop();
    // avrdude ends "-c ?" with exit code 1 (it did no work); the list is what counts.
    m_programmers = answered ? ProgrammerIdsFromList(m_output) : std::nullopt;
    m_output.clear();
    discardProcess();
    emit probed();
}

void TAvrdudeProgrammerProbe::discardProcess()
{
    QProcess* process = std::exchange(m_process, nullptr);
    if (!process)
        return;
    m_timeLimit.stop();
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(1000);
    }
    // Not deleted here: this may run inside one of the process's own signals.
    process->deleteLater();
}
