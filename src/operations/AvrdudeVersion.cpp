#include "operations/AvrdudeVersion.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>

namespace {

constexpr int probeTimeoutMs = 3000;
constexpr qsizetype maxUsageBytes = 64 * 1024;

/** What identifies one avrdude file: a change in any of these means another build may be there. */
struct TToolStamp {
    qint64 size = -1;
    QDateTime modified;
    QDateTime metadataChanged;

    bool operator==(const TToolStamp& other) const
    {
        return size == other.size && modified == other.modified && metadataChanged == other.metadataChanged;
    }
};

struct TCachedVersion {
    TToolStamp stamp;
    std::optional<QVersionNumber> version;
};

TToolStamp StampOf(const QString& toolPath)
{
    // QFileInfo follows a symbolic link, so bin/avrdude pointing at the
    // system's avrdude is stamped by the file it runs.
    const QFileInfo info(toolPath);
    return { info.size(), info.lastModified(), info.metadataChangeTime() };
}

std::optional<QVersionNumber> RunProbe(const QString& toolPath)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(toolPath, { QStringLiteral("-?") });
    process.closeWriteChannel();

    const QDeadlineTimer deadline(probeTimeoutMs);
    if (!process.waitForStarted(int(deadline.remainingTime())))
        return std::nullopt;

    // Read while it runs so a tool that prints without end cannot fill memory.
    QByteArray usage;
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        if (!process.waitForReadyRead(int(deadline.remainingTime()))) {
            // Ended, timed out, or closed its output while still running.
            if (process.state() != QProcess::NotRunning)
                process.waitForFinished(int(deadline.remainingTime()));
            break;
        }
        usage += process.readAll().left(maxUsageBytes - usage.size());
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    usage += process.readAll().left(maxUsageBytes - usage.size());
    return AvrdudeVersionFromUsage(usage);
}

} // namespace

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

std::optional<QVersionNumber> AvrdudeVersion(const QString& toolPath)
{
    static QMutex mutex;
    static QHash<QString, TCachedVersion> cache;

    if (!QFileInfo::exists(toolPath))
        return std::nullopt;

    const TToolStamp stamp = StampOf(toolPath);
    {
        QMutexLocker locker(&mutex);
        const auto found = cache.constFind(toolPath);
        if (found != cache.constEnd() && found->stamp == stamp)
            return found->version;
    }

    const std::optional<QVersionNumber> version = RunProbe(toolPath);
    QMutexLocker locker(&mutex);
    cache.insert(toolPath, { stamp, version });
    return version;
}

bool NeedsSafemodeOff(const std::optional<QVersionNumber>& version)
{
    // By the major number: QVersionNumber ranks a bare "7" below "7.0".
    return !version || version->majorVersion() < 7;
}
