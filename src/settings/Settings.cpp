// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Settings.h"

#include "settings/IniFile.h"

#include "base/Adapters.h"
#include "base/Devices.h"
#include "base/ProgrammingClock.h"

#include <algorithm>

namespace {

const QString Section = QStringLiteral("System");
const QString KeyProgrammer = QStringLiteral("programmer");
const QString KeyPort = QStringLiteral("port");
const QString KeyMcu = QStringLiteral("mcu");
const QString KeyPart = QStringLiteral("part");
const QString KeyAdapter = QStringLiteral("adapter");
const QString KeyFlash = QStringLiteral("flash");
const QString KeyEeprom = QStringLiteral("eeprom");
const QString KeyLanguage = QStringLiteral("language");
const QString KeyFuseFile = QStringLiteral("fusefile");
const QString KeyAvrdude = QStringLiteral("avrdude");

// The boxes' keys, in the order they are added to a file.
const struct {
    const char* key;
    bool TOptionSettings::*box;
} OptionKeys[] = {
    { "verify", &TOptionSettings::verify },
    { "erase", &TOptionSettings::erase },
    { "writeflash", &TOptionSettings::flash },
    { "writeeeprom", &TOptionSettings::eeprom },
    { "writefuses", &TOptionSettings::fuse },
    { "writelock", &TOptionSettings::lock },
    { "progress", &TOptionSettings::progress },
    { "deviceinfo", &TOptionSettings::delay },
    { "exitreset", &TOptionSettings::reset },
    { "exitnoreset", &TOptionSettings::noReset },
    { "exitvcc", &TOptionSettings::vcc },
    { "exitnovcc", &TOptionSettings::noVcc },
};
const QString KeyBitClock = QStringLiteral("bitclock");
const QString KeySerialPort = QStringLiteral("serialport");
const QString KeyBaud = QStringLiteral("baud");

} // namespace

TSettings ReadSettings(const TIniFile& ini)
{
    TSettings settings;
    settings.programmer = ini.readInteger(Section, KeyProgrammer, 0);
    settings.port = ini.readInteger(Section, KeyPort, 0);
    settings.mcu = ini.readInteger(Section, KeyMcu, 0);
    const QString part = ini.readString(Section, KeyPart, QString()).trimmed();
    if (FindDevice(part))
        settings.part = part;
    else if (settings.mcu >= 0 && settings.mcu < DeviceCount)
        settings.part = QLatin1String(Devices()[settings.mcu].code);
    const QString adapter = ini.readString(Section, KeyAdapter, QString()).trimmed();
    if (FindAdapter(adapter) || IsProgrammerIdText(adapter))
        settings.adapter = adapter;
    else if (settings.programmer >= 0 && settings.programmer < int(Adapters().size()))
        settings.adapter = AdapterIdAt(settings.programmer);
    settings.flash = ini.readString(Section, KeyFlash, QString());
    settings.eeprom = ini.readString(Section, KeyEeprom, QString());
    const TOptionSettings defaults;
    for (const auto& option : OptionKeys) {
        const bool def = defaults.*option.box;
        settings.options.*option.box = ini.readInteger(Section, QLatin1String(option.key), def ? 1 : 0) != 0;
    }
    settings.fuseFile = ini.readString(Section, KeyFuseFile, QString());
    settings.avrdude = ini.readString(Section, KeyAvrdude, QString());
    const int bitClock = ini.readInteger(Section, KeyBitClock, 0);
    settings.bitClock = ProgrammingClock::IsChoice(bitClock) ? bitClock : 0;
    settings.serialPort = ini.readString(Section, KeySerialPort, QString()).trimmed();
    settings.baud = std::max(0, ini.readInteger(Section, KeyBaud, 0));
    return settings;
}

void WriteSettings(TIniFile& ini, const TSettings& settings)
{
    ini.writeInteger(Section, KeyProgrammer, settings.adapter.isEmpty() ? -1 : AdapterIndex(settings.adapter));
    ini.writeInteger(Section, KeyPort, settings.port);
    ini.writeInteger(Section, KeyMcu, settings.part.isEmpty() ? -1 : DeviceIndexForCode(settings.part));
    ini.writeString(Section, KeyFlash, settings.flash);
    ini.writeString(Section, KeyEeprom, settings.eeprom);
    const TOptionSettings defaults;
    for (const auto& option : OptionKeys) {
        const QString key = QLatin1String(option.key);
        const bool checked = settings.options.*option.box;
        if (checked != defaults.*option.box || ini.hasKey(Section, key))
            ini.writeInteger(Section, key, checked ? 1 : 0);
    }
    ini.writeString(Section, KeyPart, settings.part);
    ini.writeString(Section, KeyAdapter, settings.adapter);
    if (!settings.fuseFile.isEmpty() || ini.hasKey(Section, KeyFuseFile))
        ini.writeString(Section, KeyFuseFile, settings.fuseFile);
    // Written once the user has chosen a programming clock, so that a file never touched keeps its five keys.
    if (settings.bitClock != 0 || !ini.readString(Section, KeyBitClock, QString()).isEmpty())
        ini.writeInteger(Section, KeyBitClock, settings.bitClock);
    if (!settings.serialPort.isEmpty() || ini.hasKey(Section, KeySerialPort))
        ini.writeString(Section, KeySerialPort, settings.serialPort);
    if (settings.baud != 0 || ini.hasKey(Section, KeyBaud))
        ini.writeInteger(Section, KeyBaud, settings.baud);
}

QString SettingsFilePath(const QString& appDir) { return appDir + QStringLiteral("config.ini"); }

QString ReadLanguageSetting(const TIniFile& ini) { return ini.readString(Section, KeyLanguage, QString()); }
