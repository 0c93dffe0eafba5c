// Reading the demo's command line: every accepted form, every refused one, the usage line and
// the exit statuses the entry point returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// Parses the arguments as if they followed the program name.
bool Parse(const std::vector<std::string>& arguments, CommandLineOptions& options, std::string& error) {
    // The pointers borrow from the caller's strings, which outlive the call. No null pointer
    // follows the last argument, so the parser has to go by the count.
    std::vector<const char*> argv{"vellmora-demo"};
    for (const std::string& a : arguments) {
        argv.push_back(a.c_str());
    }
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error);
}

struct Accepted {
    std::vector<std::string> arguments;
    bool help;
    bool benchmark;
    // The default is expected whenever no number was given, even if the benchmark is off.
    double seconds;
    std::string csv;
};

// The cases fix several rules together: the seconds may follow as a separate argument or after an
// equals sign, they may be left out when another option comes next, a CSV path alone switches the
// benchmark on, and the last of two repeated options wins.
TEST(CommandLine, AcceptedLinesSetTheirOptions) {
    const Accepted cases[] = {
        {{}, false, false, BENCHMARK_DEFAULT_SECONDS, ""},
        {{"--benchmark"}, false, true, BENCHMARK_DEFAULT_SECONDS, ""},
        {{"--benchmark", "3"}, false, true, 3.0, ""},
        {{"--benchmark=2.5"}, false, true, 2.5, ""},
        {{"--benchmark", "0.25", "--benchmark-csv", "frames.csv"}, false, true, 0.25, "frames.csv"},
        {{"--benchmark", "--benchmark-csv", "frames.csv"}, false, true, BENCHMARK_DEFAULT_SECONDS, "frames.csv"},
        {{"--benchmark-csv=out/f.csv"}, false, true, BENCHMARK_DEFAULT_SECONDS, "out/f.csv"},
        // A file name may look like an option: the value is required, so it is taken.
        {{"--benchmark-csv", "-"}, false, true, BENCHMARK_DEFAULT_SECONDS, "-"},
        {{"--help"}, true, false, BENCHMARK_DEFAULT_SECONDS, ""},
        {{"--benchmark", "1", "--benchmark", "4"}, false, true, 4.0, ""},
    };
    for (const Accepted& c : cases) {
        std::string line;
        for (const std::string& a : c.arguments) {
            line += a + " ";
        }
        SCOPED_TRACE(line);
        // Fresh options for each case, so that fields the line does not mention are checked
        // against their defaults and not against the case before.
        CommandLineOptions options;
        std::string error;
        ASSERT_TRUE(Parse(c.arguments, options, error)) << error;
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.benchmark, c.benchmark);
        // Exact comparison works because 3, 2.5, 0.25 and 4 have exact binary forms and the
        // default is the same constant on both sides.
        EXPECT_EQ(options.benchmarkSeconds, c.seconds);
        EXPECT_EQ(options.benchmarkCsvPath, c.csv);
        EXPECT_EQ(error, "");
    }
}

struct Refused {
    std::vector<std::string> arguments;
    // What the reason must name.
    std::string reason;
};

// A value must be a finite number above zero with nothing after it, so "5s", "inf" and "nan" are
// refused although common number parsers accept them at least in part. Shortened names such as
// --bench are not matched to the full option.
TEST(CommandLine, RefusedLinesSayWhy) {
    const Refused cases[] = {
        {{"--fullscreen"}, "unknown option --fullscreen"},
        {{"-b"}, "unknown option -b"},
        {{"benchmark"}, "unknown option benchmark"},
        {{"--benchmark", "3", "extra"}, "unknown option extra"},
        {{"--bench"}, "unknown option --bench"},
        {{"--benchmark", "0"}, "bad value for --benchmark: 0"},
        {{"--benchmark", "abc"}, "bad value for --benchmark: abc"},
        {{"--benchmark", "5s"}, "bad value for --benchmark: 5s"},
        {{"--benchmark", "inf"}, "bad value for --benchmark: inf"},
        {{"--benchmark", "nan"}, "bad value for --benchmark: nan"},
        {{"--benchmark="}, "bad value for --benchmark: "},
        {{"--benchmark=-2"}, "bad value for --benchmark: -2"},
        // An option where the seconds would be is read as an option.
        {{"--benchmark", "-2"}, "unknown option -2"},
        {{"--benchmark-csv"}, "--benchmark-csv needs a value"},
        {{"--benchmark-csv="}, "bad value for --benchmark-csv: "},
        {{"--help=yes"}, "--help takes no value"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.reason);
        CommandLineOptions options;
        std::string error;
        EXPECT_FALSE(Parse(c.arguments, options, error));
        // The whole message is compared, so for an empty value it ends with the colon and a space.
        EXPECT_EQ(error, c.reason);
    }
}

TEST(CommandLine, UsageLineNamesEveryOptionOnOneLine) {
    const std::string usage = UsageLine();
    // Searching backwards from position 0 can only match at the start, so this checks the prefix.
    EXPECT_EQ(usage.rfind("usage: vellmora-demo ", 0), 0u) << usage;
    EXPECT_NE(usage.find("[--benchmark [SECONDS]]"), std::string::npos) << usage;
    EXPECT_NE(usage.find("[--benchmark-csv FILE]"), std::string::npos) << usage;
    EXPECT_NE(usage.find("[--help]"), std::string::npos) << usage;
    // The line carries no newline of its own; the expected outputs in the tests below add one
    // after it.
    EXPECT_EQ(usage.find('\n'), std::string::npos) << usage;
}

// ReadCommandLine stores its result in the process-wide g_options, so the options are cleared on
// both sides of each test to keep one test's command line out of the next.
class ReadCommandLineTest : public testing::Test {
protected:
    void SetUp() override { g_options = CommandLineOptions{}; }
    void TearDown() override { g_options = CommandLineOptions{}; }
};

TEST_F(ReadCommandLineTest, NoOptionsRunTheProgramAsItIs) {
    const char* argv[] = {"vellmora-demo"};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // This value tells the caller to go on and start the program; for a refused line or a help
    // request the function returns an exit status instead.
    EXPECT_EQ(ReadCommandLine(1, argv), COMMAND_LINE_RUN);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(g_options.benchmark);
    EXPECT_FALSE(g_options.help);
}

TEST_F(ReadCommandLineTest, BenchmarkLineRunsTheProgramWithItsOptions) {
    const char* argv[] = {"vellmora-demo", "--benchmark", "3"};
    EXPECT_EQ(ReadCommandLine(3, argv), COMMAND_LINE_RUN);
    EXPECT_TRUE(g_options.benchmark);
    EXPECT_EQ(g_options.benchmarkSeconds, 3.0);
}

TEST_F(ReadCommandLineTest, UnknownOptionPrintsTheReasonAndTheUsageToStderrWithStatusTwo) {
    const char* argv[] = {"vellmora-demo", "--windowed"};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The reason comes first and the usage second, both on stderr. Stdout must stay empty so that
    // an error does not end up in redirected output.
    EXPECT_EQ(ReadCommandLine(2, argv), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vellmora-demo: unknown option --windowed\n" + UsageLine() + "\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ReadCommandLineTest, HelpPrintsTheUsageToStdoutWithStatusZero) {
    const char* argv[] = {"vellmora-demo", "--help"};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Help that was asked for is a normal result, so it goes to stdout with status 0, while the
    // same usage line after a mistake goes to stderr with status 2.
    EXPECT_EQ(ReadCommandLine(2, argv), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), UsageLine() + "\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
