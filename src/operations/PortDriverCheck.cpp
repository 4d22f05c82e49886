// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/PortDriverCheck.h"

#include "base/Error.h"
#include "operations/ChildProcess.h"
#include "operations/CommandLine.h"

#include <utility>

QString DriverOkMark() { return QStringLiteral("ok."); }

bool LinesContain(const QStringList& lines, const QString& text)
{
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->contains(text))
            return true;
    }
    return false;
}

bool DriverSaysOk(const QStringList& lines) { return LinesContain(lines, DriverOkMark()); }

TPortDriverCheck::TPortDriverCheck(QString appDir, QObject* parent)
    : QObject(parent)
    , m_appDir(std::move(appDir))
    , m_process(new TChildProcess(this))
{
    connect(m_process, &TChildProcess::read, this, &TPortDriverCheck::processRead);
    // Nobody waits on this end: an installer that cannot start is handed on as a message.
    connect(m_process, &TChildProcess::terminated, this, [this](int exitCode) {
        try {
            processTerminated(exitCode);
        } catch (const QeltaError& error) {
            emit failed(error.message());
        } catch (const std::exception& error) {
            emit failed(QString::fromLocal8Bit(error.what()));
        }
    });
}

TPortDriverCheck::~TPortDriverCheck() = default;

QString TPortDriverCheck::ScriptPath(const QString& appDir, const QString& baseName)
{
#ifdef Q_OS_WIN
    return BinFilePath(appDir, baseName + QStringLiteral(".bat"));
#else
    return BinFilePath(appDir, baseName + QStringLiteral(".sh"));
#endif
}

void TPortDriverCheck::start(TScript script, const QString& baseName)
{
    if (m_closed)
        return;
    m_output.clear();
    m_script = script;
    m_process->setCommand(ScriptPath(m_appDir, baseName), {});
    m_process->start();
}

void TPortDriverCheck::check() { start(scStatus, QStringLiteral("status_giveio")); }

void TPortDriverCheck::install() { start(scInstall, QStringLiteral("install_giveio")); }

void TPortDriverCheck::close()
{
    m_closed = true;
    m_output.clear();
}

void TPortDriverCheck::processRead(const QString& text, bool startsOnNewLine)
{
    // The installer's output is not kept; once closing, nothing is.
    if (m_closed || m_script != scStatus)
        return;
    if (startsOnNewLine || m_output.isEmpty())
        m_output.append(text);
    else
        m_output.last() = text;
}

void TPortDriverCheck::processTerminated(int /*exitCode*/)
{
    if (m_closed || m_script != scStatus)
        return;
    m_status = m_output;
    emit statusEnded(m_status);
    if (!DriverSaysOk(m_output))
        install();
}
