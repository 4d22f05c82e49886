// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/AvrdudeProgrammers.h"

#include "operations/ToolQuestion.h"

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
    , m_question(new TToolQuestion(TimeLimitMs, MaxOutputBytes, this))
{
    connect(m_question, &TToolQuestion::answered, this, [this](bool ended, const QByteArray& output) {
        // avrdude ends "-c ?" with exit code 1 (it did no work); the list is what counts.
        m_programmers = ended ? ProgrammerIdsFromList(output) : std::nullopt;
        emit probed();
    });
}

TAvrdudeProgrammerProbe::~TAvrdudeProgrammerProbe() = default;

void TAvrdudeProgrammerProbe::start(const QString& toolPath)
{
    m_programmers.reset();
    m_question->ask(toolPath, { QStringLiteral("-c"), QStringLiteral("?") });
}

bool TAvrdudeProgrammerProbe::isProbing() const { return m_question->isAsking(); }
