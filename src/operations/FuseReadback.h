// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fuses/DeviceFacts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class TAppPaths;

/**
 * The read-back file avrdude writes a fuse group's byte into: e.g.
 * "lowbyte.hex" in the folder of the files avrdude writes (the program
 * folder's bin/, or the user's data folder for an installed copy).
 */
QString ReadbackFilePath(const TAppPaths& paths, int group);

/**
 * The value a read-back file holds: nullopt when the file does not exist;
 * otherwise its first line read as a byte (StrToByte rules), or 255 when the
 * file is empty or that line is not an integer from 0 to 255. Only the start
 * of the file is read; a first line longer than that counts as not a number.
 *
 * isNumber, when given, tells whether the file holds a byte exactly as avrdude writes one
 * (IsAvrdudeDecimalByte): only then may the value count as read from the chip. It is false for
 * the 255 of an empty or garbled file or of a number outside 0..255, and also for a byte the
 * value above was still read from but written otherwise ("+225", " 225", "0xE1", "225\n17").
 *
 * Throws QeltaError when something is there but is not a regular file (see
 * ReadRegularFile) or cannot be read.
 */
std::optional<int> ReadbackFileValue(const QString& path, bool* isNumber = nullptr);

/**
 * The value of a named memory's read-back file, which holds as many bytes as the memory has, as
 * avrdude's "d" format writes them: "92,197,197,92", the lowest address first. nullopt when the
 * file does not exist; otherwise the bytes of its first line as one number, the first lowest,
 * and in bytes how many that line holds. A line that is no such list of one to four bytes reads
 * as one byte, 255, as ReadbackFileValue has it. isNumber, when given, tells whether the whole
 * file is such a list exactly as avrdude writes it (each byte as IsAvrdudeDecimalByte has it).
 * Throws as ReadbackFileValue does.
 */
std::optional<std::uint32_t> ReadbackFileBytes(const QString& path, int& bytes, bool* isNumber = nullptr);

/**
 * Whether a read-back file's whole content is one byte as avrdude's "d" format writes it:
 * one to three decimal digits without a sign, blanks, "0x" or leading zero, at most 255, then
 * nothing but an optional line end ("\n" or "\r\n").
 */
bool IsAvrdudeDecimalByte(const QByteArray& content);

/**
 * Deletes the read-back files of all four groups, and of the named fuse bytes' memories, in the
 * folder avrdude writes to (dataDir ends in a separator) before a read, so that only a value that read writes is applied at its end,
 * never one left by an earlier run. A folder in a file's place is left for the read-back to
 * report. Throws QeltaError when a file cannot be deleted.
 */
void RemoveReadbackFiles(const QString& dataDir, const QStringList& namedMemories = {});

/**
 * Deletes a file an earlier run may have left where this run's avrdude writes one; a folder in
 * its place is left for the reader to report. Throws QeltaError when the file cannot be deleted.
 */
void RemoveLeftOverFile(const QString& path);

/** The error text for a file that could not be deleted. */
QString CannotDeleteFileMessage(const QString& path, const QString& reason);

/** What the read-back files of a run held, as CollectFuseReadback found them. */
struct TFuseReadback {
    /** Per group the value its file held (ReadbackFileValue), nullopt when there was no file. */
    std::array<std::optional<int>, FuseGroupCount> values;
    /** The bytes that count as read from the chip: a run that ended well, a file avrdude wrote. */
    TFuseBytes fromChip;
    /**
     * The same for each named fuse byte, in the order of the memories asked for, as
     * ReadbackFileBytes reads them (the lock key of the AVR Dx and Ex whole), and how many bytes
     * each file held (0: no file).
     */
    std::vector<std::optional<std::uint32_t>> namedValues;
    std::vector<std::optional<std::uint32_t>> namedFromChip;
    std::vector<int> namedBytes;
    /** The first file that could not be read or deleted; empty when none. */
    QString firstError;

    /**
     * Forgets every value, keeping firstError: the bytes of a read cut short are applied
     * nowhere, so the fuse settings stay as they were rather than part this chip's, part not.
     */
    void discardValues();
};

/**
 * Takes the read-back files out of the folder avrdude writes to (dataDir ends in a separator):
 * reads each group's value, then deletes its file so that no later run applies it again. A byte
 * counts as read from the chip only when runEndedWell and its file holds a byte as avrdude
 * writes one: a failed run never makes a risky setting look safe. Every group is handled even
 * when one file cannot be read; an unreadable file is left in place rather than taken as a value.
 */
TFuseReadback CollectFuseReadback(const QString& dataDir, bool runEndedWell, const QStringList& namedMemories = {});
