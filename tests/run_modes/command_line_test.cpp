// Reading the demo's command line: every accepted form, every refused one, the usage line and
// the exit statuses the entry point returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// Parses the arguments as if they followed the program name.
bool Parse(const std::vector<std::string>& arguments, CommandLineOptions& options, std::string& error) {
    // The pointers refer to the strings in arguments, which outlive the call. No null pointer
    // closes the array, so the parser has to go by the count it is given.
    std::vector<const char*> argv{"vellmora-demo"};
    for (const std::string& a : arguments) {
        argv.push_back(a.c_str());
    }
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error);
}

// The line without the program name, and the full set of options it must produce, defaults
// included.
struct Accepted {
    std::vector<std::string> arguments;
    CommandLineOptions expected;
};

// Starts from the default options and applies the change, so a case names just the fields that
// differ. A lambda without captures converts to the function pointer.
CommandLineOptions With(void (*change)(CommandLineOptions&)) {
    CommandLineOptions options;
    change(options);
    return options;
}

TEST(CommandLine, AcceptedLinesSetTheirOptions) {
    // Several rules show in these lines. The warm-up and CSV options switch the benchmark on by
    // themselves. The seconds after --benchmark are optional: when another option follows, the
    // default stays. A value may come as the next argument or after an equals sign, and the upper
    // limits 86400 and 3600 are themselves allowed.
    const Accepted cases[] = {
        {{}, {}},
        {{"--benchmark"}, With([](CommandLineOptions& o) { o.benchmark = true; })},
        {{"--benchmark", "3"}, With([](CommandLineOptions& o) { o.benchmark = true, o.benchmarkSeconds = 3.0; })},
        {{"--benchmark=2.5"}, With([](CommandLineOptions& o) { o.benchmark = true, o.benchmarkSeconds = 2.5; })},
        {{"--benchmark", ".5"}, With([](CommandLineOptions& o) { o.benchmark = true, o.benchmarkSeconds = 0.5; })},
        {{"--benchmark", "86400"}, With([](CommandLineOptions& o) { o.benchmark = true, o.benchmarkSeconds = 86400.0; })},
        {{"--benchmark", "0.25", "--benchmark-csv", "frames.csv"},
         With([](CommandLineOptions& o) { o.benchmark = true, o.benchmarkSeconds = 0.25, o.benchmarkCsvPath = "frames.csv"; })},
        {{"--benchmark", "--benchmark-csv", "frames.csv"},
         With([](CommandLineOptions& o) { o.benchmark = true, o.benchmarkCsvPath = "frames.csv"; })},
        {{"--benchmark-csv=out/f.csv"}, With([](CommandLineOptions& o) { o.benchmark = true, o.benchmarkCsvPath = "out/f.csv"; })},
        // A file name may look like an option: the value is required, so it is taken.
        {{"--benchmark-csv", "-"}, With([](CommandLineOptions& o) { o.benchmark = true, o.benchmarkCsvPath = "-"; })},
        {{"--benchmark-warmup", "0"}, With([](CommandLineOptions& o) { o.benchmark = true, o.benchmarkWarmupSeconds = 0.0; })},
        {{"--benchmark", "5", "--benchmark-warmup=2.5"},
         With([](CommandLineOptions& o) { o.benchmark = true, o.benchmarkSeconds = 5.0, o.benchmarkWarmupSeconds = 2.5; })},
        {{"--benchmark-warmup", "3600"}, With([](CommandLineOptions& o) { o.benchmark = true, o.benchmarkWarmupSeconds = 3600.0; })},
        {{"--watch"}, With([](CommandLineOptions& o) { o.watch = true; })},
        {{"--fullscreen"}, With([](CommandLineOptions& o) { o.fullScreen = true; })},
        {{"--vsync", "--fullscreen"}, With([](CommandLineOptions& o) { o.verticalSync = true, o.fullScreen = true; })},
        {{"--help"}, With([](CommandLineOptions& o) { o.help = true; })},
        {{"-h"}, With([](CommandLineOptions& o) { o.help = true; })},
        {{"--version"}, With([](CommandLineOptions& o) { o.version = true; })},
    };
    for (const Accepted& c : cases) {
        // The joined arguments label the failures of this case; for the empty line the label is
        // empty too.
        std::string line;
        for (const std::string& a : c.arguments) {
            line += a + " ";
        }
        SCOPED_TRACE(line);
        CommandLineOptions options;
        std::string error;
        // On failure this leaves the whole test, so the cases after it are not tried.
        ASSERT_TRUE(Parse(c.arguments, options, error)) << error;
        EXPECT_EQ(options.help, c.expected.help);
        EXPECT_EQ(options.version, c.expected.version);
        EXPECT_EQ(options.benchmark, c.expected.benchmark);
        // An exact comparison works because values such as 2.5, 0.5 and 0.25 have an exact binary
        // form.
        EXPECT_EQ(options.benchmarkSeconds, c.expected.benchmarkSeconds);
        EXPECT_EQ(options.benchmarkWarmupSeconds, c.expected.benchmarkWarmupSeconds);
        EXPECT_EQ(options.benchmarkCsvPath, c.expected.benchmarkCsvPath);
        EXPECT_EQ(options.watch, c.expected.watch);
        EXPECT_EQ(options.fullScreen, c.expected.fullScreen);
        EXPECT_EQ(options.verticalSync, c.expected.verticalSync);
        // A line that is accepted must leave the error text untouched.
        EXPECT_EQ(error, "");
    }
}

TEST(CommandLine, DefaultsAreTheDocumentedOnes) {
    const CommandLineOptions options;
    // The help text states the defaults 10 and 1 in words of its own, which the help test below
    // checks; a change here needs a change there.
    EXPECT_EQ(options.benchmarkSeconds, 10.0);
    EXPECT_EQ(options.benchmarkWarmupSeconds, 1.0);
    EXPECT_FALSE(options.benchmark || options.watch || options.fullScreen || options.verticalSync);
}

// A line that must fail, with the message the parser has to give for it.
struct Refused {
    std::vector<std::string> arguments;
    // The whole reason.
    std::string reason;
};

TEST(CommandLine, RefusedLinesSayWhy) {
    // The two ranges differ at the lower end: a run of 0 seconds is refused, while a warm-up of 0
    // is allowed and means none.
    const std::string seconds = " (seconds: a number above 0 and at most 86400)";
    const std::string warmup = " (seconds: a number from 0 to 3600)";
    // The reason shows how an argument was read. After --benchmark, "-1" and "abc" are taken as
    // its value and called bad, but a second "--benchmark" is a repeated option. An empty value
    // after the equals sign is a bad value, whereas a missing one "needs a value". Numbers are
    // plain decimals: exponents, hexadecimal, a plus sign, inf and nan are refused. -h and --help
    // count as one option, named by its long form.
    const Refused cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-b"}, "unknown option '-b'"},
        {{"benchmark"}, "unknown option 'benchmark'"},
        {{"--benchmark", "3", "extra"}, "unknown option 'extra'"},
        {{"--bench"}, "unknown option '--bench'"},
        {{"--benchmark", "-1"}, "--benchmark: bad value '-1'" + seconds},
        {{"--benchmark", "-.5"}, "--benchmark: bad value '-.5'" + seconds},
        {{"--benchmark", "0"}, "--benchmark: bad value '0'" + seconds},
        {{"--benchmark", "0.0"}, "--benchmark: bad value '0.0'" + seconds},
        {{"--benchmark", "86400.5"}, "--benchmark: bad value '86400.5'" + seconds},
        {{"--benchmark", "99999999999999999999"}, "--benchmark: bad value '99999999999999999999'" + seconds},
        {{"--benchmark", "1e9"}, "--benchmark: bad value '1e9'" + seconds},
        {{"--benchmark", "0x10"}, "--benchmark: bad value '0x10'" + seconds},
        {{"--benchmark", "+5"}, "--benchmark: bad value '+5'" + seconds},
        {{"--benchmark", "abc"}, "--benchmark: bad value 'abc'" + seconds},
        {{"--benchmark", "5s"}, "--benchmark: bad value '5s'" + seconds},
        {{"--benchmark", "1.2.3"}, "--benchmark: bad value '1.2.3'" + seconds},
        {{"--benchmark", "inf"}, "--benchmark: bad value 'inf'" + seconds},
        {{"--benchmark", "nan"}, "--benchmark: bad value 'nan'" + seconds},
        {{"--benchmark="}, "--benchmark: bad value ''" + seconds},
        {{"--benchmark=."}, "--benchmark: bad value '.'" + seconds},
        {{"--benchmark=-2"}, "--benchmark: bad value '-2'" + seconds},
        {{"--benchmark-warmup", "-1"}, "--benchmark-warmup: bad value '-1'" + warmup},
        {{"--benchmark-warmup", "3601"}, "--benchmark-warmup: bad value '3601'" + warmup},
        {{"--benchmark-warmup"}, "--benchmark-warmup needs a value" + warmup},
        {{"--benchmark-csv"}, "--benchmark-csv needs a value (a file name)"},
        {{"--benchmark-csv="}, "--benchmark-csv: bad value '' (a file name)"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--fullscreen=1"}, "--fullscreen takes no value"},
        {{"--benchmark", "1", "--benchmark", "4"}, "--benchmark given more than once"},
        {{"--benchmark", "--benchmark"}, "--benchmark given more than once"},
        {{"--watch", "--watch"}, "--watch given more than once"},
        {{"--benchmark-csv", "a.csv", "--benchmark-csv=b.csv"}, "--benchmark-csv given more than once"},
        {{"-h", "--help"}, "--help given more than once"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.reason);
        CommandLineOptions options;
        std::string error;
        EXPECT_FALSE(Parse(c.arguments, options, error));
        // Compares the entire text, so a change in the wording of a message has to be made here as
        // well.
        EXPECT_EQ(error, c.reason);
    }
}

TEST(CommandLine, UsageLineNamesEveryOptionOnOneLine) {
    const std::string usage = UsageLine();
    // The match can only be at position 0, so this checks how the line begins.
    EXPECT_EQ(usage.rfind("usage: vellmora-demo ", 0), 0u) << usage;
    for (const char* form : {"[--benchmark [SECONDS]]", "[--benchmark-warmup SECONDS]", "[--benchmark-csv FILE]",
                             "[--watch]", "[--fullscreen]", "[--vsync]", "[-h, --help]", "[--version]"}) {
        EXPECT_NE(usage.find(form), std::string::npos) << form << " in " << usage;
    }
    // The text comes without a line feed of its own; whoever prints it adds one.
    EXPECT_EQ(usage.find('\n'), std::string::npos) << usage;
}

// The lines of text, without their line feeds.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Stops when the position reaches the end, so a final line feed adds no empty line, while an
    // empty line in the middle is kept: "a\n\nb\n" gives "a", "" and "b". Empty text gives no
    // lines.
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // Without a further line feed, end is npos and the length becomes huge; substr cuts it to
        // what is left of the text.
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The option's entry: the line that starts with its form and the lines that continue it,
// joined by spaces; empty when there is none.
std::string HelpEntryOf(const std::vector<std::string>& lines, const std::string& form) {
    // Descriptions that wrap are indented by 30 spaces in the help text. If that column moves,
    // this number must move with it, or the continued lines are lost from the entry.
    const std::string continuation(30, ' ');
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The space after the form makes sure the whole form was matched and not just the
        // beginning of a longer one.
        if (lines[i].rfind("  " + form + " ", 0) != 0) {
            continue;
        }
        std::string entry = lines[i];
        // Takes the following lines as long as they are indented that far. The next option starts
        // after two spaces, so it ends the entry.
        while (i + 1 < lines.size() && lines[i + 1].rfind(continuation, 0) == 0) {
            // Drops the indentation and joins with a single space, so a phrase that was wrapped
            // over two lines can still be found in one search.
            entry += " " + lines[++i].substr(continuation.size());
        }
        return entry;
    }
    // An empty entry makes the searches in the test fail, so an option missing from the help is
    // reported as such.
    return {};
}

TEST(CommandLine, HelpDescribesEveryOptionOnItsOwnLineWithItsDefault) {
    const std::string help = HelpText();
    const std::vector<std::string> lines = Lines(help);
    ASSERT_FALSE(lines.empty());
    // The help opens with the same usage line that a refused command line prints, so the two
    // cannot drift apart unnoticed.
    EXPECT_EQ(lines.front(), UsageLine());
    struct Described {
        const char* form;
        const char* saying;  // a piece of the description
    };
    const Described options[] = {
        {"--benchmark [SECONDS]", "draw frames for SECONDS"},
        {"--benchmark-warmup SECONDS", "(default: 1;"},
        {"--benchmark-csv FILE", "every frame's time to FILE"},
        {"--watch", "reload the effect files"},
        {"--fullscreen", "as after Alt+Enter"},
        {"--vsync", "vertical sync (default: off"},
        {"-h, --help", "print this help"},
        {"--version", "print the version"},
    };
    // Each option that changes the run says what happens without it.
    std::size_t defaults = 0;
    for (const Described& option : options) {
        const std::string entry = HelpEntryOf(lines, option.form);
        EXPECT_NE(entry.find(option.saying), std::string::npos) << option.form << ":\n" << help;
        // Adds 1 for an entry that names a default and 0 for one that does not.
        defaults += entry.find("(default: ") != std::string::npos;
    }
    // Six of the eight entries: -h and --version print something and end, so they have no default
    // to name.
    EXPECT_EQ(defaults, 6u) << help;
    // The default length of a run is looked for at the end of its bracket, in the joined entry, so
    // it does not matter where the line wraps.
    EXPECT_NE(HelpEntryOf(lines, "--benchmark [SECONDS]").find("SECONDS 10)"), std::string::npos) << help;
    // The spaces around each key are part of the search; without them a single letter such as H or
    // S would be found inside ordinary words.
    for (const char* key : {"  F12 ", "  ESC ", "  Alt+Enter ", "  SPACE ", "  H ", "  S ", "  M ", "  T ", "  L ",
                            "  + / - ", "  right drag "}) {
        EXPECT_NE(help.find(key), std::string::npos) << key << " in\n" << help;
    }
    EXPECT_NE(help.find("Exit status: 0 "), std::string::npos) << help;
    // The usage line aside, the help fits a terminal of 80 columns.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 80u) << lines[i];
    }
}

TEST(CommandLine, VersionIsTheProjectsVersion) { EXPECT_EQ(VersionLine(), std::string("vellmora-demo ") + PROJECT_VERSION); }

// ReadCommandLine stores what it parsed in the global options, so they are reset before each test
// and again after it, for the tests that follow in the same program.
class ReadCommandLineTest : public testing::Test {
protected:
    void SetUp() override { g_options = CommandLineOptions{}; }
    void TearDown() override { g_options = CommandLineOptions{}; }
};

TEST_F(ReadCommandLineTest, NoOptionsRunTheProgramAsItIs) {
    const char* argv[] = {"vellmora-demo"};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // COMMAND_LINE_RUN tells the caller to carry on with the program; the other results tested
    // below, 0 and 2, are exit statuses.
    EXPECT_EQ(ReadCommandLine(1, argv), COMMAND_LINE_RUN);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(g_options.benchmark);
    EXPECT_FALSE(g_options.help);
}

TEST_F(ReadCommandLineTest, BenchmarkLineRunsTheProgramWithItsOptions) {
    const char* argv[] = {"vellmora-demo", "--benchmark", "3"};
    EXPECT_EQ(ReadCommandLine(3, argv), COMMAND_LINE_RUN);
    // Here the parsed values must arrive in the global options, where the rest of the program
    // reads them.
    EXPECT_TRUE(g_options.benchmark);
    EXPECT_EQ(g_options.benchmarkSeconds, 3.0);
}

// The complete argument list, program name included, with the result and the exact text expected
// on stdout and stderr.
struct Outcome {
    std::vector<const char*> argv;
    int status;
    std::string out;
    std::string err;
};

TEST_F(ReadCommandLineTest, EachLineEndsWithItsStatusAndOutput) {
    // Follows the reason on stderr after each refused line: the usage line and then a pointer to
    // the help.
    const std::string usage = UsageLine() + "\nTry 'vellmora-demo --help' for more.\n";
    // Help and version go to stdout with status 0, refusals to stderr with status 2, and a line
    // that runs the program prints nothing. Asking for help takes precedence over running:
    // "--benchmark --help" prints the help and starts no benchmark.
    const Outcome cases[] = {
        {{"vellmora-demo", "--windowed"}, 2, "", "vellmora-demo: unknown option '--windowed'\n" + usage},
        {{"vellmora-demo", "--benchmark", "-1"}, 2, "",
         "vellmora-demo: --benchmark: bad value '-1' (seconds: a number above 0 and at most 86400)\n" + usage},
        {{"vellmora-demo", "--help"}, 0, HelpText(), ""},
        {{"vellmora-demo", "-h"}, 0, HelpText(), ""},
        {{"vellmora-demo", "--benchmark", "--help"}, 0, HelpText(), ""},
        {{"vellmora-demo", "--version"}, 0, VersionLine() + "\n", ""},
        // A bad line is refused even with --help on it.
        {{"vellmora-demo", "--help", "--bogus"}, 2, "", "vellmora-demo: unknown option '--bogus'\n" + usage},
        {{"vellmora-demo", "--fullscreen", "--vsync"}, COMMAND_LINE_RUN, "", ""},
    };
    for (const Outcome& c : cases) {
        // The last argument labels the case; each list holds at least the program name, so back()
        // has an element to return.
        SCOPED_TRACE(c.argv.back());
        // SetUp runs once for the whole test, not once per case, so without this the options of
        // one line would still be set for the next.
        g_options = CommandLineOptions{};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadCommandLine(static_cast<int>(c.argv.size()), c.argv.data()), c.status);
        // Fetching the text also ends the capture, so both streams are collected in each round
        // before the next one starts capturing again.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    }
}

}  // namespace
