// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for avrdude in tests. Standard C++ only, so it builds wherever the program does.
//
// Environment:
//   FAKE_AVRDUDE_LOG      file to which each invocation appends "ARG <arg>" per argument, then "END",
//                         in one write, so that runs at the same time never mix their lines
//   FAKE_AVRDUDE_VERSION  version shown by "-?" (default 7.1)
//   FAKE_AVRDUDE_FUSES    values for "-U <mem>:r:<file>:d" reads, e.g. "lfuse=225,hfuse=217,efuse=1,lock=63";
//                         a memory not listed leaves no file, the value "empty" an empty one; a "/"
//                         stands for the "," between the bytes of a longer memory ("lock=92/197/197/92")
//   FAKE_AVRDUDE_SIGNATURE six hex digits served to "-U signature:r:<file>:h" as avrdude writes them
//                         ("1e950f" -> "0x1e,0x95,0xf"); not set, no file is left
//   FAKE_AVRDUDE_SCRIPT   file with commands to run instead of the default transcript
//   FAKE_AVRDUDE_PROGRAMMERS  the programmer ids "-c ?" lists, comma-separated (default
//                         "pony-stk200,stk200,usbasp": a build with parallel-port support)
//   FAKE_AVRDUDE_PARTS    file printed to standard output for the developer listing of every part
//                         ("-p */St", avrdude 7.1 and later), exit code 0; not set, that option
//                         is refused as avrdude 6.3 refuses it (exit code 1)
//   FAKE_AVRDUDE_PART_IDS the part ids "-p ?" lists, comma-separated (default "m328p"), after
//   FAKE_AVRDUDE_CONF     the configuration file "-v" names, in avrdude 6.3's words (not set: none)
//   FAKE_AVRDUDE_INPUTS   when set, each "-U <mem>:w:<file>:<format>" input file is opened as
//                         avrdude would open it (the name as the C library gets it): the log gets
//                         "READ <file> <bytes>", or the run ends with avrdude's "is not readable"
//   FAKE_AVRDUDE_CHIPS    file to which each run that writes the EEPROM appends, in one write, the
//                         line "CHIP <port> <the EEPROM input file in hex>" before anything else
//                         runs: what went into the chip in that adapter, for a soak to check
//
// "-?" prints the usage to standard error and exits with 0, as avrdude 7.1 does; "-c ?" prints
// the programmer list to standard error and exits with 1, as avrdude does. Otherwise the
// "-U" reads are served first (decimal values for "d", a small Intel HEX image for flash and
// eeprom with "i"), then the script runs, or a short avrdude-like transcript with a progress bar
// redrawn by carriage returns is printed (exit code 0).
//
// Script: one command per line, the command word, one blank, then its argument. Empty lines and
// lines starting with '#' are skipped. TEXT takes C escapes: \n \r \t \b \a \0 \\ \xHH.
//   out TEXT           write TEXT to standard output
//   err TEXT           write TEXT to standard error
//   hex HEX            write raw bytes given as hex digits (blanks allowed) to standard output
//   fill N TEXT        write N bytes to standard output, repeating TEXT (in large writes)
//   sleep MS           pause for MS milliseconds
//   flush              flush both streams (they are unbuffered anyway)
//   closeout           close standard output
//   touch PATH         create the file PATH (a marker that the fake got this far)
//   waitfor PATH       wait until the file PATH exists (the test says when to go on)
//                      (in both, "%P" stands for the -P port with every character but letters
//                      and digits as "_": "usb:A" -> "usb_A", so each lane has its own file)
//   exit N             end with exit code N (the end of the script is "exit 0")
//   crash              die of a signal (SIGSEGV)
//   hang               sleep forever
// Writes that fail (for instance after the reader went away) are ignored.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

void Write(std::FILE* stream, const std::string& bytes)
{
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Unescape(const std::string& text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
        case 'n':
            result += '\n';
            break;
        case 'r':
            result += '\r';
            break;
        case 't':
            result += '\t';
            break;
        case 'b':
            result += '\b';
            break;
        case 'a':
            result += '\a';
            break;
        case '0':
            result += '\0';
            break;
        case 'x': {
            int value = 0;
            int digits = 0;
            while (digits < 2 && i + 1 < text.size() && HexDigit(text[i + 1]) >= 0) {
                value = value * 16 + HexDigit(text[++i]);
                ++digits;
            }
            result += static_cast<char>(value);
            break;
        }
        default:
            result += c;
            break;
        }
    }
    return result;
}

std::string FromHex(const std::string& hex)
{
    std::string result;
    int high = -1;
    for (char c : hex) {
        const int digit = HexDigit(c);
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            result += static_cast<char>(high * 16 + digit);
            high = -1;
        }
    }
    return result;
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}

// ":10000000" ... one 16-byte data record and the end record, checksums included.
std::string TinyIntelHex()
{
    static const char hexDigits[] = "0123456789ABCDEF";
    std::vector<unsigned> record = { 0x10, 0x00, 0x00, 0x00 };
    for (unsigned i = 0; i < 16; ++i)
        record.push_back((0x0C + i * 7) & 0xFF);
    unsigned sum = 0;
    for (unsigned byte : record)
        sum += byte;
    record.push_back((0x100 - (sum & 0xFF)) & 0xFF);
    std::string line = ":";
    for (unsigned byte : record) {
        line += hexDigits[byte >> 4];
        line += hexDigits[byte & 15];
    }
    return line + "\n:00000001FF\n";
}

// Value of mem in "lfuse=225,hfuse=217,...", or an empty string.
std::string FuseValue(const std::string& fuses, const std::string& mem)
{
    size_t start = 0;
    while (start <= fuses.size()) {
        size_t end = fuses.find(',', start);
        if (end == std::string::npos)
            end = fuses.size();
        const std::string item = fuses.substr(start, end - start);
        const size_t equals = item.find('=');
        if (equals != std::string::npos && item.substr(0, equals) == mem)
            return item.substr(equals + 1);
        start = end + 1;
    }
    return "";
}

// "-U mem:op:file[:format]"; the file may hold colons itself (a drive letter).
void ServeMemoryRead(const std::string& spec)
{
    const size_t first = spec.find(':');
    if (first == std::string::npos || spec.compare(first, 3, ":r:") != 0)
        return;
    const std::string mem = spec.substr(0, first);
    std::string file = spec.substr(first + 3);
    std::string format;
    const size_t last = file.rfind(':');
    if (last != std::string::npos && file.size() - last == 2) {
        format = file.substr(last + 1);
        file.erase(last);
    }
    if (format == "d") {
        std::string value = FuseValue(Env("FAKE_AVRDUDE_FUSES"), mem);
        std::replace(value.begin(), value.end(), '/', ',');
        if (value == "empty")
            WriteFile(file, "");
        else if (!value.empty())
            WriteFile(file, value + "\n");
    } else if (format == "i" && (mem == "flash" || mem == "eeprom")) {
        WriteFile(file, TinyIntelHex());
    } else if (format == "h" && mem == "signature") {
        const std::string digits = Env("FAKE_AVRDUDE_SIGNATURE");
        if (digits.size() != 6)
            return;
        std::string text;
        for (size_t i = 0; i < 6; i += 2) {
            const unsigned value = static_cast<unsigned>(std::stoul(digits.substr(i, 2), nullptr, 16));
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%x", value);
            text += (i ? "," : "") + std::string(byte);
        }
        WriteFile(file, text + "\n");
    }
}

// "-U mem:w:file:format": opens the file avrdude would read. False when it cannot be read.
bool OpenInput(const std::string& spec, const std::string& log)
{
    const size_t first = spec.find(':');
    const size_t last = spec.rfind(':');
    if (first == std::string::npos || spec.compare(first, 3, ":w:") != 0 || last <= first + 2)
        return true;
    const std::string format = spec.substr(last + 1);
    if (format == "m")
        return true;
    const std::string file = spec.substr(first + 3, last - first - 3);
    std::ifstream input(file, std::ios::binary);
    if (!input) {
        Write(stderr, "avrdude error: file " + file + " is not readable\n");
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    if (!log.empty()) {
        std::ofstream out(log, std::ios::binary | std::ios::app);
        out << "READ " << file << " " << bytes.size() << "\n";
    }
    return true;
}

void PrintUsage()
{
    std::string usage = "Usage: avrdude [options]\n"
                        "Options:\n"
                        "  -p <partno>                Specify AVR device\n"
                        "  -b <baudrate>              Override RS-232 baud rate\n"
                        "  -B <bitclock>              Specify bit clock period (us)\n"
                        "  -C <config-file>           Specify location of configuration file\n"
                        "  -c <programmer>            Specify programmer type\n"
                        "  -D                         Disable auto erase for flash memory; implies -A\n"
                        "  -P <port>                  Specify connection port\n"
                        "  -F                         Override invalid signature or initialisation check\n"
                        "  -e                         Perform a chip erase\n"
                        "  -U <memtype>:r|w|v:<filename>[:format]\n"
                        "                             A memory operation\n"
                        "  -n                         Do not write anything to the device\n"
                        "  -V                         Do not verify\n"
                        "  -E <exitspec>[,<exitspec>] Programmer exit modes\n"
                        "  -v                         Verbose output; -v -v for more\n"
                        "  -q                         Quell progress output; -q -q for less\n"
                        "  -?                         Display this usage\n"
                        "\n";
    std::string version = Env("FAKE_AVRDUDE_VERSION");
    if (version.empty())
        version = "7.1";
    usage += "avrdude version " + version + ", URL: <https://github.com/avrdudes/avrdude>\n";
    Write(stderr, usage);
}

void PrintTranscript()
{
    Write(stderr, "\navrdude: AVR device initialized and ready to accept instructions\n\n");
    const std::string head = "Reading | ";
    for (int step = 0; step <= 50; step += 10) {
        std::string bar = "\r" + head + std::string(static_cast<size_t>(step), '#')
            + std::string(static_cast<size_t>(50 - step), ' ') + " | " + std::to_string(step * 2) + "% 0.0"
            + std::to_string(step / 10) + "s";
        Write(stderr, bar);
    }
    Write(stderr, "\n\navrdude: Device signature = 0x1e9307 (probably m8)\n");
    Write(stderr, "\navrdude done.  Thank you.\n\n");
}

// avrdude's list of ids after its heading: "  id   = what\n" for each comma-separated id.
std::string IdList(const std::string& heading, const std::string& ids, size_t width, const std::string& what)
{
    std::string list = heading;
    size_t start = 0;
    while (start <= ids.size()) {
        size_t end = ids.find(',', start);
        if (end == std::string::npos)
            end = ids.size();
        const std::string id = ids.substr(start, end - start);
        if (!id.empty())
            list += "  " + id + std::string(id.size() < width ? width - id.size() : 1, ' ') + " = " + id + what + "\n";
        start = end + 1;
    }
    return list + "\n";
}

void PrintProgrammers()
{
    std::string ids = Env("FAKE_AVRDUDE_PROGRAMMERS");
    if (ids.empty())
        ids = "pony-stk200,stk200,usbasp";
    Write(stderr, IdList("\nValid programmers are:\n", ids, 18, " programmer"));
}

int PrintParts(bool verbose)
{
    std::string text;
    const std::string conf = Env("FAKE_AVRDUDE_CONF");
    if (verbose && !conf.empty())
        text += "\navrdude: Version 6.3\n         System wide configuration file is \"" + conf + "\"\n\n";
    std::string ids = Env("FAKE_AVRDUDE_PART_IDS");
    if (ids.empty())
        ids = "m328p";
    Write(stderr, text + IdList("Valid parts are:\n", ids, 10, ""));
    return 1;
}

int PrintPartListing()
{
    const std::string path = Env("FAKE_AVRDUDE_PARTS");
    if (path.empty()) {
        Write(stderr, "avrdude: AVR Part \"*/St\" not found.\n");
        return 1;
    }
    std::ifstream file(path, std::ios::binary);
    const std::string listing((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Write(stdout, listing);
    return 0;
}

[[noreturn]] void Hang()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

std::string g_port; // the -P argument, for "%P"

std::string WithPort(std::string text)
{
    std::string port = g_port;
    for (char& c : port) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    for (size_t at = text.find("%P"); at != std::string::npos; at = text.find("%P", at + port.size()))
        text.replace(at, 2, port);
    return text;
}

int RunScript(const std::string& path)
{
    std::ifstream script(path, std::ios::binary);
    if (!script) {
        Write(stderr, "fake_avrdude: cannot open script " + path + "\n");
        return 99;
    }
    std::string line;
    while (std::getline(script, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t blank = line.find(' ');
        const std::string command = line.substr(0, blank);
        const std::string argument = blank == std::string::npos ? "" : line.substr(blank + 1);

        if (command == "out") {
            Write(stdout, Unescape(argument));
        } else if (command == "err") {
            Write(stderr, Unescape(argument));
        } else if (command == "hex") {
            Write(stdout, FromHex(argument));
        } else if (command == "fill") {
            const size_t split = argument.find(' ');
            size_t remaining = std::stoull(argument.substr(0, split));
            const std::string pattern = Unescape(split == std::string::npos ? "x" : argument.substr(split + 1));
            std::string chunk;
            while (chunk.size() < 65536)
                chunk += pattern;
            while (remaining > 0) {
                const size_t count = remaining < chunk.size() ? remaining : chunk.size();
                std::fwrite(chunk.data(), 1, count, stdout);
                remaining -= count;
            }
            std::fflush(stdout);
        } else if (command == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoll(argument)));
        } else if (command == "flush") {
            std::fflush(stdout);
            std::fflush(stderr);
        } else if (command == "closeout") {
            std::fclose(stdout);
        } else if (command == "touch") {
            WriteFile(WithPort(argument), "");
        } else if (command == "waitfor") {
            while (!std::ifstream(WithPort(argument)))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else if (command == "exit") {
            return std::atoi(argument.c_str());
        } else if (command == "crash") {
#ifdef _WIN32
            // Ends as a crashed process does, with an exception code (access violation), but
            // without Windows' error reporting or Wine's debugger stepping in; raise() on
            // Windows only exits with code 3.
            std::_Exit(static_cast<int>(0xC0000005u));
#endif
            // Default action, so that no crash handler (a sanitizer's, say) turns it into an exit.
            std::signal(SIGSEGV, SIG_DFL);
            std::raise(SIGSEGV);
            std::abort();
        } else if (command == "hang") {
            Hang();
        } else {
            Write(stderr, "fake_avrdude: unknown script command " + command + "\n");
            return 98;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);

    const std::string log = Env("FAKE_AVRDUDE_LOG");
    if (!log.empty()) {
        std::string record;
        for (int i = 1; i < argc; ++i)
            record += "ARG " + std::string(argv[i]) + "\n";
        record += "END\n";
        std::ofstream file(log, std::ios::binary | std::ios::app);
        file.write(record.data(), static_cast<std::streamsize>(record.size()));
    }

    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-P" && i + 1 < args.size())
            g_port = args[i + 1];
        else if (args[i].size() > 2 && args[i].compare(0, 2, "-P") == 0)
            g_port = args[i].substr(2);
    }
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-?") {
            PrintUsage();
            return 0;
        }
        if ((args[i] == "-c" && i + 1 < args.size() && args[i + 1] == "?") || args[i] == "-c?") {
            PrintProgrammers();
            return 1;
        }
        if (args[i] == "-p" && i + 1 < args.size() && args[i + 1] == "*/St")
            return PrintPartListing();
        if (args[i] == "-p" && i + 1 < args.size() && args[i + 1] == "?")
            return PrintParts(std::find(args.begin(), args.end(), "-v") != args.end());
    }
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-U" && i + 1 < args.size())
            ServeMemoryRead(args[++i]);
        else if (args[i].size() > 2 && args[i].compare(0, 2, "-U") == 0)
            ServeMemoryRead(args[i].substr(2));
    }

    if (!Env("FAKE_AVRDUDE_INPUTS").empty()) {
        for (size_t i = 0; i + 1 < args.size(); ++i) {
            if (args[i] == "-U" && !OpenInput(args[i + 1], log))
                return 1;
        }
    }

    const std::string chips = Env("FAKE_AVRDUDE_CHIPS");
    if (!chips.empty()) {
        for (size_t i = 0; i + 1 < args.size(); ++i) {
            const std::string& write = args[i + 1];
            if (args[i] != "-U" || write.compare(0, 9, "eeprom:w:") != 0)
                continue;
            const size_t last = write.rfind(':');
            std::ifstream input(write.substr(9, last - 9), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
            std::string record = "CHIP " + g_port + " ";
            for (const unsigned char c : bytes) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02x", c);
                record += hex;
            }
            record += "\n";
            std::ofstream file(chips, std::ios::binary | std::ios::app);
            file.write(record.data(), static_cast<std::streamsize>(record.size()));
        }
    }

    const std::string script = Env("FAKE_AVRDUDE_SCRIPT");
    if (!script.empty())
        return RunScript(script);
    PrintTranscript();
    return 0;
}
