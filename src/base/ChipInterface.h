// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFlags>

/**
 * The ways a programming adapter talks to a chip. A chip is programmed over
 * exactly one of them; an adapter may speak several.
 */
enum class TChipInterface : unsigned {
    Isp = 0x1, // the classic SPI serial programming: MOSI, MISO, SCK, RESET
    Updi = 0x2, // one wire: tinyAVR 0/1/2, megaAVR 0, AVR Dx and Ex
    Tpi = 0x4, // the reduced-core tinyAVRs: ATtiny4/5/9/10/20/40/102/104
    Pdi = 0x8, // XMEGA
    HighVoltage = 0x10, // parallel or serial high-voltage programming only (ATtiny11, ATtiny28, ATmega406)
};
Q_DECLARE_FLAGS(TChipInterfaces, TChipInterface)
Q_DECLARE_OPERATORS_FOR_FLAGS(TChipInterfaces)
