// The demo's command line. Without options the program runs exactly as it always has; the
// options add modes around the same frame loop.
#pragma once

#include <string>

constexpr double BENCHMARK_DEFAULT_SECONDS = 10.0;
// A benchmark is a measurement, not a way to leave the demo running: a day at most.
constexpr double BENCHMARK_MAX_SECONDS = 86400.0;
// The first frames pay for shader compilation and caches warming up; they are left out of
// the figures.
constexpr double BENCHMARK_DEFAULT_WARMUP_SECONDS = 1.0;
constexpr double BENCHMARK_MAX_WARMUP_SECONDS = 3600.0;
// Exit status of a command line that could not be read, as is usual for command-line tools.
constexpr int EXIT_USAGE = 2;
// ReadCommandLine's result when the program should go on and run.
constexpr int COMMAND_LINE_RUN = -1;

struct CommandLineOptions {
    bool help = false;
    bool version = false;
    bool benchmark = false;
    double benchmarkSeconds = BENCHMARK_DEFAULT_SECONDS;
    double benchmarkWarmupSeconds = BENCHMARK_DEFAULT_WARMUP_SECONDS;
    // Where every frame's time goes as CSV; empty for none.
    std::string benchmarkCsvPath;
    // Content files reloaded while the program runs.
    bool watch = false;
    // Full screen from the start, as after Alt+Enter.
    bool fullScreen = false;
    bool verticalSync = false;
};

// The options of this run; set by ReadCommandLine before WinMain.
extern CommandLineOptions g_options;

// Reads argv[1..argc-1] into options; false on an unknown, repeated or malformed option or a
// bad value, with the reason in error.
bool ParseCommandLine(int argc, const char* const argv[], CommandLineOptions& options, std::string& error);
// "usage: vellmora-demo [--option ...] ...", one line, listing every option.
std::string UsageLine();
// What --help prints: the usage, every option on a line of its own with what it does and its
// default, the keys and the exit statuses.
std::string HelpText();
// "vellmora-demo" and the project's version.
std::string VersionLine();
// Parses into g_options. Returns COMMAND_LINE_RUN when the program should run; otherwise the exit
// status, after printing the help or version to stdout, or the reason and the usage to stderr.
int ReadCommandLine(int argc, const char* const argv[]);
