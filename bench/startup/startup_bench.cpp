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
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kTimeoutMs = 30000;
constexpr const char* kFirstFramePhase = "to the first frame presented";
constexpr const char* kExecToFirstFrame = "exec to first presented frame (ms)";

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

double First(const std::vector<Event>& events, const char* name) {
    for (const Event& e : events) {
        if (e.name == name) return e.ms;
    }
    return -1;
}

double Last(const std::vector<Event>& events, const char* name) {
    double at = -1;
    for (const Event& e : events) {
        if (e.name == name) at = e.ms;
    }
    return at;
}

// A phase that not every run reaches (the black paint comes only with an exposure before the
// first Present) is left out of the runs that lack it.
double Missing() { return std::nan(""); }

double Between(const std::vector<Event>& events, double from, const char* to) {
    const double at = First(events, to);
    return at < 0 ? Missing() : at - from;
}

double Count(const std::vector<Event>& events, const char* name) {
    return double(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.name == name; }));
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

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "no DISPLAY: run inside tests/support/run_in_x_session.sh\n");
        return 1;
    }
    // Each row: how a run's events give the figure.
    const std::vector<std::pair<const char*, double (*)(const std::vector<Event>&)>> rows = {
        {"exec to libraries loaded (ms)", [](const std::vector<Event>& e) { return First(e, "loaded"); }},
        {"to the first window made (SDL, X, GL)",
         [](const std::vector<Event>& e) { return First(e, "window-made") - First(e, "loaded"); }},
        {"to the last GL context made (windows, device)",
         [](const std::vector<Event>& e) { return Last(e, "gl-context-made") - First(e, "window-made"); }},
        {"to the font file read (caps, font match)",
         [](const std::vector<Event>& e) { return First(e, "font") - Last(e, "gl-context-made"); }},
        {"to the first colour map read (effects)",
         [](const std::vector<Event>& e) { return First(e, "texture") - First(e, "font"); }},
        {"to the window shown (colour maps, meshes)",
         [](const std::vector<Event>& e) { return First(e, "show") - First(e, "texture"); }},
        {"to the focus (mapped, window manager)",
         [](const std::vector<Event>& e) { return First(e, "focused") - First(e, "show"); }},
        {kFirstFramePhase,
         [](const std::vector<Event>& e) { return First(e, "first-frame") - First(e, "focused"); }},
        {kExecToFirstFrame, [](const std::vector<Event>& e) { return First(e, "first-frame"); }},
        {"exec to the window's first paint (black)", [](const std::vector<Event>& e) { return Between(e, 0, "first-paint"); }},
        {"windows created", [](const std::vector<Event>& e) {
             return Count(e, "window") + Count(e, "hidden-window");
         }},
        {"GL contexts created", [](const std::vector<Event>& e) { return Count(e, "gl-context"); }},
        {"effect compiler processes", [](const std::vector<Event>& e) { return Count(e, "compiler-start"); }},
    };
    const double loadBefore = LoadAverage();
    std::map<const char*, std::vector<double>> figures;
    std::vector<double> floor, floorFocus;
    for (int run = 0; run < runs; ++run) {
        // Alternating which goes first, so that neither always finds the caches the other left.
        std::vector<Event> events, bare;
        const bool demoFirst = run % 2 == 0;
        const bool ok = demoFirst ? Run(VELLMORA_DEMO, events) && Run(VELLMORA_BARE_WINDOW, bare)
                                  : Run(VELLMORA_BARE_WINDOW, bare) && Run(VELLMORA_DEMO, events);
        if (!ok) {
            std::fprintf(stderr, "run %d: the demo or the bare window presented no frame\n", run + 1);
            return 1;
        }
        for (const auto& [name, figure] : rows) figures[name].push_back(figure(events));
        floor.push_back(First(bare, "first-frame"));
        floorFocus.push_back(First(bare, "focused"));
    }
    std::printf("the demo in a window, %d runs alternating with the bare window, load average %.2f before and "
                "%.2f after; median (min - max)\n",
                runs, loadBefore, LoadAverage());
    for (const auto& [name, figure] : rows) {
        std::vector<double> v;
        std::copy_if(figures[name].begin(), figures[name].end(), std::back_inserter(v),
                     [](double ms) { return !std::isnan(ms); });
        if (v.empty()) {
            std::printf("  %-44s     none\n", name);
            continue;
        }
        std::printf("  %-44s %8.1f  (%.1f - %.1f)", name, Median(v), *std::min_element(v.begin(), v.end()),
                    *std::max_element(v.begin(), v.end()));
        if (v.size() < figures[name].size()) std::printf("  in %zu of the runs", v.size());
        std::printf("\n");
    }
    const auto minMax = std::minmax_element(floor.begin(), floor.end());
    std::printf("  %-44s %8.1f  (%.1f - %.1f)\n", "the floor: the bare window's exec to frame", Median(floor),
                *minMax.first, *minMax.second);
    std::printf("  %-44s %8.1f\n", "the floor's exec to its focus", Median(floorFocus));
    std::printf("  %-44s %8.1f\n", "the demo above the floor (medians)", Median(figures[kExecToFirstFrame]) - Median(floor));
    // Run by run, so that a phase taking one of two durations shows as such.
    for (const char* name : {kFirstFramePhase, kExecToFirstFrame}) {
        std::printf("  %s, each run:", name);
        for (const double ms : figures[name]) std::printf(" %.0f", ms);
        std::printf("\n");
    }
    std::printf("  the floor, each run:");
    for (const double ms : floor) std::printf(" %.0f", ms);
    std::printf("\n");
    return 0;
}
