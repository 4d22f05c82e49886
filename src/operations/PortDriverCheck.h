// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TChildProcess;

/** What the port driver status script prints, somewhere in a line, when the driver is there. */
QString DriverOkMark();

/** Whether any of the lines contains the text, case-sensitive ("OK." is not "ok."). */
bool LinesContain(const QStringList& lines, const QString& text);

/** Whether the status script's output lines say the port driver is installed. */
bool DriverSaysOk(const QStringList& lines);

/**
 * The check at start that the parallel-port driver is there: runs the status script from the
 * program's bin/ folder (status_giveio.sh, status_giveio.bat on Windows) in its own child
 * process, keeps its lines, and runs the install script (install_giveio) when no line says
 * "ok.". The status lines stay for the hints after a failed avrdude run, also once the install
 * script has started. Once closed (the window began closing) nothing the child says is taken
 * any more and nothing else starts.
 *
 * An install script that cannot be started after the status script ended is reported by
 * failed(), since no caller is on the stack then.
 */
class TPortDriverCheck : public QObject {
    Q_OBJECT

public:
    /** Which of the two scripts the child process runs, or ran last. */
    enum TScript { scNone, scStatus, scInstall };
    Q_ENUM(TScript)

    /** appDir: the program's folder (ending in a separator) whose bin/ holds the scripts. */
    explicit TPortDriverCheck(QString appDir, QObject* parent = nullptr);
    ~TPortDriverCheck() override;

    /** The scripts' path in the bin/ folder of appDir, e.g. ScriptPath(dir, "status_giveio"). */
    static QString ScriptPath(const QString& appDir, const QString& baseName);

    /** The child process the scripts run in. */
    TChildProcess* process() const { return m_process; }

    /** Starts the status script, its lines captured from scratch. Throws QeltaError when it cannot start. */
    void check();
    /** Starts the install script; the lines captured so far are dropped. Throws like check(). */
    void install();
    /** From now on the child's lines and end are ignored and the captured lines are gone. */
    void close();
    bool isClosed() const { return m_closed; }

    TScript script() const { return m_script; }
    /** The lines of the status script running or last run; empty once the install script started. */
    const QStringList& output() const { return m_output; }
    bool outputContains(const QString& text) const { return LinesContain(m_output, text); }
    /** The status script's lines from its last complete run, for the failure hints. */
    const QStringList& statusLines() const { return m_status; }

    /** One line event of the child: a new line, or the line so far once more, longer. */
    void processRead(const QString& text, bool startsOnNewLine);
    /** The child ended: after the status script, starts the installer unless a line said "ok.". */
    void processTerminated(int exitCode);

signals:
    /**
     * The status script ended and its lines are statusLines() now: what the failure hints of
     * later runs read. Comes before the install script starts.
     */
    void statusEnded(const QStringList& lines);
    /** The install script could not start after the status script ended; the system's message. */
    void failed(const QString& message);

private:
    void start(TScript script, const QString& baseName);

    QString m_appDir;
    TChildProcess* m_process = nullptr;
    TScript m_script = scNone;
    QStringList m_output;
    QStringList m_status;
    bool m_closed = false;
};
