// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

/** What the program knows of one device in its device list. */
struct TDevice {
    const char* name; // the list item and part description base name: "ATmega88"
    const char* code; // avrdude's -p code: "m88"
    const char* header; // avr-libc's device header the shipped part description is made from: "iom88.h"
    bool extendedAbsentBitsZero; // absent bits of the extended fuse byte read as 0, not 1
};

constexpr int DeviceCount = 8;

/**
 * The device list, in the order the window shows it; a list index is an index
 * into this table. tools/gen_parts.py reads the same table from Devices.cpp.
 */
const std::array<TDevice, DeviceCount>& Devices();

/**
 * The device a list index stands for. Any index outside the list (none
 * selected) means the last device, ATmega168: it is what avrdude is asked for
 * then.
 */
const TDevice& DeviceOrFallback(int index);

/** The device names in list order, for the device list. */
QStringList DeviceNames();
