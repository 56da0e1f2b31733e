// Times start-up to the first painted frame: Harkel against a plain Qt Widgets window with the
// same kinds of widgets, started in turn on the same X display.
//
//   harkel-startup-bench [--runs N] [--program PATH] [--bare PATH] [--settings FILE]
//                        [--frames DIR] [-- ARGUMENTS FOR THE PROGRAM...]
//
// Needs DISPLAY: an X server with nothing else drawing on it and no window manager, such as
//   Xvfb :95 -screen 0 1600x1000x24 -br &
//   DISPLAY=:95 harkel-startup-bench --runs 15
//
// Each run starts a program with its own empty XDG_CONFIG_HOME and XDG_DATA_HOME (with
// --settings, a copy of FILE as Harkel's settings file there) and reads the screen's middle row
// every quarter millisecond until a pixel differs from what it was before the start. Both
// programs' windows have no background of their own (Qt maps them so), so mapping a window
// changes no pixel: the first change is the program's first frame put on the screen. The time
// from the fork to then is the run's figure, with the processor time the program's threads had
// used by then and the time its first window was mapped.
//
// A first frame could be a blank window painted early and filled later, so the run goes on:
// the whole screen is read at the first change and then every 5 ms until it has stayed the same
// for 500 ms. The time of the last change is the settled figure, and the run counts as complete
// when the frame read at the first change is the settled one. The program is then killed and the
// screen waits to be clear again.
//
// Runs come in pairs, N after one warm-up pair, the program first in even pairs and the bare
// window first in odd ones; the ratio is taken pair by pair and its median printed.
//
// Output: a line per run to standard error, then one line to standard output:
//   runs=<n> program_ms=<median> bare_ms=<median> ratio=<median of pairs> ratio_min=..
//   ratio_max=.. program_settled_ms=.. bare_settled_ms=.. program_map_ms=.. bare_map_ms=..
//   program_cpu_ms=.. bare_cpu_ms=.. program_complete=<runs>/<n> bare_complete=<runs>/<n>
// With --frames DIR, the first and settled frames of the last pair are written there as
// program-first.ppm, program-settled.ppm, bare-first.ppm and bare-settled.ppm.
// Defaults: harkel and harkel-bare-window beside this program.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* Usage =
    "Usage: harkel-startup-bench [--runs N] [--program PATH] [--bare PATH] [--settings FILE]\n"
    "                            [--frames DIR] [-- ARGUMENTS FOR THE PROGRAM...]\n";

constexpr auto FramePoll = std::chrono::microseconds(250);
constexpr auto SettlePoll = std::chrono::milliseconds(5);
constexpr auto SettleQuiet = std::chrono::milliseconds(500);
constexpr auto SettleLimit = std::chrono::seconds(5);

struct Options
{
    int Runs = 10;
    std::string Program;
    std::string Bare;
    std::string Settings;
    std::string Frames;
    std::vector<std::string> Arguments;
};

std::string Beside(const char* self, const char* name)
{
    return (std::filesystem::path(self).parent_path() / name).string();
}

std::optional<Options> Parse(int argc, char** argv)
{
    Options options;
    options.Program = Beside(argv[0], "harkel");
    options.Bare = Beside(argv[0], "harkel-bare-window");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            options.Arguments.assign(argv + i + 1, argv + argc);
            break;
        }
        if (i + 1 >= argc)
            return std::nullopt;
        const char* value = argv[++i];
        if (arg == "--runs")
            options.Runs = std::max(1, std::atoi(value));
        else if (arg == "--program")
            options.Program = value;
        else if (arg == "--bare")
            options.Bare = value;
        else if (arg == "--settings")
            options.Settings = value;
        else if (arg == "--frames")
            options.Frames = value;
        else
            return std::nullopt;
    }
    return options;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double MsSince(Clock::time_point start, Clock::time_point then)
{
    return std::chrono::duration<double, std::milli>(then - start).count();
}

// A rectangle of the screen as pixel values, row after row.
struct Frame
{
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    bool operator==(const Frame&) const = default;
};

class ScreenReader
{
public:
    explicit ScreenReader(Display* display)
        : m_display(display), m_root(DefaultRootWindow(display)),
          m_width(DisplayWidth(display, DefaultScreen(display))),
          m_height(DisplayHeight(display, DefaultScreen(display)))
    {}

    // The middle row: cheap enough to read every quarter millisecond.
    Frame MiddleRow() const { return Read(m_height / 2, 1); }
    Frame Whole() const { return Read(0, m_height); }

private:
    Frame Read(int y, int height) const
    {
        Frame frame{m_width, height, {}};
        frame.Pixels.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(height));
        XImage* image = XGetImage(m_display, m_root, 0, y, static_cast<unsigned>(m_width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image)
            return frame;
        std::size_t i = 0;
        for (int row = 0; row < height; ++row) {
            if (image->bits_per_pixel == 32) { // the usual depth 24: copied row by row
                const auto* pixels = reinterpret_cast<const std::uint32_t*>(
                    image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line);
                std::copy(pixels, pixels + m_width, frame.Pixels.begin() + i);
                i += static_cast<std::size_t>(m_width);
                continue;
            }
            for (int x = 0; x < m_width; ++x)
                frame.Pixels[i++] = static_cast<std::uint32_t>(XGetPixel(image, x, row));
        }
        XDestroyImage(image);
        return frame;
    }

    Display* m_display;
    Window m_root;
    int m_width;
    int m_height;
};

void WritePpm(const Frame& frame, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << frame.Width << ' ' << frame.Height << "\n255\n";
    for (const std::uint32_t pixel : frame.Pixels) {
        const char rgb[3] = {static_cast<char>((pixel >> 16) & 0xff),
                             static_cast<char>((pixel >> 8) & 0xff),
                             static_cast<char>(pixel & 0xff)};
        out.write(rgb, 3);
    }
}

// Processor time of every thread of a process so far, from the scheduler's own accounting.
double ProcessCpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (!directory)
        return 0;
    double total = 0;
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        unsigned long long nanoseconds = 0;
        if (stat >> nanoseconds)
            total += static_cast<double>(nanoseconds) / 1e6;
    }
    closedir(directory);
    return total;
}

struct Run
{
    double Ms = 0;
    double SettledMs = 0;
    double MapMs = 0;
    double CpuMs = 0;
    bool Painted = false;
    bool Complete = false;
    Frame First;
    Frame Settled;
};

// The first window mapped on the root since the last call, as the time it was seen.
std::optional<Clock::time_point> SeenMap(Display* display)
{
    std::optional<Clock::time_point> seen;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !seen)
            seen = Clock::now();
    }
    return seen;
}

Run StartAndWaitForFrame(Display* display, const ScreenReader& screen,
                         const std::vector<std::string>& command, const std::string& home)
{
    const Frame before = screen.MiddleRow();
    const Frame wholeBefore = screen.Whole();
    SeenMap(display); // drop what came before
    std::vector<char*> argv;
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Run run;
    if (child < 0)
        return run;
    std::optional<Clock::time_point> mapped;
    while (Clock::now() - start < std::chrono::seconds(20)) {
        if (!mapped)
            mapped = SeenMap(display);
        if (screen.MiddleRow() != before) {
            const Clock::time_point painted = Clock::now();
            run.Ms = MsSince(start, painted);
            run.CpuMs = ProcessCpuMs(child);
            run.Painted = true;
            break;
        }
        if (waitpid(child, nullptr, WNOHANG) == child)
            return run; // ended without a frame
        std::this_thread::sleep_for(FramePoll);
    }
    if (run.Painted) {
        run.First = screen.Whole();
        if (!mapped)
            mapped = SeenMap(display);
        run.MapMs = mapped ? MsSince(start, *mapped) : run.Ms;
        // Wait for the screen to settle.
        Frame last = run.First;
        Clock::time_point changed = Clock::now();
        run.SettledMs = run.Ms;
        while (Clock::now() - changed < SettleQuiet && Clock::now() - start < SettleLimit) {
            std::this_thread::sleep_for(SettlePoll);
            Frame now = screen.Whole();
            if (now != last) {
                changed = Clock::now();
                run.SettledMs = MsSince(start, changed);
                last = std::move(now);
            }
        }
        run.Complete = last == run.First;
        run.Settled = std::move(last);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The window goes with its client; wait until the screen is what it was.
    const Clock::time_point gone = Clock::now();
    while (screen.Whole() != wholeBefore && Clock::now() - gone < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return run;
}

struct Series
{
    std::vector<double> Ms, SettledMs, MapMs, CpuMs;
    int Complete = 0;

    void Add(const Run& run)
    {
        Ms.push_back(run.Ms);
        SettledMs.push_back(run.SettledMs);
        MapMs.push_back(run.MapMs);
        CpuMs.push_back(run.CpuMs);
        Complete += run.Complete ? 1 : 0;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fputs(Usage, stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "harkel-startup-bench: cannot open the display (set DISPLAY)\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    const ScreenReader screen(display);

    char scratchTemplate[] = "/tmp/harkel-startup-XXXXXX";
    const char* scratch = mkdtemp(scratchTemplate);
    if (!scratch) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string home = scratch;
    std::filesystem::create_directories(home + "/config/Harkel");
    std::filesystem::create_directories(home + "/data");
    if (!options->Settings.empty())
        std::filesystem::copy_file(options->Settings, home + "/config/Harkel/settings.json");

    std::vector<std::string> program{options->Program};
    program.insert(program.end(), options->Arguments.begin(), options->Arguments.end());
    const std::vector<std::string> bare{options->Bare};

    Series programRuns, bareRuns;
    std::vector<double> ratios;
    int failed = 0;
    for (int i = -1; i < options->Runs; ++i) { // -1: the warm-up pair
        Run a, b;
        if (i % 2 == 0 || i < 0) {
            a = StartAndWaitForFrame(display, screen, program, home);
            b = StartAndWaitForFrame(display, screen, bare, home);
        } else {
            b = StartAndWaitForFrame(display, screen, bare, home);
            a = StartAndWaitForFrame(display, screen, program, home);
        }
        if (!a.Painted || !b.Painted) {
            std::fprintf(stderr, "run %d: no frame from %s\n", i,
                         a.Painted ? "the bare window" : "the program");
            failed = 1;
            break;
        }
        std::fprintf(stderr,
                     "run=%d program_ms=%.1f bare_ms=%.1f program_settled_ms=%.1f "
                     "bare_settled_ms=%.1f program_map_ms=%.1f bare_map_ms=%.1f "
                     "program_cpu_ms=%.1f bare_cpu_ms=%.1f complete=%d/%d\n",
                     i, a.Ms, b.Ms, a.SettledMs, b.SettledMs, a.MapMs, b.MapMs, a.CpuMs, b.CpuMs,
                     a.Complete ? 1 : 0, b.Complete ? 1 : 0);
        if (i + 1 == options->Runs && !options->Frames.empty()) {
            std::filesystem::create_directories(options->Frames);
            WritePpm(a.First, options->Frames + "/program-first.ppm");
            WritePpm(a.Settled, options->Frames + "/program-settled.ppm");
            WritePpm(b.First, options->Frames + "/bare-first.ppm");
            WritePpm(b.Settled, options->Frames + "/bare-settled.ppm");
        }
        if (i < 0)
            continue;
        programRuns.Add(a);
        bareRuns.Add(b);
        ratios.push_back(a.Ms / b.Ms);
    }
    std::filesystem::remove_all(home);
    XCloseDisplay(display);
    if (failed)
        return 1;

    std::printf("runs=%d program_ms=%.1f bare_ms=%.1f ratio=%.2f ratio_min=%.2f ratio_max=%.2f "
                "program_settled_ms=%.1f bare_settled_ms=%.1f program_map_ms=%.1f "
                "bare_map_ms=%.1f program_cpu_ms=%.1f bare_cpu_ms=%.1f program_complete=%d/%d "
                "bare_complete=%d/%d\n",
                options->Runs, Median(programRuns.Ms), Median(bareRuns.Ms), Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), Median(programRuns.SettledMs),
                Median(bareRuns.SettledMs), Median(programRuns.MapMs), Median(bareRuns.MapMs),
                Median(programRuns.CpuMs), Median(bareRuns.CpuMs), programRuns.Complete,
                options->Runs, bareRuns.Complete, options->Runs);
    return 0;
}
