// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

/**
 * About `size` bytes of output shaped like "avrdude -v -v -v" reading a device: banner and part
 * description lines, progress bars redrawn in place with carriage returns, and memory dumps.
 */
std::string MakeTranscript(std::size_t size);
