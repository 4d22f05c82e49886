// SPDX-License-Identifier: GPL-3.0-or-later
// What an avrdude says of its parts, and its configuration file: both come from outside (a user's
// avrdude= may name any program, a configuration file any text). Arbitrary bytes read into parts
// that hold together (no part without an id, no memory without a size), read back alike after the
// program keeps them, and end whatever the input.

#include "FuzzSupport.h"
#include "base/AvrdudePartTable.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

void CheckParts(const std::vector<TAvrdudePart>& parts)
{
    for (const TAvrdudePart& part : parts) {
        FUZZ_CHECK(!part.id.isEmpty() && !part.id.startsWith(QLatin1Char('.')), QStringLiteral("a part without an id"));
        FUZZ_CHECK(part.flashBytes >= 0 && part.eepromBytes >= 0, QStringLiteral("a negative memory size"));
        for (const TAvrdudeMemory& memory : part.fuses)
            FUZZ_CHECK(memory.size > 0 && IsFuseMemory(memory.name), QStringLiteral("a fuse memory that is none"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckParts(PartsOfConfigFile(bytes));
    if (const std::optional<std::vector<TAvrdudePart>> listed = PartsOfDeveloperTable(bytes)) {
        CheckParts(*listed);
        // What the program keeps between starts reads back as the parts it was made of.
        // (The device table takes the first part of an id, as avrdude does.)
        std::vector<TAvrdudePart> kept;
        for (const TAvrdudePart& part : *listed) {
            const bool seen = std::any_of(kept.begin(), kept.end(), [&](const TAvrdudePart& p) { return p.id == part.id; });
            if (part.chipInterface && !seen)
                kept.push_back(part);
        }
        const std::optional<std::vector<TAvrdudePart>> back = PartsOfDeveloperTable(DeveloperTableOf(kept));
        FUZZ_CHECK(kept.empty() || (back && *back == kept), QStringLiteral("kept parts read back otherwise"));
    }
    (void)PartIdsOfList(bytes);
    (void)ConfigFilesOfVerboseOutput(bytes);
    return 0;
}
