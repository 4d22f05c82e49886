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

std::optional<std::vector<TAvrdudePart>> AvrdudePartsOf(const QByteArray& partList, const TConfigFileReader& readFile)
{
    const std::optional<QStringList> ids = PartIdsOfList(partList);
    if (!ids)
        return std::nullopt;
    bool read = false;
    std::vector<TAvrdudePart> parts;
    for (const QString& file : ConfigFilesOfVerboseOutput(partList)) {
        const std::optional<QByteArray> text = readFile ? readFile(file) : std::nullopt;
        if (!text)
            continue;
        read = true;
        for (TAvrdudePart& part : PartsOfConfigFile(*text)) {
            if (!ids->contains(part.id))
                continue;
            const auto same = std::find_if(parts.begin(), parts.end(), [&](const TAvrdudePart& p) { return p.id == part.id; });
            if (same != parts.end())
                *same = std::move(part);
            else
                parts.push_back(std::move(part));
        }
    }
    // A file this program cannot make sense of is as good as none: avrdude's own listing is asked then.
    if (!read || parts.empty())
        return std::nullopt;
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
    m_askingListing = false;
    m_question->ask(toolPath, PartListArguments());
}

bool TAvrdudePartProbe::isProbing() const { return m_question->isAsking(); }

void TAvrdudePartProbe::answered(bool ended, const QByteArray& output)
{
    if (!ended) {
        m_parts.reset();
        emit probed();
        return;
    }
    if (m_askingListing) {
        m_parts = PartsOfDeveloperTable(output);
        emit probed();
        return;
    }
    m_parts = AvrdudePartsOf(output, m_readFile);
    if (m_parts || !PartIdsOfList(output)) {
        // Parts found, or no avrdude that lists any: nothing more to ask.
        emit probed();
        return;
    }
    m_askingListing = true;
    m_question->ask(m_toolPath, DeveloperListingArguments());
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
    const std::optional<QByteArray> list = RunAndWait(toolPath, PartListArguments());
    if (!list)
        return std::nullopt;
    if (std::optional<std::vector<TAvrdudePart>> parts = AvrdudePartsOf(*list, ReadAvrdudeConfigFile))
        return parts;
    if (!PartIdsOfList(*list))
        return std::nullopt;
    const std::optional<QByteArray> listing = RunAndWait(toolPath, DeveloperListingArguments());
    return listing ? PartsOfDeveloperTable(*listing) : std::nullopt;
}
