// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/AvrdudePartTable.h"
#include "base/ChipInterface.h"
#include "fuses/FuseModel.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

/**
 * Fuse and lock bytes as far as they are known, indexed like TFuseGroup: the bytes about to be
 * written, the bytes last read from a chip, the factory bytes.
 */
using TFuseBytes = std::array<std::optional<std::uint8_t>, FuseGroupCount>;

/** One CKSEL/SUT value of the low fuse byte, as the device's datasheet describes it. */
struct TClockFacts {
    bool reserved = false;
    bool untyped = false; // a value whose meaning the program was not given; source names the table
    bool unlisted = false; // with reserved: the datasheet's clock table does not list the value at all
    QString kind; // crystal, lowPowerCrystal, fullSwingCrystal, lowFreqCrystal, externalRc, internalRc,
                  // internal128k, internalPll, internalUlp (ultra low power), externalClock; empty when reserved
    QString frequency; // as the datasheet gives it ("3.0–8.0 MHz"); empty when it gives none
    QString frequencyCkopt; // the range with CKOPT programmed, where CKOPT changes it
    QString startup; // start-up from power-down and power-save, "6 CK"
    QString delay; // additional delay from reset, "14 CK + 65 ms"; empty for none
    QString power; // recommended for: bod, fast, slow, fastOrBod, stable
    QString part; // crystal oscillator rows: resonator or crystal
    bool resonatorOnly = false; // not for crystals (with CKOPT unprogrammed, where CKOPT exists)
    QString source; // the datasheet table(s) it comes from
};

/** One BOOTSZ value: boot loader section size and the word address the boot reset vector points to. */
struct TBootSize {
    int words = 0;
    int pages = 0;
    QString reset;
};

/** One value of a lock bit pair: the mode number of the datasheet's table and a token for its effect. */
struct TLockMode {
    int mode = 0; // 0: not listed in the table
    QString effect; // LB: none, noProgram, noProgramNoVerify, unlisted; BLB: none, noSpmWrite,
                    // noSpmWriteNoLpmRead, noLpmRead
};

/** One value of a named fuse field, as avr-libc's header names it (FREQSEL_20MHZ_gc: "20MHZ", "20 MHz"). */
struct TFuseFieldValue {
    std::uint32_t value = 0; // the field's value, shifted down to bit 0
    QString name; // "20MHZ"
    QString caption; // "20 MHz": the header's comment, in English
};

/**
 * One field of a named fuse byte: a group of bits (FREQSEL) or a single bit (EESAVE). A field
 * without values is a flag, or a number where it is wider than one bit; a byte without fields
 * (APPEND, BOOTEND, CODESIZE, BOOTSIZE) is a number as a whole.
 */
struct TFuseField {
    QString name; // "FREQSEL"
    QString caption; // "Frequency Select"
    std::uint32_t mask = 0; // within the byte (the lock key of the AVR Dx and Ex: within its 4 bytes)
    int shift = 0;
    bool activeLow = false; // a TPI configuration bit: 0 (programmed) switches it on
    std::vector<TFuseFieldValue> values; // by the header's order; empty for a flag

    /** The field's value in a byte. */
    std::uint32_t valueIn(std::uint32_t byte) const { return (byte & mask) >> shift; }
    /** The byte with the field set to a value (bits outside the field kept). */
    std::uint32_t withValue(std::uint32_t byte, std::uint32_t value) const
    {
        return (byte & ~mask) | ((value << shift) & mask);
    }
    /** The named value the field has, null when the header names none for it (reserved). */
    const TFuseFieldValue* findValue(std::uint32_t value) const;
    /** A value by its name ("GPIO"), null when the field has no such value. */
    const TFuseFieldValue* findValue(const QString& valueName) const;
};

/**
 * A fuse byte of a UPDI or TPI chip, known by its name (OSCCFG, SYSCFG0), and the lock byte as
 * "LOCK". avrdude reads and writes it as its own memory: `-U <memory>:r:...`.
 */
struct TNamedFuseByte {
    QString name; // "OSCCFG"; "CONFIG" for a TPI chip's configuration byte; "LOCK"
    QString caption; // "Oscillator Configuration"
    QString memory; // avrdude 7.1's memory name: "osccfg", "syscfg0", "lock", "fuse", "lockbits"
    int offset = 0; // its place among the fuse bytes (FUSE.OSCCFG is fuse2); 0 for the lock
    int address = -1; // its data-space address, avrdude's memory offset; -1 where the header gives none (TPI)
    int size = 1; // 1; 4 for the lock key of the AVR Dx and Ex
    std::uint32_t factory = 0; // as the chip leaves the factory
    std::vector<TFuseField> fields; // by bit position, lowest first as the header lists them

    /** The field with this name, null when the byte has none. */
    const TFuseField* findField(const QString& fieldName) const;
};

/**
 * What one device's fuse and lock bits mean: bit positions and factory bytes from avr-libc, the
 * meaning of every field and lock mode from the datasheet. Built into the program, so it is
 * there whether or not the part descriptions beside the program are.
 */
struct TDeviceFacts {
    QString device; // "ATmega88"
    QString avrdude; // "m88"
    QString datasheet;
    std::uint32_t signature = 0;
    int flashBytes = 0;
    int eepromBytes = 0;
    std::array<bool, FuseGroupCount> hasByte {};
    std::array<std::uint8_t, FuseGroupCount> defaults {};
    std::array<std::array<QString, FuseBitCount>, FuseGroupCount> bitNames;
    // What each named bit does, in the header's words (a bit box's tooltip); empty for unnamed bits
    // and in facts files written before the descriptions were part of them.
    std::array<std::array<QString, FuseBitCount>, FuseGroupCount> bitTexts;
    QStringList clockBits; // the clock field, lowest bit first: CKSEL0..3 and SUT0..1 on most chips
    std::vector<TClockFacts> clock; // by the clock field's value (CKSEL3..0 + 16 * SUT1..0 on most chips)
    QHash<QString, QString> ckopt; // clock kind -> what CKOPT does with it; empty without CKOPT
    QString bodEnable; // the bit that switches the detector on, empty when the level field does it
    QStringList bodBits; // level field, lowest bit first
    QStringList bodLevels; // by field value: a voltage, "off", "reserved" or "untyped"
    std::vector<TBootSize> boot; // by BOOTSZ1..0; empty without a boot loader section
    std::array<TLockMode, 4> lb; // by LB2..1
    std::array<TLockMode, 4> blb; // by BLBx2..x1
    QStringList flags; // single bits with a meaning of their own
    QString clockOutputPin; // where CKOUT puts the system clock ("PE7"); empty where the device file names none

    // How a programmer reaches the chip and its family ("tinyAVR 1"), from the device list.
    TChipInterface chipInterface = TChipInterface::Isp;
    QString family;
    // UPDI and TPI chips: every fuse byte by name, the lock ("LOCK") last; empty for the classic
    // chips, whose bytes are the four groups above (and whose groups are empty here).
    std::vector<TNamedFuseByte> namedFuses;
    int flashPageBytes = 0; // UPDI chips; 0 where the facts do not give it
    int userRowBytes = 0; // the user row (avrdude's "userrow"); 0 where the chip has none
    // A part only the installed avrdude knows: its named bytes are avrdude's fuse and lock
    // memories, raw, with no fields, and their factory bytes are not known (0xFF stands in).
    bool avrdudeOnly = false;

    /** True for a chip with named fuse bytes (UPDI, TPI). */
    bool hasNamedFuses() const { return !namedFuses.empty(); }
    /** A named byte ("SYSCFG0", "LOCK"); null when the chip has none by that name. */
    const TNamedFuseByte* namedByte(const QString& name) const;
    /** A field of a named byte ("SYSCFG0", "RSTPINCFG"); null when there is no such field. */
    const TFuseField* namedField(const QString& byte, const QString& field) const;

    /** The group and bit number of a named bit; nullopt when the device has no such bit. */
    std::optional<std::pair<int, int>> find(const QString& name) const;
    /** 0 (programmed) or 1 of a named bit, when its byte is known. */
    std::optional<int> bit(const TFuseBytes& bytes, const QString& name) const;
    /** A field made of named bits, lowest first, when all of its bytes are known. */
    std::optional<int> field(const TFuseBytes& bytes, const QStringList& names) const;
    /** The factory bytes, every byte the device has. */
    TFuseBytes factoryBytes() const;

    QHash<QString, std::pair<int, int>> positions;
    QHash<QString, int> namedIndex; // named byte -> its index in namedFuses
};

/**
 * The facts of the device avrdude knows by this part code ("m88"); null for an unknown code.
 * Each device's facts are read the first time they are asked for and kept.
 */
const TDeviceFacts* DeviceFactsForCode(const QString& avrdudeCode);

/** The facts of the device with this name ("ATmega88"); null for an unknown name. */
const TDeviceFacts* DeviceFactsForDevice(const QString& device);

/** The facts of every device the program was built with, in the device list's order. */
std::vector<const TDeviceFacts*> AllDeviceFacts();

/**
 * The facts a part only avrdude knows stands for: its signature and memory sizes, and one named
 * byte per fuse or lock memory of one byte, named after the memory (its alias where it has one:
 * "WDTCFG" for fuse0), the lock byte "LOCK".
 */
TDeviceFacts FactsOfAvrdudePart(const TAvrdudePart& part);

/**
 * Reads one facts file (the generated JSON); nullopt when it is not one. A file with "namedFuses"
 * is a UPDI or TPI chip's and is refused when a byte, field or value does not hold together
 * (a field outside its byte, two fields on one bit, a value or factory byte that does not fit).
 */
std::optional<TDeviceFacts> ReadDeviceFacts(const QByteArray& json);
