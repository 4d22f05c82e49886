// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <optional>

/**
 * The serial programming clock avrdude is asked for with "-B": the bit clock period in
 * microseconds (avrdude 6.3, 7.x and 8.x all take that number). 0 passes no "-B" and leaves the
 * clock to the adapter. A chip answers in serial programming only while the programming clock
 * stays below a quarter of its CPU clock.
 */
namespace ProgrammingClock {

/** The periods the window offers, fastest first; 0 (the adapter's own clock) comes first. */
const QList<int>& Choices();

/** Whether a period is one of the choices. */
bool IsChoice(int periodUs);

/**
 * The programming clock in Hz a period gives. The adapter's own clock counts as 375 kHz, USBasp's
 * default; a parallel-port cable is no slower.
 */
double ClockHz(int periodUs);

/** "8 MHz", "125 kHz", "977 Hz": a frequency for the window. */
QString HzText(double hz);

/** "1.95kHz": the clock a period gives, three digits and no blank, for the narrow list. */
QString ShortClockText(int periodUs);

/** The clock a period gives, as HzText writes it. */
QString ClockText(int periodUs);

/** Whether a chip running at cpuHz answers at this programming clock (below a quarter of it). */
bool Reaches(int periodUs, double cpuHz);

/** The fastest choice that still reaches a chip at cpuHz; nullopt when none is slow enough. */
std::optional<int> FastestReaching(double cpuHz);

/** The next choice to try when a chip does not answer: about four times slower; nullopt at the end. */
std::optional<int> NextSlower(int periodUs);

} // namespace ProgrammingClock
