// SPDX-License-Identifier: GPL-3.0-or-later
#include "Transcript.h"

#include <cstdio>

namespace {

void AppendProgressBar(std::string& out, const char* caption)
{
    char buffer[128];
    for (int step = 0; step <= 50; ++step) {
        std::snprintf(buffer, sizeof buffer, "\r%s | %s%s | %d%% %.2fs", caption,
            std::string(static_cast<std::size_t>(step), '#').c_str(),
            std::string(static_cast<std::size_t>(50 - step), ' ').c_str(), step * 2, step * 0.01);
        out += buffer;
    }
    out += "\n\n";
}

void AppendHeader(std::string& out)
{
    out += "\navrdude: Version 7.1\n"
           "         Copyright the AVRDUDE authors;\n"
           "         see https://github.com/avrdudes/avrdude/blob/main/AUTHORS\n\n"
           "         System wide configuration file is /etc/avrdude.conf\n"
           "         User configuration file is /root/.avrduderc\n\n"
           "         Using Port                    : usb\n"
           "         Using Programmer              : usbasp\n"
           "avrdude: seen device from vendor ->www.fischl.de<-\n"
           "avrdude: seen product ->USBasp<-\n"
           "         AVR Part                      : ATmega8\n"
           "         Chip Erase delay              : 10000 us\n"
           "         PAGEL                         : PD7\n"
           "         BS2                           : PC2\n"
           "         RESET disposition             : dedicated\n"
           "         RETRY pulse                   : SCK\n"
           "         Serial program mode           : yes\n"
           "         Parallel program mode         : yes\n"
           "         Timeout                       : 200\n"
           "         StabDelay                     : 100\n"
           "         CmdexeDelay                   : 25\n"
           "         SyncLoops                     : 32\n"
           "         PollIndex                     : 3\n"
           "         PollValue                     : 0x53\n"
           "         Memory Detail                 :\n\n"
           "                                           Block Poll               Page                       Polled\n"
           "           Memory Type Alias    Mode Delay Size  Indx Paged  Size   Size #Pages MinW  MaxW   ReadBack\n"
           "           ----------- -------- ---- ----- ----- ---- ------ ------ ---- ------ ----- ----- ---------\n"
           "           eeprom                  4    20   128    0 no        512    4      0  9000  9000 0xff 0xff\n"
           "           flash                  33    10    64    0 yes      8192   64    128  4500  4500 0xff 0x00\n"
           "           lfuse                   0     0     0    0 no          1    1      0  2000  2000 0x00 0x00\n"
           "           hfuse                   0     0     0    0 no          1    1      0  2000  2000 0x00 0x00\n"
           "           lock                    0     0     0    0 no          1    1      0  2000  2000 0x00 0x00\n"
           "           signature               0     0     0    0 no          3    1      0     0     0 0x00 0x00\n\n"
           "         Programmer Type : usbasp\n"
           "         Description     : USBasp, http://www.fischl.de/usbasp/\n\n"
           "avrdude: auto set sck period (because given equals null)\n"
           "avrdude: AVR device initialized and ready to accept instructions\n\n";
}

void AppendDump(std::string& out, unsigned& address, int lines)
{
    char buffer[128];
    for (int i = 0; i < lines; ++i, address += 16) {
        int length = std::snprintf(buffer, sizeof buffer,
            "avrdude: usbasp_program_paged_load(\"flash\", 0x%04x, 16)\n"
            "%04x  ",
            address & 0xffff, address & 0xffff);
        out.append(buffer, static_cast<std::size_t>(length));
        std::string ascii;
        for (unsigned b = 0; b < 16; ++b) {
            const unsigned value = (address * 7 + b * 13) & 0xff;
            length = std::snprintf(buffer, sizeof buffer, b == 8 ? " %02x " : "%02x ", value);
            out.append(buffer, static_cast<std::size_t>(length));
            ascii += value >= 32 && value < 127 ? static_cast<char>(value) : '.';
        }
        out += " |" + ascii + "|\n";
    }
}

} // namespace

std::string MakeTranscript(std::size_t size)
{
    std::string out;
    out.reserve(size + 8192);
    unsigned address = 0;
    while (out.size() < size) {
        AppendHeader(out);
        AppendProgressBar(out, "Reading");
        out += "avrdude: Device signature = 0x1e9307 (probably m8)\navrdude: reading flash memory:\n\n";
        AppendDump(out, address, 64);
        AppendProgressBar(out, "Reading");
        out += "avrdude: writing output file \"bin/flash.hex\"\n\navrdude done.  Thank you.\n\n";
    }
    out.resize(size);
    return out;
}
