#include "settings/Settings.h"

#include "settings/IniFile.h"

#include "base/ProgrammingClock.h"

namespace {

const QString Section = QStringLiteral("System");
const QString KeyProgrammer = QStringLiteral("programmer");
const QString KeyPort = QStringLiteral("port");
const QString KeyMcu = QStringLiteral("mcu");
const QString KeyFlash = QStringLiteral("flash");
const QString KeyEeprom = QStringLiteral("eeprom");
const QString KeyLanguage = QStringLiteral("language");
const QString KeyBitClock = QStringLiteral("bitclock");

} // namespace

TSettings ReadSettings(const TIniFile& ini)
{
    TSettings settings;
    settings.programmer = ini.readInteger(Section, KeyProgrammer, 0);
    settings.port = ini.readInteger(Section, KeyPort, 0);
    settings.mcu = ini.readInteger(Section, KeyMcu, 0);
    settings.flash = ini.readString(Section, KeyFlash, QString());
    settings.eeprom = ini.readString(Section, KeyEeprom, QString());
    const int bitClock = ini.readInteger(Section, KeyBitClock, 0);
    settings.bitClock = ProgrammingClock::IsChoice(bitClock) ? bitClock : 0;
    return settings;
}

void WriteSettings(TIniFile& ini, const TSettings& settings)
{
    ini.writeInteger(Section, KeyProgrammer, settings.programmer);
    ini.writeInteger(Section, KeyPort, settings.port);
    ini.writeInteger(Section, KeyMcu, settings.mcu);
    ini.writeString(Section, KeyFlash, settings.flash);
    ini.writeString(Section, KeyEeprom, settings.eeprom);
    // Written once the user has chosen a programming clock, so that a file never touched keeps its five keys.
    if (settings.bitClock != 0 || !ini.readString(Section, KeyBitClock, QString()).isEmpty())
        ini.writeInteger(Section, KeyBitClock, settings.bitClock);
}

QString SettingsFilePath(const QString& appDir) { return appDir + QStringLiteral("config.ini"); }

QString ReadLanguageSetting(const TIniFile& ini) { return ini.readString(Section, KeyLanguage, QString()); }

QStringList PortItems(int programmerIndex)
{
    if (programmerIndex == 0)
        return { QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3") };
    return { QStringLiteral("USB") };
}
