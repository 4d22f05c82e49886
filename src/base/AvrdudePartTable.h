// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What an avrdude says of its parts: read from its own part table (its developer listing of every
// part, avrdude 7.1 and later), or from its configuration file (avrdude.conf, every version) with the "-p ?" list.

#include "base/ChipInterface.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

/** One fuse or lock memory of a part, as avrdude reads and writes it with "-U <name>:…". */
struct TAvrdudeMemory {
    QString name; // "fuse0", "lfuse", "fuse", "lock"
    QString alias; // the name avrdude also accepts for it ("wdtcfg" for fuse0); empty for none
    int size = 1; // bytes

    bool operator==(const TAvrdudeMemory& other) const
    {
        return name == other.name && alias == other.alias && size == other.size;
    }
};

/** One part of an avrdude's table, as far as the program uses it. */
struct TAvrdudePart {
    QString id; // "x128a1": what "-p" takes
    QString desc; // "ATxmega128A1": its name
    std::uint32_t signature = 0;
    // How a programmer reaches it; nullopt for the AVR32 parts, which the program does not program.
    std::optional<TChipInterface> chipInterface;
    int flashBytes = 0;
    int eepromBytes = 0; // 0: none
    std::vector<TAvrdudeMemory> fuses; // the fuse and lock memories in avrdude's order

    bool operator==(const TAvrdudePart& other) const
    {
        return id == other.id && desc == other.desc && signature == other.signature
            && chipInterface == other.chipInterface && flashBytes == other.flashBytes
            && eepromBytes == other.eepromBytes && fuses == other.fuses;
    }
};

/**
 * Whether a memory of avrdude's is a fuse or lock memory the program reads and writes: "fuse",
 * "lfuse", "hfuse", "efuse", "fuse0" to "fusef", "lock", "lockbits". "fuses", all fuse bytes as
 * one memory, is not one of them.
 */
bool IsFuseMemory(const QString& name);

/**
 * The parts of avrdude's developer listing of every part (option -p with the wildcard * and the
 * flags St): tab-separated lines ".pt <desc> <key>
 * <value>" and ".ptmm <desc> <memory> <key> <value>", the values as avrdude.conf writes them.
 * The family templates (ids beginning with ".") are left out. nullopt when the text holds no
 * such line (an avrdude before 7.1, or not an avrdude).
 */
std::optional<std::vector<TAvrdudePart>> PartsOfDeveloperTable(const QByteArray& output);

/**
 * The parts in the lines PartsOfDeveloperTable() reads, as much of them as TAvrdudePart holds:
 * what the program keeps of an avrdude's parts between starts.
 */
QByteArray DeveloperTableOf(const std::vector<TAvrdudePart>& parts);

/**
 * The parts an avrdude.conf defines, each with what it takes from its parent ("part parent
 * \"m328\""), in the file's order. Reads the forms of avrdude 5.x to 8.x (has_pdi/has_tpi or
 * prog_modes); templates without an id and anything that is no part are skipped, and a file
 * that stops in the middle ends the list there.
 */
std::vector<TAvrdudePart> PartsOfConfigFile(const QByteArray& text);

/**
 * The ids of one of avrdude's lists ("-p ?", "-c ?") after its heading ("Valid parts are:"), in
 * the order listed; nullopt when the text holds no such heading.
 */
std::optional<QStringList> IdsOfAvrdudeList(const QByteArray& output, QLatin1String heading);

/** The ids of avrdude's "-p ?" list ("  m328p  = ATmega328P"); nullopt when the text holds no part list. */
std::optional<QStringList> PartIdsOfList(const QByteArray& output);

/**
 * The configuration files avrdude's verbose output says it read, in its order: "System wide
 * configuration file is \"…\"" and the user's file when it was read.
 */
QStringList ConfigFilesOfVerboseOutput(const QByteArray& output);
