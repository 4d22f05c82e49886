// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The device table and the lookups by avrdude id, name and signature.

#include "base/AvrdudePartTable.h"
#include "base/ChipInterface.h"
#include "base/DeviceCount.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

/** What the program knows of one device in its device list. */
struct TDevice {
    const char* name; // the list item and part description base name: "ATmega88"
    const char* code; // avrdude's -p code: "m88"
    const char* header; // avr-libc's device header the shipped part description is made from: "iom88.h"; ""
                        // where avr-libc has none (tools/fuse_facts.py describes the chip then)
    std::uint32_t signature; // the three signature bytes, 0x1E930A
    bool extendedAbsentBitsZero; // absent bits of the extended fuse byte read as 0, not 1
    const char* family; // for grouping the list: "megaAVR", "tinyAVR", "tinyAVR 1", "AVR DA",
                        // "reduced-core tinyAVR (TPI)"
    TChipInterface chipInterface; // how a programmer reaches it: ISP for the classic chips, UPDI, TPI or PDI
    int flashBytes; // as avrdude's part table gives them
    int eepromBytes; // 0: the chip has no EEPROM
    // A part only the installed avrdude knows (AvrdudeOnlyDevices()): the program has no facts of
    // its fuse bits, only avrdude's fuse memories.
    bool avrdudeOnly = false;
};

/**
 * The chips with low, high and extended fuse bytes come first; a list index below this count
 * means what it always meant.
 */
constexpr int ClassicDeviceCount = 69;

/**
 * Every chip of the list (DeviceCount, from DeviceCount.h, which tools/gen_parts.py writes with the rows):
 * the classic ones, the UPDI and the TPI chips with named fuse bytes, then the classic chips added later.
 */

/**
 * The device list, in the order the window shows it; a list index is an index
 * into this table. The eight chips of the first releases keep the first eight
 * places and the classic chips the first ClassicDeviceCount, so a stored index
 * keeps its meaning; a new chip comes after the others. tools/gen_parts.py
 * writes the rows (DeviceTable.inc) from tools/devices.txt and avrdude's part table.
 */
const std::array<TDevice, DeviceCount>& Devices();

/**
 * The parts the installed avrdude knows beyond the table, in avrdude's order: set by
 * SetAvrdudeParts(), empty before. FindDevice(), DeviceNamed() and DeviceForSignature() find them
 * after the table's chips. Main thread only, as the whole table.
 */
const std::vector<const TDevice*>& AvrdudeOnlyDevices();

/**
 * Takes what an avrdude said of its parts: those the table has not (by id), apart from the AVR32
 * parts, become AvrdudeOnlyDevices(). A part given again as it was keeps its TDevice, so that
 * pointers to it and facts made of it stay good; none is ever freed.
 */
void SetAvrdudeParts(const std::vector<TAvrdudePart>& parts);

/** What avrdude said of a part of AvrdudeOnlyDevices(); null for any other device. */
const TAvrdudePart* AvrdudePartOf(const TDevice& device);

/** The device names in list order, for the device list. */
QStringList DeviceNames();

/**
 * The list index of the device avrdude calls by this part code ("m88"), -1 when there is none:
 * for config.ini, which keeps the chip as its place in the list.
 */
int DeviceIndexForCode(const QString& code);

/** The device avrdude calls by this part id ("m88"); null when the list has none. */
const TDevice* FindDevice(const QString& code);

/** The device of this name ("ATmega88"); null when the list has none. */
const TDevice* DeviceNamed(const QString& name);

/**
 * The device with this signature; null when the list has none. Where several chips share a
 * signature (ATmega8 and ATmega8A) the first one in the list is the answer: the chips that share
 * one are programmed alike.
 */
const TDevice* DeviceForSignature(std::uint32_t signature);

/**
 * The part avrdude is given when no chip is chosen: ATmega168's "m168", as in every release. Only
 * TSetupModel::commandOptions() asks for it, so that the options always name a part.
 */
QString FallbackPart();

/** The signature as avrdude prints it: "1E 93 0A". */
QString SignatureText(std::uint32_t signature);
