// The executable's entry: the command line is read first, then the program proper starts in
// WinMain.
#include <windows.h>

#include "app/application.h"
#include "app/benchmark.h"
#include "app/command_line.h"

int main(int argc, char* argv[]) {
    const int status = ReadCommandLine(argc, argv);
    if (status != COMMAND_LINE_RUN) {
        return status;
    }
    if (g_options.benchmark && !OpenBenchmarkCsv()) {
        return EXIT_BENCHMARK_OUTPUT_FAILURE;
    }
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
    DiscardBenchmarkCsv();
    return exitCode;
}
