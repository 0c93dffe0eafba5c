/*
 * Turns the arguments into g_options, driven by a table that gives each option its name, usage
 * text, value rule and apply function. The parser finds the rule, settles whether a value belongs
 * to the option, and hands it over; the apply function judges the value itself. The same table
 * produces the usage line, so a new option needs a new row and a function to apply it.
 */
#include "app/command_line.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

CommandLineOptions g_options;

namespace {

enum class OptionValue { NONE, OPTIONAL, REQUIRED };

struct OptionRule {
    const char* name;
    // How the option reads in the usage line.
    const char* usage;
    // The parser enforces this before calling apply, so apply gets null only for NONE, or for
    // OPTIONAL without a value.
    OptionValue value;
    // Applies the option; value is null when none was given. False for a bad value.
    bool (*apply)(CommandLineOptions& options, const char* value);
};

bool ApplyBenchmarkSeconds(CommandLineOptions& options, const char* value) {
    options.benchmark = true;
    // Without a value the seconds stay as they are: the default, or what an earlier --benchmark
    // set.
    if (value == nullptr) {
        return true;
    }
    char* end = nullptr;
    const double seconds = std::strtod(value, &end);
    // The whole text must be a finite number above zero. "2.5" passes; "5s", "abc", "inf", "0" and
    // an empty value do not.
    if (end == value || *end != '\0' || !std::isfinite(seconds) || seconds <= 0.0) {
        return false;
    }
    options.benchmarkSeconds = seconds;
    return true;
}

// Asking for the file asks for the benchmark too.
bool ApplyBenchmarkCsv(CommandLineOptions& options, const char* value) {
    options.benchmark = true;
    options.benchmarkCsvPath = value;
    // An empty name, as in "--benchmark-csv=", is refused, since an empty path elsewhere means
    // that no file is wanted.
    return *value != '\0';
}

// One line per option; the usage line is made from this table.
const OptionRule OPTION_RULES[] = {
    {"--benchmark", "[--benchmark [SECONDS]]", OptionValue::OPTIONAL, ApplyBenchmarkSeconds},
    {"--benchmark-csv", "[--benchmark-csv FILE]", OptionValue::REQUIRED, ApplyBenchmarkCsv},
    {"--watch", "[--watch]", OptionValue::NONE, [](CommandLineOptions& o, const char*) { o.watch = true; return true; }},
    {"--help", "[--help]", OptionValue::NONE, [](CommandLineOptions& o, const char*) { o.help = true; return true; }},
};

// Names must match exactly; abbreviations are not accepted. Null when there is no such option.
const OptionRule* FindOptionRule(const std::string& name) {
    for (const OptionRule& rule : OPTION_RULES) {
        if (name == rule.name) {
            return &rule;
        }
    }
    return nullptr;
}

// An argument that follows an option with an optional value is that value unless it is an
// option itself.
bool IsOption(const char* argument) { return argument[0] == '-' && argument[1] != '\0'; }

}  // namespace

// Options are applied from left to right, so a later one overrides an earlier one. After a
// failure, options keeps what was already applied.
bool ParseCommandLine(int argc, const char* const argv[], CommandLineOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Both "--name value" and "--name=value".
        const std::size_t equals = argument.find('=');
        // Without '=' the position is npos and the name is the whole argument. The first '='
        // splits, so "--benchmark-csv=a=b.csv" names the file "a=b.csv".
        const std::string name = argument.substr(0, equals);
        const OptionRule* rule = FindOptionRule(name);
        if (rule == nullptr) {
            error = "unknown option " + argument;
            return false;
        }
        std::string value;
        bool hasValue = equals != std::string::npos;
        if (hasValue) {
            value = argument.substr(equals + 1);
        } else if (rule->value != OptionValue::NONE && i + 1 < argc &&
                   (rule->value == OptionValue::REQUIRED || !IsOption(argv[i + 1]))) {
            // Consumes the next argument. A required value is taken even if it starts with '-',
            // but "--benchmark -5" leaves "-5" to be read as an unknown option.
            value = argv[++i];
            hasValue = true;
        }
        if (hasValue && rule->value == OptionValue::NONE) {
            error = name + " takes no value";
            return false;
        }
        if (!hasValue && rule->value == OptionValue::REQUIRED) {
            error = name + " needs a value";
            return false;
        }
        if (!rule->apply(options, hasValue ? value.c_str() : nullptr)) {
            error = "bad value for " + name + ": " + value;
            return false;
        }
    }
    return true;
}

std::string UsageLine() {
    std::string line = "usage: vellmora-demo";
    for (const OptionRule& rule : OPTION_RULES) {
        line += ' ';
        line += rule.usage;
    }
    return line;
}

int ReadCommandLine(int argc, const char* const argv[]) {
    std::string error;
    if (!ParseCommandLine(argc, argv, g_options, error)) {
        std::fprintf(stderr, "vellmora-demo: %s\n%s\n", error.c_str(), UsageLine().c_str());
        return EXIT_USAGE;
    }
    // Help is honoured after the whole line has parsed, so a bad option beside --help is still an
    // error.
    if (g_options.help) {
        std::printf("%s\n", UsageLine().c_str());
        return 0;
    }
    return COMMAND_LINE_RUN;
}
