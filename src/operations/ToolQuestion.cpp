// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/ToolQuestion.h"

#include <QProcess>

#include <utility>

TToolQuestion::TToolQuestion(int timeLimitMs, qsizetype maxOutputBytes, QObject* parent)
    : QObject(parent)
    , m_maxOutputBytes(maxOutputBytes)
{
    m_timeLimit.setSingleShot(true);
    m_timeLimit.setInterval(timeLimitMs);
    connect(&m_timeLimit, &QTimer::timeout, this, [this] { finish(false); });
}

TToolQuestion::~TToolQuestion() { discard(); }

void TToolQuestion::ask(const QString& program, const QStringList& arguments)
{
    discard();
    m_output.clear();
    auto* process = new QProcess(this);
    m_process = process;
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyReadStandardOutput, this, &TToolQuestion::readOutput);
    connect(process, &QProcess::finished, this, [this] { finish(true); });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    m_timeLimit.start();
    process->start(program, arguments);
    // A start that failed has finished the question already.
    if (m_process == process)
        process->closeWriteChannel();
}

void TToolQuestion::readOutput()
{
    if (!m_process)
        return;
    // Read all of it, so that a tool printing without end fills neither the pipe nor the memory.
    const QByteArray data = m_process->readAll();
    m_output += data.left(m_maxOutputBytes - m_output.size());
}

void TToolQuestion::finish(bool ended)
{
    if (!m_process)
        return;
    if (ended)
        readOutput();
    // An answer from a tool that did not end in time is not trusted.
    const QByteArray output = ended ? std::exchange(m_output, {}) : QByteArray();
    m_output.clear();
    discard();
    emit answered(ended, output);
}

void TToolQuestion::discard()
{
    QProcess* process = std::exchange(m_process, nullptr);
    if (!process)
        return;
    m_timeLimit.stop();
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        // A killed child ends at once; reaping it keeps no zombie around.
        process->waitForFinished(1000);
    }
    // Not deleted here: this may run inside one of the process's own signals.
    process->deleteLater();
}
