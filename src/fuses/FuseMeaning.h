// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fuses/DeviceFacts.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

/**
 * Puts a fuse or lock byte into words: the clock source with its range and start-up time, the
 * brown-out level, the boot section, every single-bit setting, the lock modes. Everything comes
 * from the device's facts; values the datasheet marks reserved are said to be reserved.
 */
class TFuseMeaning {
    Q_DECLARE_TR_FUNCTIONS(TFuseMeaning)

public:
    /**
     * The settings one byte stands for, one entry each. bytes[group] is the byte to describe;
     * the other entries, when known, are the context some settings need (CKOPT in the high byte
     * changes what the low byte's clock source means, BOOTSZ gives BOOTRST its address).
     */
    static QStringList Settings(const TDeviceFacts& facts, int group, const TFuseBytes& bytes);

    /** One line for the console: device, byte name, value, and its settings. */
    static QString Line(const TDeviceFacts& facts, int group, const TFuseBytes& bytes);
    /**
     * A UPDI or TPI chip's named byte in words, one console line: its name and value, then each
     * field with the value's caption ("OSCCFG = 0x7E: FREQSEL 20 MHz, OSCLOCK off"); the lock key
     * of the AVR Dx and Ex as locked or not ("LOCK = 0x5CC5C55C: unlocked").
     */
    static QString NamedLine(const TNamedFuseByte& byte, std::uint32_t value);
    /** The same line naming the chip first, as a classic chip's line does ("ATtiny1614 OSCCFG = 0x7E: ..."). */
    static QString NamedLine(const QString& device, const TNamedFuseByte& byte, std::uint32_t value);
    /**
     * A named value in the window's language: Microchip's common words translated with its value name
     * beside ("关闭（DIS）", "8 个周期，8 ms（8CLK）"); other captions ("20 MHz") as Microchip writes them.
     */
    static QString ValueWords(const TFuseFieldValue& value);
    /**
     * What a named single bit's state means, in the window's language ("芯片擦除时保留 EEPROM", "振荡器校准已锁定");
     * on/off for a bit the program has no words for. on: 1 on a UPDI chip, programmed on a TPI chip.
     */
    static QString FlagWords(const TFuseField& field, bool on);
    /** One field of a named byte in words: "FREQSEL 20 MHz", "EESAVE 芯片擦除时保留 EEPROM", "SUT 7". */
    static QString NamedFieldText(const TFuseField& field, std::uint32_t byteValue);

    /** The value label's tooltip: device, byte name and value, then one setting per line. */
    static QString ToolTip(const TDeviceFacts& facts, int group, const TFuseBytes& bytes);

    /** The name of a fuse group as the window shows it ("低字节"). */
    static QString GroupName(int group);

    /** The clock source and its range, as the guard names what must be on XTAL1/XTAL2. */
    static QString ClockSource(const TClockFacts& clock, std::optional<bool> ckoptProgrammed);

    /** The frequency range that applies, given CKOPT (unknown: both ranges). */
    static QString ClockRange(const TClockFacts& clock, std::optional<bool> ckoptProgrammed);

    /** The index of a low byte's CKSEL/SUT value into TDeviceFacts::clock, when the low byte is known. */
    static std::optional<int> ClockIndex(const TDeviceFacts& facts, const TFuseBytes& bytes);

    /** The CKSEL and the SUT bits of a clock field value as the datasheets write them: "0010", "10". */
    static QString CkselText(const TDeviceFacts& facts, int clockIndex);
    static QString SutText(const TDeviceFacts& facts, int clockIndex);

    /**
     * The CPU clock in Hz these bytes give, CKDIV8 counted, when the chip runs from one of its own
     * oscillators with a known frequency; nullopt for a clock from outside (its frequency is not in
     * the fuses) and for bytes not known.
     */
    static std::optional<double> CpuClockHz(const TDeviceFacts& facts, const TFuseBytes& bytes);
};
