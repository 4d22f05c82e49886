// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProgrammingClock.h"

namespace ProgrammingClock {

namespace {

constexpr double kAdapterDefaultHz = 375000.0;

} // namespace

const QList<int>& Choices()
{
    static const QList<int> choices { 0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024 };
    return choices;
}

bool IsChoice(int periodUs) { return Choices().contains(periodUs); }

double ClockHz(int periodUs) { return periodUs > 0 ? 1e6 / periodUs : kAdapterDefaultHz; }

QString ClockText(int periodUs) { return HzText(ClockHz(periodUs)); }

QString ShortClockText(int periodUs)
{
    const double hz = ClockHz(periodUs);
    if (hz >= 1e6)
        return QString::number(hz / 1e6, 'g', 3) + QStringLiteral("MHz");
    if (hz >= 1e3)
        return QString::number(hz / 1e3, 'g', 3) + QStringLiteral("kHz");
    return QString::number(hz, 'f', 0) + QStringLiteral("Hz");
}

QString HzText(double hz)
{
    if (hz >= 1e6)
        return QString::number(hz / 1e6, 'g', 4) + QStringLiteral(" MHz");
    if (hz >= 1e3)
        return QString::number(hz / 1e3, 'g', 4) + QStringLiteral(" kHz");
    return QString::number(hz, 'f', 0) + QStringLiteral(" Hz");
}

bool Reaches(int periodUs, double cpuHz) { return ClockHz(periodUs) < cpuHz / 4; }

std::optional<int> FastestReaching(double cpuHz)
{
    for (int period : Choices()) {
        if (period > 0 && Reaches(period, cpuHz))
            return period;
    }
    return std::nullopt;
}

std::optional<int> NextSlower(int periodUs)
{
    // From the adapter's own clock (375 kHz) a factor of three reaches 125 kHz.
    const int target = periodUs > 0 ? periodUs * 4 : 8;
    for (int period : Choices()) {
        if (period >= target)
            return period;
    }
    if (Choices().last() > periodUs)
        return Choices().last();
    return std::nullopt;
}

} // namespace ProgrammingClock
