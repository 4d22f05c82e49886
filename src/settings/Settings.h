#pragma once

#include <QString>
#include <QStringList>

class TIniFile;

/**
 * What the program remembers between runs: three list indexes, two image file names and the
 * programming clock.
 */
struct TSettings {
    int programmer = 0;
    int port = 0;
    int mcu = 0;
    QString flash;
    QString eeprom;
    int bitClock = 0; // "-B" period in microseconds, 0 for the adapter's own clock
};

/**
 * Reads the "System" section. Missing keys, and indexes that are not numbers,
 * give the defaults (0 and empty names); indexes are returned as stored, even
 * when they lie outside a list. A "bitclock" that is not one of the programming
 * clocks offered reads as 0.
 */
TSettings ReadSettings(const TIniFile& ini);

/**
 * Writes the five keys, and "bitclock" once it is not 0 or is in the file already (lower-case
 * names), into the "System" section, keeping everything else in the file;
 * the "language" key is the user's alone and is never written.
 */
void WriteSettings(TIniFile& ini, const TSettings& settings);

/** The settings file of the program in appDir (a folder path ending in a separator). */
QString SettingsFilePath(const QString& appDir);

/**
 * The "language" key of the "System" section, empty when missing: the language the window speaks when the
 * user has chosen one by hand (Language.h).
 */
QString ReadLanguageSetting(const TIniFile& ini);

/** The port list for a programmer index: the three parallel ports for 0 ("PonyProg"), "USB" for any other. */
QStringList PortItems(int programmerIndex);
