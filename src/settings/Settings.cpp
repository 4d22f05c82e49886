// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Settings.h"

#include "settings/IniFile.h"

namespace {

const QString Section = QStringLiteral("System");
const QString KeyProgrammer = QStringLiteral("programmer");
const QString KeyPort = QStringLiteral("port");
const QString KeyMcu = QStringLiteral("mcu");
const QString KeyFlash = QStringLiteral("flash");
const QString KeyEeprom = QStringLiteral("eeprom");
const QString KeyLanguage = QStringLiteral("language");

} // namespace

TSettings ReadSettings(const TIniFile& ini)
{
    TSettings settings;
    settings.programmer = ini.readInteger(Section, KeyProgrammer, 0);
    settings.port = ini.readInteger(Section, KeyPort, 0);
    settings.mcu = ini.readInteger(Section, KeyMcu, 0);
    settings.flash = ini.readString(Section, KeyFlash, QString());
    settings.eeprom = ini.readString(Section, KeyEeprom, QString());
    return settings;
}

void WriteSettings(TIniFile& ini, const TSettings& settings)
{
    ini.writeInteger(Section, KeyProgrammer, settings.programmer);
    ini.writeInteger(Section, KeyPort, settings.port);
    ini.writeInteger(Section, KeyMcu, settings.mcu);
    ini.writeString(Section, KeyFlash, settings.flash);
    ini.writeString(Section, KeyEeprom, settings.eeprom);
}

QString SettingsFilePath(const QString& appDir) { return appDir + QStringLiteral("config.ini"); }

QString ReadLanguageSetting(const TIniFile& ini) { return ini.readString(Section, KeyLanguage, QString()); }

QStringList PortItems(int programmerIndex)
{
    if (programmerIndex == 0)
        return { QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3") };
    return { QStringLiteral("USB") };
}
