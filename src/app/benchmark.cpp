/*
 * Times the frames of a run and turns the samples into a summary and an optional CSV file. The
 * file is opened before the window exists, the clock starts just before the loop, each drawn frame
 * adds one sample, and the report follows the loop. Once the time is up, the recorder posts
 * WM_CLOSE and leaves the rest to the normal shutdown. The samples, the counter values and the
 * open file are shared by these steps, so the order matters.
 */
#include "app/benchmark.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>
#include <string>

#include <windows.h>

#include "app/application.h"
#include "app/command_line.h"
#include "camera/orbit_camera.h"

namespace {

// In drawing order until ComputeBenchmarkFigures sorts it.
std::vector<double> g_benchmarkFrameTimesMs;
// Open from OpenBenchmarkCsv until WriteBenchmarkCsv closes it; null means no file is to be
// written.
std::FILE* g_pBenchmarkCsv = nullptr;
// Milliseconds per counter tick: a frequency of 10,000,000 gives 0.0001.
double g_benchmarkMsPerCount = 0.0;
LARGE_INTEGER g_benchmarkStartCount{};
LARGE_INTEGER g_benchmarkLastCount{};
bool g_benchmarkEnded = false;
// The size at the start, kept because the window's size globals can change before the report.
int g_benchmarkWidth = 0;
int g_benchmarkHeight = 0;

void EndBenchmark() {
    g_benchmarkEnded = true;
    // Posted, not sent, so the current frame's work returns to the loop before the window is
    // destroyed.
    PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
}

// The installed launcher starts the program in its content folder and names the folder it was
// started from; a relative file name means that folder.
std::string BenchmarkCsvLocation() {
    const std::string& path = g_options.benchmarkCsvPath;
    const char* callerDir = std::getenv("VELLMORA_DEMO_CALLER_DIR");
    // front() needs a non-empty path. Both callers ensure it: one returns early on an empty path,
    // the other needs a file that was opened. With the folder "/tmp", "runs/a.csv" becomes
    // "/tmp/runs/a.csv".
    if (path.front() == '/' || callerDir == nullptr || *callerDir == '\0') {
        return path;
    }
    return std::string(callerDir) + "/" + path;
}

bool WriteBenchmarkCsv() {
    if (g_pBenchmarkCsv == nullptr) {
        return true;
    }
    bool written = std::fputs("frame,milliseconds\n", g_pBenchmarkCsv) >= 0;
    for (std::size_t i = 0; written && i < g_benchmarkFrameTimesMs.size(); ++i) {
        written = std::fprintf(g_pBenchmarkCsv, "%zu,%.4f\n", i + 1, g_benchmarkFrameTimesMs[i]) > 0;
    }
    // The file is closed even after a failed write. The result of fclose counts as well, because
    // buffered data may not reach the disk until then, for example when it is full.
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
    // Sorted times 10, 12, 20 give the median 12; 10, 12, 14, 20 give (12 + 14) / 2 = 13.
    figures.medianMs = n % 2 == 1 ? frameTimesMs[n / 2] : (frameTimesMs[n / 2 - 1] + frameTimesMs[n / 2]) / 2.0;
    // One percent rounded up: 1 to 100 frames give 1, 101 give 2, 250 give 3. The slowest frames
    // are at the end of the sorted list.
    const std::size_t worst = (n + 99) / 100;
    figures.worstPercentMs = std::accumulate(frameTimesMs.end() - static_cast<std::ptrdiff_t>(worst),
                                             frameTimesMs.end(), 0.0) / static_cast<double>(worst);
    figures.bestMs = frameTimesMs.front();
    // Frames over total time, not a mean of per-frame rates: 3 frames in 50 ms give 60.
    figures.framesPerSecond = totalMs > 0.0 ? 1000.0 * static_cast<double>(n) / totalMs : 0.0;
    return figures;
}

bool OpenBenchmarkCsv() {
    if (g_options.benchmarkCsvPath.empty()) {
        return true;
    }
    const std::string location = BenchmarkCsvLocation();
    // Mode "w" empties an existing file right away, before any frame is drawn.
    g_pBenchmarkCsv = std::fopen(location.c_str(), "w");
    if (g_pBenchmarkCsv == nullptr) {
        std::fprintf(stderr, "vellmora-demo: cannot write %s: %s\n", location.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void StartBenchmark() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    g_benchmarkMsPerCount = frequency.QuadPart > 0 ? 1000.0 / static_cast<double>(frequency.QuadPart) : 0.0;
    QueryPerformanceCounter(&g_benchmarkStartCount);
    g_benchmarkLastCount = g_benchmarkStartCount;
    g_benchmarkEnded = false;
    g_benchmarkFrameTimesMs.clear();
    g_benchmarkWidth = g_windowWidth;
    g_benchmarkHeight = g_windowHeight;
}

void RecordBenchmarkFrame() {
    if (g_benchmarkEnded) {
        return;
    }
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    // Time spent without focus is not skipped: the first frame after it carries the whole pause.
    const double frameMs = static_cast<double>(now.QuadPart - g_benchmarkLastCount.QuadPart) * g_benchmarkMsPerCount;
    g_benchmarkLastCount = now;
    try {
        g_benchmarkFrameTimesMs.push_back(frameMs);
    } catch (const std::bad_alloc&) {
        // Out of room for more samples: end with the ones there are.
        EndBenchmark();
        return;
    }
    const double elapsedMs = static_cast<double>(now.QuadPart - g_benchmarkStartCount.QuadPart) * g_benchmarkMsPerCount;
    // The frame that crosses the limit has already been stored, so it counts in the figures.
    if (elapsedMs >= g_options.benchmarkSeconds * 1000.0) {
        EndBenchmark();
    }
}

bool ReportBenchmark(std::FILE* out) {
    // The CSV must come first, because computing the figures sorts the samples and loses their
    // drawing order.
    const bool written = WriteBenchmarkCsv();
    const BenchmarkFigures figures = ComputeBenchmarkFigures(g_benchmarkFrameTimesMs);
    std::fprintf(out, "Benchmark at %d x %d for %g s\n", g_benchmarkWidth, g_benchmarkHeight,
                 g_options.benchmarkSeconds);
    std::fprintf(out, "frames drawn: %d\n", figures.frames);
    std::fprintf(out, "frame time (ms): mean %.2f, median %.2f, 1%% worst %.2f, best %.2f\n", figures.meanMs,
                 figures.medianMs, figures.worstPercentMs, figures.bestMs);
    std::fprintf(out, "frames per second: %.1f\n", figures.framesPerSecond);
    return written;
}
