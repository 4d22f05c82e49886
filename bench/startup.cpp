// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up time of a windowed program, measured from outside on an X display (Xvfb): from just
// before the process is spawned until its top-level window is mapped, and until that window
// first shows painted content. Also the process's peak resident memory (VmHWM) at that moment.
//
//   qelta_bench_startup [--runs N] [--warmup N] [--app BUILD_DIR [--language zh|en] [--port-gone]] PROGRAM
//
// With --app, each run starts a copy of PROGRAM placed in a throw-away application folder made
// from BUILD_DIR: bin/ (avrdude, the driver scripts and the avrdude parts an earlier start kept),
// part/ (the part descriptions) and a config.ini selecting USBasp and ATmega88. The program's window is built, its part description
// loaded and its labels set before it is shown, so its first paint shows the ready window.
// --language adds that "language" key to the config.ini (en: the window is built with the
// embedded English translation loaded). --port-gone makes the config.ini remember a serial adapter
// on a port that is not there: the window then says so in its console at start, and counts as
// ready only once that line is painted too.
//
// Prints one line per measured run: "map_ms=<ms> paint_ms=<ms> hwm_mib=<MiB> cpu_ms=<ms>", the
// last being the CPU time the process's threads had used by then: unlike the times from outside,
// it hardly changes when other work shares the machine.
//
// Linux and X11 only: it reads /proc and watches the display's root window.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Bounds every wait, so that a program that never shows a window fails the run instead of
// blocking it. Not a measurement.
constexpr auto Guard = std::chrono::seconds(30);

// Where the four fuse labels sit in the window (the fuse panel); the window counts as painted
// once this strip is no longer one flat colour. Inside any window of at least this size.
constexpr int StripX = 16;
constexpr int StripY = 137;
constexpr int StripWidth = 343;
constexpr int StripHeight = 20;

// The first line of the output console, for a window that starts with a line in it.
constexpr int ConsoleX = 12;
constexpr int ConsoleY = 372;
constexpr int ConsoleWidth = 490;
constexpr int ConsoleHeight = 14;

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "qelta_bench_startup: %s\n", message.c_str());
    std::exit(1);
}

double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double PeakMemoryMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

// A throw-away application folder around a copy of the program.
class AppFolder {
public:
    AppFolder(const fs::path& buildDir, const fs::path& program, const std::string& language, bool portGone)
    {
        std::string pattern = (fs::temp_directory_path() / "qelta-startup-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            Fail("cannot create a temporary folder");
        m_root = pattern;
        fs::create_directories(m_root / "bin");
        fs::create_directories(m_root / "part");
        for (const auto& entry : fs::directory_iterator(buildDir / "part"))
            fs::copy_file(entry.path(), m_root / "part" / entry.path().filename());
        for (const char* script : { "status_giveio.sh", "install_giveio.sh" })
            fs::copy_file(buildDir / "bin" / script, m_root / "bin" / script);
        std::error_code ignored;
        const fs::path avrdude = buildDir / "bin" / "avrdude";
        if (fs::exists(avrdude, ignored))
            fs::create_symlink(fs::canonical(avrdude), m_root / "bin" / "avrdude", ignored);
        // The parts that avrdude knows beyond the program's table, as an earlier start kept them:
        // the device list is then as full at start as a user's.
        if (fs::exists(buildDir / "bin" / "avrdude-parts.txt", ignored))
            fs::copy_file(buildDir / "bin" / "avrdude-parts.txt", m_root / "bin" / "avrdude-parts.txt", ignored);
        std::ofstream config(m_root / "config.ini");
        config << "[System]\nprogrammer=1\nport=0\nmcu=5\nflash=\neeprom=\n";
        if (!language.empty())
            config << "language=" << language << "\n";
        if (portGone)
            config << "adapter=stk500v1\nserialport=" << (m_root / "ttyGONE0").string() << "\n";
        // A copy, not a link: the program finds its folder from its own executable's real path.
        m_program = m_root / program.filename();
        fs::copy_file(program, m_program);
    }
    ~AppFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    const fs::path& program() const { return m_program; }

private:
    fs::path m_root;
    fs::path m_program;
};

// CPU time used by the process's living threads, from the scheduler's nanosecond counters.
double CpuMs(pid_t pid)
{
    double ns = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        double running = 0;
        if (stat >> running)
            ns += running;
    }
    return ns / 1e6;
}

std::optional<long> WindowPid(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<long> pid;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

// Waits for the next event on the display; false when the guard time has passed.
bool NextEvent(Display* display, XEvent& event, Clock::time_point deadline)
{
    while (!XPending(display)) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return false;
        const int fd = ConnectionNumber(display);
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        timeval timeout { 0, 100000 };
        select(fd + 1, &fds, nullptr, nullptr, &timeout);
    }
    XNextEvent(display, &event);
    return true;
}

// Whether the window shows more than one colour in the rectangle (x, y, w, h) of its own.
bool IsPainted(Display* display, Window window, int x0, int y0, int w, int h)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    const int width = std::min(w, attributes.width - x0);
    const int height = std::min(h, attributes.height - y0);
    if (width <= 0 || height <= 0)
        return false;
    XImage* image = XGetImage(display, window, x0, y0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool flat = true;
    for (int y = 0; y < height && flat; ++y) {
        for (int x = 0; x < width && flat; ++x)
            flat = XGetPixel(image, x, y) == first;
    }
    XDestroyImage(image);
    return !flat;
}

bool IsReady(Display* display, Window window, bool consoleLine)
{
    return IsPainted(display, window, StripX, StripY, StripWidth, StripHeight)
        && (!consoleLine || IsPainted(display, window, ConsoleX, ConsoleY, ConsoleWidth, ConsoleHeight));
}

struct Result {
    double mapMs = 0;
    double paintMs = 0;
    double peakMiB = 0;
    double cpuMs = 0;
};

Result MeasureOnce(Display* display, const fs::path& program, bool consoleLine)
{
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);

    // The child must draw on this display, not offscreen.
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "QT_QPA_PLATFORM=", 16) != 0)
            environment.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = { path.data(), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    const auto start = Clock::now();
    const auto deadline = start + Guard;
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        Fail("cannot start " + path);
    posix_spawn_file_actions_destroy(&actions);

    Result result;
    Window window = None;
    XEvent event;
    while (window == None) {
        if (!NextEvent(display, event, deadline))
            Fail("no window of " + path + " was mapped");
        if (event.type == MapNotify && event.xmap.event == root && WindowPid(display, event.xmap.window) == pid) {
            result.mapMs = MsBetween(start, Clock::now());
            window = event.xmap.window;
        }
    }
    while (!IsReady(display, window, consoleLine)) {
        if (Clock::now() > deadline)
            Fail("the window of " + path + " was never painted");
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    result.paintMs = MsBetween(start, Clock::now());
    result.peakMiB = PeakMemoryMiB(pid);
    result.cpuMs = CpuMs(pid);

    XSelectInput(display, root, NoEventMask);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 10;
    int warmup = 1;
    std::optional<fs::path> buildDir;
    std::optional<fs::path> program;
    std::string language;
    bool portGone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--warmup" && i + 1 < argc)
            warmup = std::atoi(argv[++i]);
        else if (arg == "--app" && i + 1 < argc)
            buildDir = fs::absolute(argv[++i]);
        else if (arg == "--language" && i + 1 < argc)
            language = argv[++i];
        else if (arg == "--port-gone")
            portGone = true;
        else
            program = fs::absolute(arg);
    }
    if (!program)
        Fail("usage: qelta_bench_startup [--runs N] [--warmup N] [--app BUILD_DIR [--language zh|en] [--port-gone]] "
             "PROGRAM");

    Display* display = XOpenDisplay(nullptr);
    if (!display)
        Fail("cannot open the X display (set DISPLAY, e.g. to an Xvfb started with -br)");

    std::optional<AppFolder> folder;
    if (buildDir)
        folder.emplace(*buildDir, *program, language, portGone);
    const fs::path started = folder ? folder->program() : *program;

    for (int run = 0; run < warmup + runs; ++run) {
        const Result result = MeasureOnce(display, started, portGone);
        if (run >= warmup)
            std::printf("map_ms=%.2f paint_ms=%.2f hwm_mib=%.2f cpu_ms=%.2f\n", result.mapMs, result.paintMs,
                result.peakMiB, result.cpuMs);
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
