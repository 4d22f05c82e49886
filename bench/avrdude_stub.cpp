// SPDX-License-Identifier: GPL-3.0-or-later
// avrdude as the operation-overhead benchmark sees it: a run of known length. Prints a short
// avrdude-like transcript around a pause, and answers "-U <mem>:r:<file>:d" reads.
//
// Environment:
//   QELTA_BENCH_AVRDUDE_MS  length of the pause in milliseconds (default 0)
//   QELTA_BENCH_FUSES       values of the reads, e.g. "lfuse=225,hfuse=217,efuse=1,lock=63";
//                           a memory not listed leaves no file
//   QELTA_BENCH_ENDLESS     when set, prints an unresponsive programmer's retries without end, as
//                           fast as the reader takes them, instead of a run
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string FuseValue(const std::string& fuses, const std::string& mem)
{
    const std::string key = mem + "=";
    for (std::size_t at = 0; at < fuses.size();) {
        std::size_t end = fuses.find(',', at);
        if (end == std::string::npos)
            end = fuses.size();
        if (fuses.compare(at, key.size(), key) == 0)
            return fuses.substr(at + key.size(), end - at - key.size());
        at = end + 1;
    }
    return "";
}

// "lfuse:r:/path/lowbyte.hex:d"
void ServeRead(const std::string& spec, const std::string& fuses)
{
    const std::size_t first = spec.find(':');
    if (first == std::string::npos || spec.compare(first, 3, ":r:") != 0 || spec.size() < first + 5
        || spec.compare(spec.size() - 2, 2, ":d") != 0)
        return;
    const std::string value = FuseValue(fuses, spec.substr(0, first));
    if (!value.empty())
        std::ofstream(spec.substr(first + 3, spec.size() - 2 - first - 3), std::ios::binary) << value << "\n";
}

// A programmer that never answers: avrdude retries and says so, over and over.
[[noreturn]] void RetryForever()
{
    std::string block;
    for (int i = 0; block.size() < 64 * 1024; ++i) {
        block += "avrdude: ser_recv(): programmer is not responding\n";
        block += "avrdude: stk500_recv(): programmer is not responding, retrying " + std::to_string(i) + "\n";
    }
    for (;;) {
        if (std::fwrite(block.data(), 1, block.size(), stderr) != block.size())
            std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QELTA_BENCH_ENDLESS"))
        RetryForever();
    const char* ms = std::getenv("QELTA_BENCH_AVRDUDE_MS");
    const char* fuses = std::getenv("QELTA_BENCH_FUSES");
    std::fputs("\navrdude: AVR device initialized and ready to accept instructions\n\n", stderr);
    for (int step = 0; step <= 50; step += 10)
        std::fprintf(stderr, "\rReading | %s%s | %d%% 0.0%ds", std::string(step, '#').c_str(),
            std::string(50 - step, ' ').c_str(), step * 2, step / 10);
    std::fputs("\n\navrdude: Device signature = 0x1e930a (probably m88)\n", stderr);
    std::fflush(stderr);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms ? std::atoi(ms) : 0));
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "-U")
            ServeRead(argv[++i], fuses ? fuses : "");
    }
    std::fputs("\navrdude done.  Thank you.\n\n", stderr);
    return 0;
}
