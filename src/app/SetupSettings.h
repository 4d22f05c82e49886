// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct TSettings;
class TSetupModel;

/**
 * Between what config.ini remembers and what the user has set up: the chip and adapter by
 * their avrdude names, the option and exit-mode boxes, the programming clock. The port (a list
 * place), the file names (kept as typed, in the bytes they were read in) and the fuse settings
 * file are the window's, which shows them.
 */
void ApplySettings(const TSettings& settings, TSetupModel& model);

/** The same back: what the model holds into the settings written at close. */
void StoreSettings(const TSetupModel& model, TSettings& settings);
