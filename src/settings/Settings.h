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
    // The chip and the adapter by the names avrdude gives them ("m328p", "usbasp"); empty when
    // none is chosen. Read from "part" and "adapter", or from the list indexes "mcu" and
    // "programmer" of a file that lacks them.
    QString part;
    QString adapter;
    int programmer = 0; // as read; written from adapter
    int port = 0;
    int mcu = 0; // as read; written from part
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
    QString serialPort; // key "serialport": a serial adapter's port as avrdude is given it; empty for none
    int baud = 0; // key "baud": a serial adapter's baud rate, 0 for the adapter's usual one
};

/**
 * Reads the "System" section. Missing keys, and indexes that are not numbers,
 * give the defaults (0 and empty names, the boxes' start values); indexes are
 * returned as stored, even when they lie outside a list. "part" and "adapter"
 * win over "mcu" and "programmer" when they name a chip and an adapter the
 * program knows; otherwise the index stands for the chip or adapter at that place
 * in the lists (none for a chip index outside the list; for an adapter index
 * outside it none either, which avrdude is given as a USBasp). A box is checked
 * for any integer but 0. A "bitclock" that is not one of the programming clocks
 * offered reads as 0.
 */
TSettings ReadSettings(const TIniFile& ini);

/**
 * Writes into the "System" section, keeping everything else in the file: the five original
 * keys always (lower-case names), "mcu" and "programmer" as the list places of part and adapter
 * (-1 for none) so that an older copy of the program reads the file as well as it can, with
 * "part" and "adapter" beside them; the option boxes (1 or 0), "fusefile", "bitclock", "serialport" and "baud" only when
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

