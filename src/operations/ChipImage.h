// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A whole-chip image: every memory of one chip in one Intel HEX file, in the layout of an avr-gcc
// ELF, split into one file per memory for avrdude and joined again after a read.

#include "fuses/DeviceFacts.h"
#include "fuses/FuseWriteGuard.h"
#include "operations/CommandLine.h"
#include "operations/IntelHex.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

/**
 * One memory of a chip as a whole-chip image keeps it: avrdude's name for it and where it lies in
 * the image, the address space avr-gcc's ELF and avrdude 8's multi-memory files share.
 */
struct TChipImageMemory {
    QString memory; // "flash", "eeprom", "lfuse", "syscfg0", "lock", "userrow", "signature"
    quint32 address = 0; // flash 0, EEPROM 0x810000, fuses 0x820000 + the fuse's place, lock 0x830000,
                         // signature 0x840000, user row 0x850000
    int size = 0; // the chip's bytes in it
    bool writable = true; // the signature is only read
};

/**
 * Every memory of a chip a whole-chip image holds, in the order avrdude writes them: flash, EEPROM,
 * user row, the fuse bytes in fuse order, the lock last, then the signature (read, never written).
 * A UPDI or TPI chip's fuses are its named bytes.
 */
std::vector<TChipImageMemory> ChipImageMemories(const TDeviceFacts& facts);

/** The file a memory is read into or written from by a whole-chip run: "chip-flash.hex". */
QString ChipImageMemoryFile(const QString& memory);

/**
 * What a whole-chip read reads: every memory of ChipImageMemories into its file in folder, for
 * BuildMemoryFilesLine; FromMemoryFiles then joins them.
 */
std::vector<TMemoryFile> ChipImageReadFiles(const TDeviceFacts& facts, const QString& folder);

/**
 * The whole chip in one multi-memory Intel HEX file, in the layout of avr-gcc's ELF: what a
 * workshop reads from a good board to put on the next chip.
 *
 * avrdude 7.x reads and writes one memory per file, so a read puts each memory into a file of
 * its own (ChipImageMemoryFile, in Intel HEX) and FromMemoryFiles joins them; a write splits the
 * image into such files again (writeMemoryFiles). avrdude 8.x could take the file whole, but
 * the program writes it the same way there: the fuse bytes then go through the write guard and
 * the signature check the same way with every avrdude.
 */
class TChipImage {
    Q_DECLARE_TR_FUNCTIONS(TChipImage)

public:
    /**
     * Joins the read-back files one avrdude run left in folder, one per memory of
     * ChipImageMemories; a memory whose file is missing or empty (a flash that reads all 0xFF)
     * is left out, all but the signature. The files ChipImageReadFiles names are the caller's to
     * remove before the run, so that none is left from an earlier one. Throws QeltaError when a
     * file cannot be read, holds bytes beyond its memory, or the signature is missing or is not
     * the chip's.
     */
    static TChipImage FromMemoryFiles(const TDeviceFacts& facts, const QString& folder);

    /**
     * Reads a chip image for this chip. Throws QeltaError naming shownPath when the text is no
     * Intel HEX, holds no signature or another chip's, or holds bytes outside the chip's
     * memories; bytes after the signature in the signature area (calibration bytes avrdude 8
     * keeps there) are only read, never written, and are kept out.
     */
    static TChipImage Parse(const QByteArray& text, const TDeviceFacts& facts, const QString& shownPath);
    /** Reads a chip image file; the error names it. */
    static TChipImage ReadFile(const QString& path, const TDeviceFacts& facts);

    /** The image as Intel HEX text, every memory at its address. */
    QByteArray toText() const { return m_image.toText(); }

    /** The bytes of a memory the image holds, from its first address; empty when it holds none. */
    QByteArray memory(const QString& name) const;
    /** The memories the image holds bytes of, in ChipImageMemories' order. */
    QStringList memories() const;

    /**
     * The fuse and lock bytes the image would write, for the write guard to ask about first: a
     * classic chip's by group (low, high, extended, lock), left open where the image has none.
     */
    TFuseBytes fuseBytes() const;
    /** A UPDI or TPI chip's named bytes the image holds, by name ("SYSCFG0", "LOCK": a lock key whole). */
    TFuseWriteGuard::TNamedBytes namedFuseBytes() const;

    /**
     * Writes every writable memory the image holds into its own Intel HEX file in folder (the
     * memory's addresses from 0, holes kept) and returns them in write order, the lock last, for
     * BuildMemoryFilesLine. Throws QeltaError naming the file that could not be written.
     */
    std::vector<TMemoryFile> writeMemoryFiles(const QString& folder) const;

    /**
     * One line naming what the image holds ("Flash 8 KiB, EEPROM 512 bytes, lfuse 0xE2, ...,
     * signature 1E 95 0F"); a classic chip whose lock bits forbid reading is said to be locked,
     * its flash and EEPROM read as 0xFF.
     */
    QString summary() const;

private:
    const TChipImageMemory* find(const QString& name) const;

    TIntelHex m_image;
    std::vector<TChipImageMemory> m_memories;
    QString m_device;
    std::vector<TNamedFuseByte> m_named; // the chip's named bytes, for their names
    bool m_readProtected = false; // the lock bits forbid reading the flash and EEPROM
};
