// SPDX-License-Identifier: GPL-3.0-or-later
// Written by tools/gen_parts.py with DeviceTable.inc; do not edit.
#pragma once

/** The number of chips in the device list (rows of DeviceTable.inc). */
constexpr int DeviceCount = 285;
