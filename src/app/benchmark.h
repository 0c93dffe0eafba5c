// The benchmark mode: the normal frame loop with the default settings, each drawn frame timed
// by the high-resolution counter, first a warm-up left out of the figures, ended after the set
// time the way ESC ends it, then a summary on stdout and, when asked for, every frame's time in
// a CSV file. Time spent waiting while the window is inactive is in no frame's time.
#pragma once

#include <cstdio>
#include <vector>

// Exit status when the benchmark's CSV file cannot be written.
constexpr int EXIT_BENCHMARK_OUTPUT_FAILURE = 1;

struct BenchmarkFigures {
    int frames = 0;
    double meanMs = 0.0;
    double medianMs = 0.0;
    // The mean of the slowest 1 % of the frames (at least one frame): where stutter shows.
    double worstPercentMs = 0.0;
    double bestMs = 0.0;
    double framesPerSecond = 0.0;
};

// The figures of these frame times, in milliseconds; sorts them. All zero without frames.
BenchmarkFigures ComputeBenchmarkFigures(std::vector<double>& frameTimesMs);
// Opens the CSV file when one is asked for; false, with the reason on stderr, when it cannot
// be written. Called before the window exists, so a bad path costs no start-up.
bool OpenBenchmarkCsv();
// Removes the CSV file opened for a run that never got to write it (start-up failed), so that
// no empty file is left behind; nothing otherwise.
void DiscardBenchmarkCsv();
// Starts the clock; called once, just before the frame loop.
void StartBenchmark();
// Called after each drawn frame: a frame's time runs from the end of the frame before it (or
// the start). Frames are warm-up until the warm-up time has passed; once the set time has
// passed after it, asks the main window to close.
void RecordBenchmarkFrame();
// Around the frame loop's wait while the window is inactive: the wait is counted as inactive
// time and left out of the next frame's time.
void PauseBenchmark();
void ResumeBenchmark();
// After the loop: writes the CSV file and prints the figures to out; false when the CSV file
// could not be written completely.
bool ReportBenchmark(std::FILE* out);
