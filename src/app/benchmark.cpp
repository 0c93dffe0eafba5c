/*
 * Times the passes of the frame loop with the performance counter, keeps the samples in memory,
 * and turns them into a summary and an optional CSV file at the end. The order of calls matters:
 * the CSV file is opened first, StartBenchmark resets the state, a sample is recorded after each
 * frame, waits are bracketed by pause and resume, and ReportBenchmark comes last. The state lives
 * in file-level variables without locks, so the calls belong on one thread.
 */
#include "app/benchmark.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>
#include <string>

#include <windows.h>

#include "app/application.h"
#include "app/caller_folder.h"
#include "app/command_line.h"
#include "camera/orbit_camera.h"

namespace {

// In drawing order, warm-up first, until the CSV file is written; ReportBenchmark then drops the
// warm-up and the rest gets sorted.
std::vector<double> g_benchmarkFrameTimesMs;
// The first this many of them are the warm-up.
std::size_t g_benchmarkWarmupFrames = 0;
// Null when no file was asked for, and again once the file has been closed.
std::FILE* g_pBenchmarkCsv = nullptr;
// With a counter of 10,000,000 counts a second this is 0.0001.
double g_benchmarkMsPerCount = 0.0;
LARGE_INTEGER g_benchmarkStartCount{};
// The end of the frame before; ResumeBenchmark moves it forward over a wait.
LARGE_INTEGER g_benchmarkLastCount{};
// Where the measured frames begin: the end of the warm-up.
LARGE_INTEGER g_benchmarkMeasuredStartCount{};
bool g_benchmarkWarmingUp = false;
// Set when the close message is posted, so that frames drawn before the loop quits are not
// recorded.
bool g_benchmarkEnded = false;
LARGE_INTEGER g_benchmarkPauseCount{};
std::int64_t g_benchmarkInactiveCounts = 0;
int g_benchmarkInactiveSpells = 0;
// Stays set from the first wait to the next recorded frame, so that the waits in between count as
// one spell.
bool g_benchmarkInactive = false;
int g_benchmarkWidth = 0;
int g_benchmarkHeight = 0;

void EndBenchmark() {
    g_benchmarkEnded = true;
    // Posted, not sent: the current call returns first, and the frame loop finds the message on
    // its next pass.
    PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
}

double ElapsedMs(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    // Subtracting as integers first keeps the full precision, however large the counter has grown.
    return static_cast<double>(to.QuadPart - from.QuadPart) * g_benchmarkMsPerCount;
}

std::string BenchmarkCsvLocation() { return InCallerFolder(g_options.benchmarkCsvPath); }

bool WriteBenchmarkCsv() {
    if (g_pBenchmarkCsv == nullptr) {
        return true;
    }
    bool written = std::fputs("frame,milliseconds,warmup\n", g_pBenchmarkCsv) >= 0;
    for (std::size_t i = 0; written && i < g_benchmarkFrameTimesMs.size(); ++i) {
        // Frames are numbered from 1: after 3 warm-up frames, rows 1 to 3 end in 1 and row 4 ends
        // in 0. The first failed row ends the loop.
        written = std::fprintf(g_pBenchmarkCsv, "%zu,%.4f,%d\n", i + 1, g_benchmarkFrameTimesMs[i],
                               i < g_benchmarkWarmupFrames ? 1 : 0) > 0;
    }
    // fclose stands first so that it runs even after a failed row. It also flushes the buffer, so
    // a full disk may show up only here.
    written = std::fclose(g_pBenchmarkCsv) == 0 && written;
    g_pBenchmarkCsv = nullptr;
    if (!written) {
        std::fprintf(stderr, "vellmora-demo: could not write %s\n", BenchmarkCsvLocation().c_str());
    }
    return written;
}

}  // namespace

BenchmarkFigures ComputeBenchmarkFigures(std::vector<double>& frameTimesMs) {
    BenchmarkFigures figures;
    if (frameTimesMs.empty()) {
        return figures;
    }
    std::sort(frameTimesMs.begin(), frameTimesMs.end());
    const std::size_t n = frameTimesMs.size();
    const double totalMs = std::accumulate(frameTimesMs.begin(), frameTimesMs.end(), 0.0);
    figures.frames = static_cast<int>(n);
    figures.meanMs = totalMs / static_cast<double>(n);
    // Of 5 sorted times this takes index 2; of 4 it takes the mean of indexes 1 and 2.
    figures.medianMs = n % 2 == 1 ? frameTimesMs[n / 2] : (frameTimesMs[n / 2 - 1] + frameTimesMs[n / 2]) / 2.0;
    // One hundredth, rounded up: 100 frames give 1, 101 give 2 and 250 give 3. It is at least 1,
    // so the division below never meets zero.
    const std::size_t worst = (n + 99) / 100;
    figures.worstPercentMs = std::accumulate(frameTimesMs.end() - static_cast<std::ptrdiff_t>(worst),
                                             frameTimesMs.end(), 0.0) / static_cast<double>(worst);
    figures.bestMs = frameTimesMs.front();
    // Frames over total time, not a mean of single rates: 4 frames in 50 ms give 80.
    figures.framesPerSecond = totalMs > 0.0 ? 1000.0 * static_cast<double>(n) / totalMs : 0.0;
    return figures;
}

bool OpenBenchmarkCsv() {
    if (g_options.benchmarkCsvPath.empty()) {
        return true;
    }
    const std::string location = BenchmarkCsvLocation();
    g_pBenchmarkCsv = std::fopen(location.c_str(), "w");
    if (g_pBenchmarkCsv == nullptr) {
        std::fprintf(stderr, "vellmora-demo: cannot write %s: %s\n", location.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void DiscardBenchmarkCsv() {
    // ReportBenchmark leaves the pointer null, so a finished file is not removed here.
    if (g_pBenchmarkCsv == nullptr) {
        return;
    }
    std::fclose(g_pBenchmarkCsv);
    g_pBenchmarkCsv = nullptr;
    std::remove(BenchmarkCsvLocation().c_str());
}

void StartBenchmark() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    g_benchmarkMsPerCount = frequency.QuadPart > 0 ? 1000.0 / static_cast<double>(frequency.QuadPart) : 0.0;
    QueryPerformanceCounter(&g_benchmarkStartCount);
    g_benchmarkLastCount = g_benchmarkStartCount;
    // Without a warm-up this mark stands, and the first frame is already a measured one.
    g_benchmarkMeasuredStartCount = g_benchmarkStartCount;
    g_benchmarkWarmingUp = g_options.benchmarkWarmupSeconds > 0.0;
    g_benchmarkEnded = false;
    g_benchmarkFrameTimesMs.clear();
    g_benchmarkWarmupFrames = 0;
    g_benchmarkInactiveCounts = 0;
    g_benchmarkInactiveSpells = 0;
    g_benchmarkInactive = false;
    // Noted now because the window is gone by the time of the report.
    g_benchmarkWidth = g_windowWidth;
    g_benchmarkHeight = g_windowHeight;
}

void RecordBenchmarkFrame() {
    if (g_benchmarkEnded) {
        return;
    }
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    // Frames are timed end to end, so message handling between two frames is part of the later
    // one's time.
    const double frameMs = ElapsedMs(g_benchmarkLastCount, now);
    g_benchmarkLastCount = now;
    g_benchmarkInactive = false;
    try {
        g_benchmarkFrameTimesMs.push_back(frameMs);
    } catch (const std::bad_alloc&) {
        // Out of room for more samples: end with the ones there are.
        EndBenchmark();
        return;
    }
    if (g_benchmarkWarmingUp) {
        ++g_benchmarkWarmupFrames;
        // The frame that crosses the limit is still warm-up, and measuring begins at its end: with
        // 1 s of warm-up and frames of 30 ms, frame 34 ends at 1.02 s and frame 35 is the first
        // measured.
        if (ElapsedMs(g_benchmarkStartCount, now) >= g_options.benchmarkWarmupSeconds * 1000.0) {
            g_benchmarkWarmingUp = false;
            g_benchmarkMeasuredStartCount = now;
        }
        return;
    }
    // This clock runs on through inactive waits; only g_benchmarkLastCount is moved over them.
    if (ElapsedMs(g_benchmarkMeasuredStartCount, now) >= g_options.benchmarkSeconds * 1000.0) {
        EndBenchmark();
    }
}

void PauseBenchmark() {
    QueryPerformanceCounter(&g_benchmarkPauseCount);
    if (!g_benchmarkInactive) {
        g_benchmarkInactive = true;
        ++g_benchmarkInactiveSpells;
    }
}

void ResumeBenchmark() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const std::int64_t waited = now.QuadPart - g_benchmarkPauseCount.QuadPart;
    g_benchmarkInactiveCounts += waited;
    // If the last frame ended at count 1000 and the wait ran from 1200 to 5000, the mark moves to
    // 4800. A frame ending at 5300 is then timed as 500 counts: the 200 before the wait and the
    // 300 after it.
    g_benchmarkLastCount.QuadPart += waited;
}

bool ReportBenchmark(std::FILE* out) {
    // Must come first: the steps below remove the warm-up samples and sort the others, and the
    // file needs both as they were drawn.
    const bool written = WriteBenchmarkCsv();
    const std::size_t warmup = std::min(g_benchmarkWarmupFrames, g_benchmarkFrameTimesMs.size());
    const double warmupMs = std::accumulate(g_benchmarkFrameTimesMs.begin(),
                                            g_benchmarkFrameTimesMs.begin() + static_cast<std::ptrdiff_t>(warmup), 0.0);
    // A run closed during its warm-up has no samples left after this, and its figures are all
    // zero.
    g_benchmarkFrameTimesMs.erase(g_benchmarkFrameTimesMs.begin(),
                                  g_benchmarkFrameTimesMs.begin() + static_cast<std::ptrdiff_t>(warmup));
    const BenchmarkFigures figures = ComputeBenchmarkFigures(g_benchmarkFrameTimesMs);
    std::fprintf(out, "Benchmark at %d x %d for %g s\n", g_benchmarkWidth, g_benchmarkHeight,
                 g_options.benchmarkSeconds);
    if (warmup > 0) {
        std::fprintf(out, "warm-up: %zu %s in %.2f s, left out of the figures\n", warmup,
                     warmup == 1 ? "frame" : "frames", warmupMs / 1000.0);
    } else {
        std::fputs("warm-up: none\n", out);
    }
    std::fprintf(out, "frames drawn: %d\n", figures.frames);
    std::fprintf(out, "frame time (ms): mean %.2f, median %.2f, 1%% worst %.2f, best %.2f\n", figures.meanMs,
                 figures.medianMs, figures.worstPercentMs, figures.bestMs);
    std::fprintf(out, "frames per second: %.1f\n", figures.framesPerSecond);
    if (g_benchmarkInactiveSpells > 0) {
        std::fprintf(out, "window inactive for %.2f s (%d %s): nothing was drawn then, and no frame time holds it\n",
                     static_cast<double>(g_benchmarkInactiveCounts) * g_benchmarkMsPerCount / 1000.0,
                     g_benchmarkInactiveSpells, g_benchmarkInactiveSpells == 1 ? "time" : "times");
    }
    return written;
}
