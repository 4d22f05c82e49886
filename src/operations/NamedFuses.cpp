// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/NamedFuses.h"

namespace {

// The byte of the chip that avrdude knows by this memory, null for none.
const TNamedFuseByte* ByteOfMemory(const TDeviceFacts& facts, const QString& memory)
{
    for (const TNamedFuseByte& byte : facts.namedFuses) {
        if (byte.memory == memory)
            return &byte;
    }
    return nullptr;
}

} // namespace

std::vector<TNamedReadback> NamedReadback(
    const TDeviceFacts& facts, const std::vector<TNamedFuse>& asked, const TFuseReadback& readback)
{
    std::vector<TNamedReadback> bytes;
    for (std::size_t i = 0; i < asked.size() && i < readback.namedValues.size(); ++i) {
        const TNamedFuseByte* byte = ByteOfMemory(facts, asked[i].memory);
        if (!byte)
            continue;
        TNamedReadback read { byte->name, readback.namedValues[i], readback.namedFromChip[i] };
        const int held = i < readback.namedBytes.size() ? readback.namedBytes[i] : 1;
        if (read.value && held != byte->size) {
            read.value = byte->size == 1 ? std::optional<std::uint32_t>(0xFF) : std::nullopt;
            read.fromChip.reset();
        }
        bytes.push_back(read);
    }
    return bytes;
}

TFuseWriteGuard::TNamedBytes NamedWrites(const TDeviceFacts& facts, const std::vector<TNamedFuse>& written)
{
    TFuseWriteGuard::TNamedBytes bytes;
    for (const TNamedFuse& fuse : written) {
        if (const TNamedFuseByte* byte = ByteOfMemory(facts, fuse.memory))
            bytes.insert(byte->name, fuse.value);
    }
    return bytes;
}
