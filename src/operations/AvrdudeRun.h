// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/AvrdudeFiles.h"
#include "operations/ChildProcess.h"
#include "operations/CommandLine.h"
#include "operations/FailureExplainer.h"
#include "operations/FuseReadback.h"

#include <QObject>
#include <QStringList>

/**
 * One avrdude run from start to end, without a window: the command line it was started with,
 * the child process, its own record of the lines avrdude printed, how it ended, the fuse bytes
 * it read back and the hints for a failure. The main window shows what it reports; a production
 * lane runs one after the other.
 *
 * The record of lines is the run's own, so the hints never depend on what a console still
 * shows: when avrdude prints more than MaxKeptLines lines, the first half of that many is kept
 * (where the cause of a failure usually is) and the oldest of the rest give way to new ones.
 */
class TAvrdudeRun : public QObject {
    Q_OBJECT

public:
    static constexpr int MaxKeptLines = 20000;

    explicit TAvrdudeRun(QObject* parent = nullptr);
    ~TAvrdudeRun() override;

    /** The child process; its tag and state belong to whoever shows the run. */
    TChildProcess* process() const { return m_process; }

    /**
     * What the hints need to know about a run of this kind with these options: the adapter,
     * port, device and the folders of its files. settingsPath is the config.ini in use.
     */
    static TFinishedRun Context(const TCommandOptions& options, TOperationKind kind, const QString& settingsPath);

    /**
     * Starts avrdude for the command line. A file name avrdude could not open as it is
     * (Windows) is passed under another name, with private copies in context.dataDir. Throws
     * QeltaError when a run is still going (that run goes on untouched) or when the child
     * cannot be started (nothing is left behind then).
     */
    void start(const TCommandLine& line, const TFinishedRun& context);

    /** Kills avrdude; the run then ends as stopped. Throws when idle. */
    void stop();

    bool isRunning() const { return m_process->isRunning(); }

    const TCommandLine& commandLine() const { return m_line; }
    const TFinishedRun& context() const { return m_context; }

    /** The lines avrdude printed in this run so far (a progress line as it looks now). */
    const QStringList& lines() const { return m_lines; }
    /** How many lines gave way to later ones (see the class comment). */
    int droppedLines() const { return m_dropped; }

    /** How the run ended: valid from finished() until the next start(). */
    TChildProcess::TExit exit() const { return m_process->lastExit(); }
    /** Ended with exit code 0, by itself. */
    bool endedWell() const;

    /** Why files avrdude wrote under a private name could not be put in place (Windows). */
    const QStringList& fileFailures() const { return m_fileFailures; }

    /** The hint lines for the run that ended; none for a stopped run or one that ended well. */
    QList<TFailureExplainer::TLine> hints(const QStringList& driverStatus = {}) const;

    /**
     * Takes the fuse and lock bytes the run read back out of its folder (see CollectFuseReadback),
     * with those of the named fuse bytes' memories.
     */
    TFuseReadback takeFuseReadback(const QStringList& namedMemories = {}) const;

signals:
    /** A line of avrdude's output: a new one, or the last one replaced (a progress bar). */
    void read(const QString& text, bool startsOnNewLine);
    /** The run ended; the record, the exit and the hints describe it from now on. */
    void finished(int exitCode);

private:
    void onRead(const QString& text, bool startsOnNewLine);
    void onTerminated(int exitCode);

    TChildProcess* m_process;
    TAvrdudeFiles m_files;
    TCommandLine m_line;
    TFinishedRun m_context;
    QStringList m_lines;
    int m_dropped = 0;
    QStringList m_fileFailures;
};
