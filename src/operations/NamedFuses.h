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
    std::optional<int> value; // what its file held (ReadbackFileValue); nullopt without a file
    std::optional<std::uint8_t> fromChip; // what counts as read from the chip (see TFuseReadback)
};

/**
 * The named bytes of a read by their names: the run asked for these memories, in this order,
 * and the read-back holds their files' values in the same order. A memory the chip's facts do not
 * name is left out.
 */
std::vector<TNamedReadback> NamedReadback(
    const TDeviceFacts& facts, const std::vector<TNamedFuse>& asked, const TFuseReadback& readback);

/** The named bytes a run writes, by the names the write guard knows them by. */
TFuseWriteGuard::TNamedBytes NamedWrites(const TDeviceFacts& facts, const std::vector<TNamedFuse>& written);
