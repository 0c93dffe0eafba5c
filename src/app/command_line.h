// The demo's command line. Without options the program runs exactly as it always has; the
// options add modes around the same frame loop.
#pragma once

#include <string>

constexpr double BENCHMARK_DEFAULT_SECONDS = 10.0;
// Exit status of a command line that could not be read, as is usual for command-line tools.
constexpr int EXIT_USAGE = 2;
// ReadCommandLine's result when the program should go on and run.
constexpr int COMMAND_LINE_RUN = -1;

struct CommandLineOptions {
    bool help = false;
    bool benchmark = false;
    double benchmarkSeconds = BENCHMARK_DEFAULT_SECONDS;
    // Where every frame's time goes as CSV; empty for none.
    std::string benchmarkCsvPath;
    // Content files reloaded while the program runs.
    bool watch = false;
};

// The options of this run; set by ReadCommandLine before WinMain.
extern CommandLineOptions g_options;

// Reads argv[1..argc-1] into options; false on an unknown option or a bad value, with the
// reason in error.
bool ParseCommandLine(int argc, const char* const argv[], CommandLineOptions& options, std::string& error);
// "usage: vellmora-demo [--option ...] ...", one line, listing every option.
std::string UsageLine();
// Parses into g_options. Returns COMMAND_LINE_RUN when the program should run; otherwise the exit status,
// after printing the usage (to stdout for --help, to stderr with the reason for a bad line).
int ReadCommandLine(int argc, const char* const argv[]);
