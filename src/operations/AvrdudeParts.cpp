// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/AvrdudeParts.h"

#include "base/SafeFile.h"
#include "operations/ToolQuestion.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>

std::optional<QByteArray> ReadAvrdudeConfigFile(const QString& path)
{
    TFileRead read = ReadRegularFile(path, MaxConfigFileBytes);
    if (read.status != TFileReadStatus::Ok || !read.complete)
        return std::nullopt;
    return std::move(read.data);
}

QStringList DeveloperListingArguments()
{
    // Every part with what avrdude.conf sets for it, one value a line (avrdude 7.1 and later).
    return { QStringLiteral("-p"), QStringLiteral("*/St") };
}

QStringList PartListArguments() { return { QStringLiteral("-v"), QStringLiteral("-p"), QStringLiteral("?") }; }

std::optional<std::vector<TAvrdudePart>> AvrdudePartsOf(
    const QByteArray& listing, const QByteArray& partList, const TConfigFileReader& readFile)
{
    if (std::optional<std::vector<TAvrdudePart>> parts = PartsOfDeveloperTable(listing))
        return parts;
    const std::optional<QStringList> ids = PartIdsOfList(partList);
    if (!ids)
        return std::nullopt;
    // A part of the user's file replaces the system's of the same id, as avrdude reads them.
    std::vector<TAvrdudePart> parts;
    for (const QString& file : ConfigFilesOfVerboseOutput(partList)) {
        const std::optional<QByteArray> text = readFile ? readFile(file) : std::nullopt;
        if (!text)
            continue;
        for (TAvrdudePart& part : PartsOfConfigFile(*text)) {
            if (!ids->contains(part.id))
                continue;
            const auto same
                = std::find_if(parts.begin(), parts.end(), [&](const TAvrdudePart& p) { return p.id == part.id; });
            if (same != parts.end())
                *same = std::move(part);
            else
                parts.push_back(std::move(part));
        }
    }
    return parts;
}

TAvrdudePartProbe::TAvrdudePartProbe(QObject* parent)
    : QObject(parent)
    , m_question(new TToolQuestion(TimeLimitMs, MaxOutputBytes, this))
    , m_readFile(ReadAvrdudeConfigFile)
{
    connect(m_question, &TToolQuestion::answered, this, &TAvrdudePartProbe::answered);
}

TAvrdudePartProbe::~TAvrdudePartProbe() = default;

void TAvrdudePartProbe::start(const QString& toolPath)
{
    m_toolPath = toolPath;
    m_askingList = false;
    m_listing.clear();
    m_question->ask(toolPath, DeveloperListingArguments());
}

bool TAvrdudePartProbe::isProbing() const { return m_question->isAsking(); }

void TAvrdudePartProbe::answered(bool ended, const QByteArray& output)
{
    if (!ended) {
        m_parts.reset();
        emit probed();
        return;
    }
    if (!m_askingList) {
        if (std::optional<std::vector<TAvrdudePart>> parts = PartsOfDeveloperTable(output)) {
            m_parts = std::move(parts);
            emit probed();
            return;
        }
        m_askingList = true;
        m_question->ask(m_toolPath, PartListArguments());
        return;
    }
    m_parts = AvrdudePartsOf({}, output, m_readFile);
    emit probed();
}

namespace {

std::optional<QByteArray> RunAndWait(const QString& toolPath, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(toolPath, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(TAvrdudePartProbe::TimeLimitMs))
        return std::nullopt;
    QByteArray output;
    QDeadlineTimer deadline(TAvrdudePartProbe::TimeLimitMs);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        output += process.readAll();
        if (output.size() > TAvrdudePartProbe::MaxOutputBytes)
            break;
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    output += process.readAll();
    return output;
}

} // namespace

std::optional<std::vector<TAvrdudePart>> AskAvrdudeParts(const QString& toolPath)
{
    const std::optional<QByteArray> listing = RunAndWait(toolPath, DeveloperListingArguments());
    if (!listing)
        return std::nullopt;
    if (std::optional<std::vector<TAvrdudePart>> parts = PartsOfDeveloperTable(*listing))
        return parts;
    const std::optional<QByteArray> list = RunAndWait(toolPath, PartListArguments());
    return list ? AvrdudePartsOf({}, *list, ReadAvrdudeConfigFile) : std::nullopt;
}
