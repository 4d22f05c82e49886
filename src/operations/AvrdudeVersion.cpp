// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/AvrdudeVersion.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Files written in bin/ (read-back files, a new avrdude being copied in) come
// as bursts of change notices; the tool is looked at once they have settled.
constexpr int settleMs = 200;

} // namespace

bool TAvrdudeVersionProbe::TStamp::operator==(const TStamp& other) const
{
    return exists == other.exists && size == other.size && modified == other.modified
        && metadataChanged == other.metadataChanged;
}

TAvrdudeVersionProbe::TAvrdudeVersionProbe(QString toolPath, QObject* parent)
    : QObject(parent)
    , m_toolPath(std::move(toolPath))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &TAvrdudeVersionProbe::toolMayHaveChanged);
    m_timeLimit.setSingleShot(true);
    m_timeLimit.setInterval(TimeLimitMs);
    connect(&m_timeLimit, &QTimer::timeout, this, [this] { finishProbe(false); });
    m_pendingStart.setSingleShot(true);
    connect(&m_pendingStart, &QTimer::timeout, this, &TAvrdudeVersionProbe::start);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
}

TAvrdudeVersionProbe::~TAvrdudeVersionProbe() { discardProcess(); }

void TAvrdudeVersionProbe::start()
{
    m_pendingStart.stop();
    toolMayHaveChanged();
}

void TAvrdudeVersionProbe::startLater(int delayMs) { m_pendingStart.start(delayMs); }

std::optional<QVersionNumber> TAvrdudeVersionProbe::version()
{
    const TStamp now = currentStamp();
    if (!isProbing() && m_probed && *m_probed == now)
        return m_version;
    // The file is not the one last asked: ask it, unless that is under way.
    if (!isProbing() || m_probing != now)
        probe();
    return std::nullopt;
}

TAvrdudeVersionProbe::TStamp TAvrdudeVersionProbe::currentStamp() const
{
    // QFileInfo follows a symbolic link, so bin/avrdude pointing at the
    // system's avrdude is stamped by the file it runs.
    const QFileInfo info(m_toolPath);
    if (!info.exists())
        return {};
    return { true, info.size(), info.lastModified(), info.metadataChangeTime() };
}

void TAvrdudeVersionProbe::watch()
{
    // A file replaced by another (a rename over it) drops out of the watch;
    // the folder's notices bring it back.
    const QString folder = QFileInfo(m_toolPath).absolutePath();
    if (!m_watcher.directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    if (!m_watcher.files().contains(m_toolPath) && QFileInfo::exists(m_toolPath))
        m_watcher.addPath(m_toolPath);
}

void TAvrdudeVersionProbe::toolMayHaveChanged()
{
    watch();
    const TStamp now = currentStamp();
    const bool known = isProbing() ? m_probing == now : (m_probed && *m_probed == now);
    if (!known)
        probe();
}

void TAvrdudeVersionProbe::probe()
{
    discardProcess();
    m_usage.clear();
    m_probing = currentStamp();
    if (!m_probing.exists) {
        m_probed = m_probing;
        m_version.reset();
        // Reported from the event loop, as every other end of a probe.
        QMetaObject::invokeMethod(this, &TAvrdudeVersionProbe::probed, Qt::QueuedConnection);
        return;
    }

    auto* process = new QProcess(this);
    m_process = process;
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyReadStandardOutput, this, &TAvrdudeVersionProbe::readUsage);
    connect(process, &QProcess::finished, this, [this] { finishProbe(true); });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finishProbe(false);
    });
    m_timeLimit.start();
    process->start(m_toolPath, { QStringLiteral("-?") });
    if (m_process == process)
        process->closeWriteChannel();
}

void TAvrdudeVersionProbe::readUsage()
{
    if (!m_process)
        return;
    // Read all of it so a tool that prints without end cannot fill the pipe
    // or the memory; keep only the start.
    const QByteArray data = m_process->readAll();
    m_usage += data.left(MaxUsageBytes - m_usage.size());
}

void TAvrdudeVersionProbe::finishProbe(bool answered)
{
    if (!m_process)
        return;
    if (answered)
        readUsage();
    m_timeLimit.stop();
    // An answer from a tool that did not end in time is not trusted.
    m_version = answered ? AvrdudeVersionFromUsage(m_usage) : std::nullopt;
    m_probed = m_probing;
    m_usage.clear();
    discardProcess();
    emit probed();
}

void TAvrdudeVersionProbe::discardProcess()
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

std::optional<QVersionNumber> AvrdudeVersionFromUsage(const QByteArray& usage)
{
    static const QRegularExpression pattern(QStringLiteral("avrdude version (\\d+(?:\\.\\d+)*)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(usage));
    if (!match.hasMatch())
        return std::nullopt;
    const QVersionNumber version = QVersionNumber::fromString(match.captured(1));
    if (version.isNull())
        return std::nullopt;
    return version;
}

bool NeedsSafemodeOff(const std::optional<QVersionNumber>& version)
{
    // By the major number: QVersionNumber ranks a bare "7" below "7.0".
    return !version || version->majorVersion() < 7;
}
