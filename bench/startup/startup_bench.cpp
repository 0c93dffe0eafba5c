// Exec to first presented frame of the real demo in a window, several runs, median per phase,
// alternating with the floor: a bare SDL2 + GL program that opens the same window, waits for
// its focus as the demo does, clears and presents (bare_window.cpp).
// Run it inside an X session, as the end-to-end tests do:
//   tests/support/run_in_x_session.sh build-release/bench/startup/vellmora_startup_bench [runs]
// The preloaded probe notes the phases at the libraries the demo calls and ends the demo at
// the swap of its first Present, so nothing after the first frame is measured; the window's
// black paint at an exposure before it is a figure of its own. Effects come
// from the user's effect cache when it holds them (the first run fills it); set XDG_CACHE_HOME
// to an empty folder to measure compiling. The headless
// figures of the program and of the raw-OpenGL reference are vellmora_reference_bench's.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kTimeoutMs = 30000;

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Event {
    std::string name;
    double ms;
};

// One run of the executable: the events, with times relative to the exec.
bool Run(const char* executable, std::vector<Event>& events) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const double start = Now();
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (chdir(VELLMORA_SOURCE_DIR) != 0) _exit(126);
        setenv("LD_PRELOAD", VELLMORA_STARTUP_PROBE, 1);
        setenv("VELLMORA_STARTUP_FD", std::to_string(fds[1]).c_str(), 1);
        execl(executable, executable, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    pollfd watch{fds[0], POLLIN, 0};
    char buffer[4096];
    while (Now() - start < kTimeoutMs && poll(&watch, 1, 1000) >= 0) {
        if ((watch.revents & (POLLIN | POLLHUP)) == 0) continue;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, size_t(n));
    }
    close(fds[0]);
    kill(child, SIGKILL);  // a program that never presented
    waitpid(child, nullptr, 0);
    std::istringstream lines(output);
    Event e;
    while (lines >> e.name >> e.ms) {
        e.ms -= start;
        events.push_back(e);
    }
    return !events.empty() && events.back().name == "first-frame";
}

// A phase that a run does not reach (the floor reads no font; the black paint comes only with
// an exposure before the first Present) is left out of that run.
double Missing() { return std::nan(""); }

double First(const std::vector<Event>& events, const char* name) {
    for (const Event& e : events) {
        if (e.name == name) return e.ms;
    }
    return Missing();
}

double Last(const std::vector<Event>& events, const char* name) {
    double at = Missing();
    for (const Event& e : events) {
        if (e.name == name) at = e.ms;
    }
    return at;
}

double Count(const std::vector<Event>& events, const char* name) {
    return double(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.name == name; }));
}

// Start-up in the order it happens: each phase ends at its event and starts where the last
// phase that the run reached ended, so the floor's phases add up to its total as the demo's do.
struct Phase {
    const char* name;
    const char* event;
    bool last;  // the last such event rather than the first
};
const Phase kPhases[] = {
    {"exec to libraries loaded", "loaded", false},
    {"to the first window made (SDL, X, GL)", "window-made", false},
    {"to the last GL context made (windows, device)", "gl-context-made", true},
    {"to the font file read (caps, font match)", "font", false},
    {"to the first colour map read (effects)", "texture", false},
    {"to the window shown (colour maps, meshes)", "show", false},
    {"to the focus (mapped, window manager)", "focused", false},
    {"to the first frame presented", "first-frame", false},
};

std::vector<double> Phases(const std::vector<Event>& events) {
    std::vector<double> phases;
    double from = 0;
    for (const Phase& phase : kPhases) {
        const double at = phase.last ? Last(events, phase.event) : First(events, phase.event);
        phases.push_back(at - from);
        if (!std::isnan(at)) from = at;
    }
    return phases;
}

// The 1-minute load average, so that each figure comes with how busy the machine was.
double LoadAverage() {
    double load = -1;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) load = -1;
        std::fclose(file);
    }
    return load;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Summary {
    double median;
    double min;
    double max;
    size_t reached;
};

Summary Summarise(const std::vector<double>& runs) {
    std::vector<double> v;
    std::copy_if(runs.begin(), runs.end(), std::back_inserter(v), [](double ms) { return !std::isnan(ms); });
    if (v.empty()) return {Missing(), Missing(), Missing(), 0};
    const auto minMax = std::minmax_element(v.begin(), v.end());
    return {Median(v), *minMax.first, *minMax.second, v.size()};
}

// "median (min - max)", and in how many runs when not all reached it.
void PrintFigure(const std::vector<double>& runs) {
    const Summary s = Summarise(runs);
    if (s.reached == 0) {
        std::printf(" %22s", "-");
        return;
    }
    char text[64];
    if (s.reached < runs.size()) {
        std::snprintf(text, sizeof text, "%.1f (%.1f - %.1f) in %zu", s.median, s.min, s.max, s.reached);
    } else {
        std::snprintf(text, sizeof text, "%.1f (%.1f - %.1f)", s.median, s.min, s.max);
    }
    std::printf(" %22s", text);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "no DISPLAY: run inside tests/support/run_in_x_session.sh\n");
        return 1;
    }
    // Rows beyond the phases, each figure from a run's events.
    const std::vector<std::pair<const char*, double (*)(const std::vector<Event>&)>> rows = {
        {"exec to first presented frame (ms)", [](const std::vector<Event>& e) { return First(e, "first-frame"); }},
        {"exec to the window's first paint (black)", [](const std::vector<Event>& e) { return First(e, "first-paint"); }},
        {"windows created", [](const std::vector<Event>& e) { return Count(e, "window") + Count(e, "hidden-window"); }},
        {"GL contexts created", [](const std::vector<Event>& e) { return Count(e, "gl-context"); }},
        {"effect compiler processes", [](const std::vector<Event>& e) { return Count(e, "compiler-start"); }},
    };
    const size_t phaseCount = std::size(kPhases);
    // Per row, the demo's runs and the floor's.
    std::vector<std::vector<double>> demo(phaseCount + rows.size()), bare(phaseCount + rows.size());
    const auto record = [&](const std::vector<Event>& events, std::vector<std::vector<double>>& figures) {
        const std::vector<double> phases = Phases(events);
        for (size_t i = 0; i < phaseCount; ++i) figures[i].push_back(phases[i]);
        for (size_t i = 0; i < rows.size(); ++i) figures[phaseCount + i].push_back(rows[i].second(events));
    };
    const double loadBefore = LoadAverage();
    for (int run = 0; run < runs; ++run) {
        // Alternating which goes first, so that neither always finds the caches the other left.
        std::vector<Event> events, floorEvents;
        const bool demoFirst = run % 2 == 0;
        const bool ok = demoFirst ? Run(VELLMORA_DEMO, events) && Run(VELLMORA_BARE_WINDOW, floorEvents)
                                  : Run(VELLMORA_BARE_WINDOW, floorEvents) && Run(VELLMORA_DEMO, events);
        if (!ok) {
            std::fprintf(stderr, "run %d: the demo or the bare window presented no frame\n", run + 1);
            return 1;
        }
        record(events, demo);
        record(floorEvents, bare);
    }
    std::printf("the demo in a window, %d runs alternating with the bare window (the floor), load average %.2f "
                "before and %.2f after; ms, median (min - max)\n",
                runs, loadBefore, LoadAverage());
    std::printf("  %-46s %22s %22s\n", "", "the demo", "the floor");
    for (size_t i = 0; i < demo.size(); ++i) {
        std::printf("  %-46s", i < phaseCount ? kPhases[i].name : rows[i - phaseCount].first);
        PrintFigure(demo[i]);
        PrintFigure(bare[i]);
        std::printf("\n");
    }
    const std::vector<double>& demoTotal = demo[phaseCount];
    const std::vector<double>& floorTotal = bare[phaseCount];
    std::printf("  %-46s %22.1f\n", "the demo above the floor (medians)",
                Summarise(demoTotal).median - Summarise(floorTotal).median);
    // Run by run, so that a phase taking one of two durations shows as such.
    const auto printRuns = [](const char* name, const std::vector<double>& values) {
        std::printf("  %s, each run:", name);
        for (const double ms : values) std::printf(" %.0f", ms);
        std::printf("\n");
    };
    printRuns("the demo's first frame after the focus", demo[phaseCount - 1]);
    printRuns("the demo's exec to first presented frame", demoTotal);
    printRuns("the floor's exec to first presented frame", floorTotal);
    return 0;
}
