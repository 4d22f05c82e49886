// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fuses/FuseModel.h"
#include "operations/OperationKind.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>


/** The file a signature read (TOperationKind::opDetect) leaves its three bytes in, in the folder avrdude writes to. */
constexpr const char* SignatureFileName = "signature.hex";

/**
 * One named byte of a UPDI or TPI chip as a run writes and reads it: avrdude's memory and the
 * value. The lock byte is one of them, written and read with the lock box, and last.
 */
struct TNamedFuse {
    QString memory; // "osccfg", "syscfg0", "fuse", "lock", "lockbits"
    std::uint32_t value = 0xFF; // the AVR Dx and Ex lock key: all four bytes, the first lowest
    bool present = true; // written and read; a loaded fuse settings file may leave one out
    bool lock = false; // the lock byte
    int size = 1; // bytes: 4 for the lock key
    // The lock key as the chip is known to hold it (as it left the factory, or as read): read, but
    // not written, since writing the key is worth a question and writing the same one does nothing.
    bool unchanged = false;

    bool operator==(const TNamedFuse& other) const
    {
        return memory == other.memory && value == other.value && present == other.present && lock == other.lock
            && size == other.size && unchanged == other.unchanged;
    }
};

/**
 * The window's settings a command line is built from, read from its controls at
 * the moment of the call. The defaults are the controls' start values.
 */
struct TCommandOptions {
    QString appDir; // GetAppDir(): ends with the directory separator
    // The folder the images of Read and the read-back files are written to and
    // Verify reads from, ending with the separator; empty means appDir's bin/.
    QString dataDir;
    QString avrdude; // the avrdude to run (AvrdudeProgram); empty means AvrdudePath(appDir)
    // The chip by avrdude's part id ("m328p") and the adapter by its programmer id ("usbasp"), as
    // avrdude is given them: always set, TSetupModel::commandOptions() naming FallbackPart() and
    // FallbackAdapter() when none is chosen.
    QString part = QStringLiteral("m8");
    QString programmer = QStringLiteral("pony-stk200");
    QString portText; // cbPort text, e.g. "LPT1"
    // A serial adapter's port as chosen ("/dev/serial/by-id/...", "COM3"), or a USB adapter's serial
    // number ("usb:J41800012345"), and a serial adapter's baud rate for "-b" (0: the adapter's usual
    // one). An adapter the list lacks is given them when set.
    QString serialPort;
    int baud = 0;
    bool verify = true; // ckbVerify
    bool erase = true; // ckbErase
    bool progress = true; // ckbProgress
    bool delay = false; // ckbDelay
    bool flash = true; // ckbFlash
    bool eeprom = true; // ckbEerpom
    bool fuse = true; // ckbFuse
    bool lock = true; // ckbLock
    QString flashText; // edFlash text
    QString eepromText; // edEeprom text
    // The FLASH file is an avr-gcc ELF (TSetupModel::takeElfFlash): Program passes its flash as the
    // Intel HEX file WriteElfHexFiles makes of it (ElfHexFiles.h), and with eepromFromFlash its
    // EEPROM section is what Program writes, in the same way, when no EEPROM file is named.
    bool flashElf = false;
    bool eepromFromFlash = false;
    // And the ELF has a user row (.user_signatures): Program writes it with the flash, unless a
    // user row image (userRowText) is given.
    bool userRowFromFlash = false;
    // A UPDI chip's user row image, written by Program (a production job's serial numbers); empty for none.
    QString userRowText;
    std::array<bool, FuseGroupCount> groupPresent { { true, true, true,
        true } }; // group present flag == 0, low/high/ext/lock
    std::array<std::uint8_t, FuseGroupCount> fuseBytes { { 0xFF, 0xFF, 0xFF, 0xFF } }; // GetFuseByte per group
    // A chip with named fuse bytes (UPDI, TPI): those bytes with its lock byte, in the order they
    // are written, and the four groups above absent. Empty for the classic chips.
    std::vector<TNamedFuse> namedFuses;
    bool reset = false; // ckbReset
    bool noReset = false; // ckbNoReset
    bool vcc = false; // ckbVCC
    bool noVcc = false; // ckbNoVCC
    bool passSafemodeOff = true; // whether a fuse write passes "-u" (see NeedsSafemodeOff)
    // Whether a Program run that writes the flash with the Erase box ticked passes "-e": an
    // avrdude that no longer erases by itself before writing the flash (see NeedsChipErase).
    bool passChipErase = false;
    int bitClockUs = 0; // cbClock: the programming clock's period for "-B"; 0 passes none
    // The "-P" value as is (a production lane's "usb:SERIAL"); empty: made from portText.
    QString portArgument;
    // When set, a Program run first reads the chip's signature into this file (avrdude's "h").
    QString signatureFile;
};

/**
 * One avrdude run: the line shown to the user (and kept in FCmdLine), and the
 * program and argument list the child is really started with. The child is
 * never started by splitting the display text, so a file name with blanks,
 * quotes or a leading dash stays one argument.
 */
struct TCommandLine {
    QString display;
    QString program;
    QStringList arguments;

    /** A file avrdude opens: arguments[argument] is prefix + fileName + suffix. */
    struct TFile {
        int argument = 0;
        QString prefix; // e.g. "flash:w:"
        QString fileName; // native separators
        QString suffix; // e.g. ":a"
        bool written = false; // avrdude writes it (":r:"), else reads it
    };
    QList<TFile> files;
};

/** appDir + "bin" + separator + fileName, with the platform's separator as GetAppDir ends in. */
QString BinFilePath(const QString& appDir, const QString& fileName);

/** A file in the folder avrdude writes to (options.dataDir, or appDir's bin/ when that is empty). */
QString DataFilePath(const TCommandOptions& options, const QString& fileName);

/** Where the program expects avrdude: bin/avrdude, or bin\avrdude.exe on Windows. */
QString AvrdudePath(const QString& appDir);

/**
 * The avrdude to run for the "avrdude" key of config.ini: AvrdudePath(appDir) when the value is
 * empty; a name without a folder ("avrdude") as found on PATH (kept as it is when it is not
 * there, so that the start fails naming it); an absolute path as it is; any other path taken
 * from appDir. With the platform's separators.
 */
QString AvrdudeProgram(const QString& appDir, const QString& setting);

/**
 * The part avrdude is given to read a chip's signature (识别): the chosen chip when the adapter
 * reaches chips of its kind; otherwise the first chip of the list that the adapter does reach,
 * since avrdude reads the signature where that part's kind keeps it (a classic chip's way over
 * ISP finds nothing on a UPDI chip).
 */
QString DetectionPart(const TCommandOptions& options);

/**
 * The avrdude port name for the port list's text: lower case; on Linux/Unix the
 * parallel ports "LPT1" to "LPT3" become "/dev/parport0" to "/dev/parport2",
 * the names avrdude's parallel port driver opens there.
 */
QString PortArgument(const QString& portText);

/**
 * The "-P" and "-b" values an adapter is given, in that order; empty values are not passed.
 * Parallel: the port's device; USB: "usb" for the adapters avrdude finds by serial number, else
 * none; serial: the port and the baud rate (the adapter's usual one unless another is set). A
 * portArgument, when set, is the "-P" value whatever the adapter.
 */
struct TPortOptions {
    QString port;
    QString baud;
};
TPortOptions PortOptions(const TCommandOptions& options);

/** Whether a port names a USB adapter by its serial number: "usb:" and letters, digits, "_.:-". */
bool IsUsbSerialNumberPort(const QString& port);

/**
 * The port a USB adapter is given for what was typed into the port box: "usb:SERIAL" for a
 * serial number (with or without "usb:"), empty for "USB", nothing, or text that is no serial number.
 */
QString UsbPortForText(const QString& text);

/**
 * The fuse and lock bytes a run of this kind writes, by group; the others are left open. The
 * command line writes exactly these.
 */
std::array<std::optional<std::uint8_t>, FuseGroupCount> WrittenFuseBytes(const TCommandOptions& options, TOperationKind kind);

/** The read-back file a named fuse byte's memory is read into: "fuse-osccfg.hex". */
QString NamedFuseReadbackFile(const QString& memory);

/**
 * A named byte's value as avrdude's immediate mode takes it: "0xF6"; a lock key byte by byte,
 * lowest address first, "0x5C,0xC5,0xC5,0x5C" (avrdude 7 reads one byte per number).
 */
QString NamedFuseValueText(const TNamedFuse& fuse);

/**
 * The named bytes a run of this kind writes: the present ones a fuse write writes, or that
 * Program writes with the fuse box (the lock byte: the lock box) ticked; an unchanged lock key
 * is left out.
 */
std::vector<TNamedFuse> WrittenNamedFuses(const TCommandOptions& options, TOperationKind kind);

/**
 * Whether Program writes the EEPROM from the FLASH file's ELF: the EEPROM box ticked, no EEPROM
 * file named and the ELF holding an EEPROM section.
 */
bool EepromFromFlashElf(const TCommandOptions& options);

/**
 * Whether Program writes the user row from the FLASH file's ELF: the flash written, no user row
 * image given and the ELF holding a user row.
 */
bool UserRowFromFlashElf(const TCommandOptions& options);

/** Whether a run of this kind verifies what it programmed before it writes the lock byte. */
bool VerifiesBeforeLock(const TCommandOptions& options, TOperationKind kind);

/** The complete avrdude command line for one operation kind (TOperationKind); unknown kinds add no operation pieces. */
TCommandLine BuildCommandLine(const TCommandOptions& options, TOperationKind kind);

/** One memory a whole-chip run reads into or writes from a file of its own ("flash", "chip-flash.hex"). */
struct TMemoryFile {
    QString memory;
    QString file;
};

/**
 * A whole-chip run: every memory read into its file, or written from it, in Intel HEX, in the
 * order given (the lock last when writing). The chip, adapter, port, clock and the verify,
 * erase, progress and exit-mode options are those of BuildCommandLine, and with the erase box a
 * write erases the chip first ("-e"); the image and fuse boxes have no say, as the run is about
 * every memory.
 */
TCommandLine BuildMemoryFilesLine(const TCommandOptions& options, const std::vector<TMemoryFile>& memories, bool write);
