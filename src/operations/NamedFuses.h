// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fuses/DeviceFacts.h"
#include "fuses/FuseWriteGuard.h"
#include "operations/CommandLine.h"
#include "operations/FuseReadback.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

/** A named byte a read brought back, by the name the chip gives it. */
struct TNamedReadback {
    QString name; // "SYSCFG0"
    std::optional<std::uint32_t> value; // what its file held (ReadbackFileBytes); nullopt without a file
    std::optional<std::uint32_t> fromChip; // what counts as read from the chip (see TFuseReadback)
};

/**
 * The named bytes of a read by their names: the run asked for these memories, in this order,
 * and the read-back holds their files' values in the same order. A memory the chip's facts do not
 * name is left out. A file holding another number of bytes than its memory has counts as no
 * byte read from the chip: a one-byte memory takes 255 from it, as from any garbled file, and the
 * lock key of the AVR Dx and Ex nothing, so that a garbled key never passes for a chip's.
 */
std::vector<TNamedReadback> NamedReadback(
    const TDeviceFacts& facts, const std::vector<TNamedFuse>& asked, const TFuseReadback& readback);

/** The named bytes a run writes, by the names the write guard knows them by. */
TFuseWriteGuard::TNamedBytes NamedWrites(const TDeviceFacts& facts, const std::vector<TNamedFuse>& written);
