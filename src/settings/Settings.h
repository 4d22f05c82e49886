// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class TIniFile;

/** The option boxes (GroupBox9) and exit-mode boxes (GroupBox5); the defaults are their start values. */
struct TOptionSettings {
    bool verify = true; // ckbVerify, key "verify"
    bool erase = true; // ckbErase, "erase"
    bool flash = true; // ckbFlash, "writeflash"
    bool eeprom = true; // ckbEerpom, "writeeeprom"
    bool fuse = true; // ckbFuse, "writefuses"
    bool lock = true; // ckbLock, "writelock"
    bool progress = true; // ckbProgress, "progress"
    bool delay = false; // ckbDelay, "deviceinfo"
    bool reset = false; // ckbReset, "exitreset"
    bool noReset = false; // ckbNoReset, "exitnoreset"
    bool vcc = false; // ckbVCC, "exitvcc"
    bool noVcc = false; // ckbNoVCC, "exitnovcc"
};

/**
 * What the program remembers between runs: three list indexes, two image file names, the programming
 * clock, and beside them the option boxes and the fuse settings file the fuse editor shows.
 */
struct TSettings {
    int programmer = 0;
    int port = 0;
    int mcu = 0;
    QString flash;
    QString eeprom;
    TOptionSettings options;
    QString fuseFile; // key "fusefile": the file whose name the fuse editor's caption shows; empty for none
    /**
     * Key "avrdude", the user's alone (read, never written): the avrdude to run instead of the
     * one beside the program; empty when the key is missing. See AvrdudeProgram.
     */
    QString avrdude;
    int bitClock = 0; // "-B" period in microseconds, 0 for the adapter's own clock
};

/**
 * Reads the "System" section. Missing keys, and indexes that are not numbers,
 * give the defaults (0 and empty names, the boxes' start values); indexes are
 * returned as stored, even when they lie outside a list. A box is checked for
 * any integer but 0. A "bitclock" that is not one of the programming clocks
 * offered reads as 0.
 */
TSettings ReadSettings(const TIniFile& ini);

/**
 * Writes into the "System" section, keeping everything else in the file: the five original
 * keys always (lower-case names); the option boxes (1 or 0), "fusefile" and "bitclock" only when
 * they differ from their defaults or are in the file already, so that a file of the five original
 * keys stays exactly that until a choice is changed. The "language" and "avrdude" keys are the
 * user's alone and are never written.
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
