// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/AvrdudeProgrammers.h"

#include "base/AvrdudePartTable.h"
#include "operations/ToolQuestion.h"

std::optional<QStringList> ProgrammerIdsFromList(const QByteArray& output)
{
    return IdsOfAvrdudeList(output, QLatin1String("Valid programmers are:"));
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
