// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
                  // internal128k, externalClock; empty when reserved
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

    /** The group and bit number of a named bit; nullopt when the device has no such bit. */
    std::optional<std::pair<int, int>> find(const QString& name) const;
    /** 0 (programmed) or 1 of a named bit, when its byte is known. */
    std::optional<int> bit(const TFuseBytes& bytes, const QString& name) const;
    /** A field made of named bits, lowest first, when all of its bytes are known. */
    std::optional<int> field(const TFuseBytes& bytes, const QStringList& names) const;
    /** The factory bytes, every byte the device has. */
    TFuseBytes factoryBytes() const;

    QHash<QString, std::pair<int, int>> positions;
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

/** Reads one facts file (the generated JSON); nullopt when it is not one. */
std::optional<TDeviceFacts> ReadDeviceFacts(const QByteArray& json);
