// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QProcess;

/**
 * One question to a command-line tool in the background: runs it with the arguments given and
 * collects what it prints (standard output and error together), up to a limit, for a limited time.
 * The avrdude probes ("-?" for the version, "-c ?" for the programmers) are such questions. Nothing
 * here ever waits on the tool.
 */
class TToolQuestion : public QObject {
    Q_OBJECT

public:
    /** A tool that has not ended after timeLimitMs is killed; output beyond maxOutputBytes is read and dropped. */
    TToolQuestion(int timeLimitMs, qsizetype maxOutputBytes, QObject* parent = nullptr);
    ~TToolQuestion() override;

    /** Starts the tool, dropping a question still under way (its answer never comes); returns at once. */
    void ask(const QString& program, const QStringList& arguments);

    /** Drops the question under way, killing the tool; no answer comes for it. */
    void discard();

    /** true from ask() until its answer or discard(). */
    bool isAsking() const { return m_process != nullptr; }

signals:
    /**
     * Once per question not dropped: ended is true when the tool ended within the time limit
     * (whatever its exit code), false when it could not be started or was killed for taking too
     * long; output is what it printed, up to the limit (empty unless ended).
     */
    void answered(bool ended, const QByteArray& output);

private:
    void readOutput();
    void finish(bool ended);

    const qsizetype m_maxOutputBytes;
    QTimer m_timeLimit;
    QProcess* m_process = nullptr;
    QByteArray m_output;
};
