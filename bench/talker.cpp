// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the given number of bytes of avrdude-like output to standard output, as fast as the
// reader takes it.
#include "Transcript.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const std::size_t size = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10u << 20;
    const std::string transcript = MakeTranscript(size);
    constexpr std::size_t chunk = 4096;
    for (std::size_t at = 0; at < transcript.size(); at += chunk) {
        const std::size_t count = transcript.size() - at < chunk ? transcript.size() - at : chunk;
        if (std::fwrite(transcript.data() + at, 1, count, stdout) != count)
            return 1;
    }
    std::fflush(stdout);
    return 0;
}
