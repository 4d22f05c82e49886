// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SetupSettings.h"

#include "operations/SetupModel.h"
#include "settings/Settings.h"

#include <utility>

namespace {

// The option and exit-mode settings config.ini remembers.
const std::pair<TRunOption, bool TOptionSettings::*> kOptionSettings[] = {
    { TRunOption::Verify, &TOptionSettings::verify },
    { TRunOption::Erase, &TOptionSettings::erase },
    { TRunOption::Flash, &TOptionSettings::flash },
    { TRunOption::Eeprom, &TOptionSettings::eeprom },
    { TRunOption::Fuse, &TOptionSettings::fuse },
    { TRunOption::Lock, &TOptionSettings::lock },
    { TRunOption::Progress, &TOptionSettings::progress },
    { TRunOption::DeviceInfo, &TOptionSettings::delay },
    { TRunOption::ExitReset, &TOptionSettings::reset },
    { TRunOption::ExitNoReset, &TOptionSettings::noReset },
    { TRunOption::ExitVcc, &TOptionSettings::vcc },
    { TRunOption::ExitNoVcc, &TOptionSettings::noVcc },
};

} // namespace

void ApplySettings(const TSettings& settings, TSetupModel& model)
{
    model.setPart(settings.part);
    model.setAdapter(settings.adapter);
    for (const auto& [option, setting] : kOptionSettings)
        model.setOption(option, settings.options.*setting);
    model.setBitClockUs(settings.bitClock);
    model.setSerialPort(settings.serialPort);
    model.setBaud(settings.baud);
}

void StoreSettings(const TSetupModel& model, TSettings& settings)
{
    settings.part = model.part();
    settings.adapter = model.adapter();
    for (const auto& [option, setting] : kOptionSettings)
        settings.options.*setting = model.option(option);
    settings.bitClock = model.bitClockUs();
    settings.serialPort = model.serialPort();
    settings.baud = model.baud();
}
