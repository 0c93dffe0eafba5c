/*
 * Turns the program's arguments into g_options, and builds the usage and help texts from the same
 * table of rules. ReadCommandLine drives it: ParseCommandLine splits an argument into name and
 * value, finds the option's row, checks whether a value may or must be there, and passes it to the
 * row's function, which checks and stores it. Parsing stops at the first error, and options
 * applied before it stay set. The result tells the caller either to exit with that status or to go
 * on.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>

// Filled by ReadCommandLine, which must therefore run before the window and benchmark code reads
// it.
CommandLineOptions g_options;

namespace {

// Decides whether ParseCommandLine may take the next argument as the value, and whether the usage
// shows the value in brackets.
enum class OptionValue { NONE, OPTIONAL, REQUIRED };

struct OptionRule {
    const char* name;
    // Another spelling, or null.
    const char* alias;
    // The value's name in the usage, or null.
    const char* valueName;
    OptionValue value;
    // What the option does and its default, for --help.
    const char* description;
    // What a good value is, said after a bad one; null for options without a value.
    const char* valueRule;
    // Applies the option; value is null when none was given. False for a bad value.
    bool (*apply)(CommandLineOptions& options, const char* value);
};

// Plain decimal seconds ("10", "2.5"): no sign, exponent, hexadecimal or "inf", so that what
// is accepted reads the same to a person as to the program.
bool ReadSeconds(const char* value, double lowest, bool lowestAllowed, double highest, double& seconds) {
    // At least one digit is needed: an empty text and "." are refused, while "5." and ".5" pass.
    bool digits = false;
    bool point = false;
    for (const char* c = value; *c != '\0'; ++c) {
        // The cast is needed because isdigit is undefined for negative char values other than EOF.
        if (std::isdigit(static_cast<unsigned char>(*c))) {
            digits = true;
        } else if (*c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits) {
        return false;
    }
    const double read = std::strtod(value, nullptr);
    // Zero is refused for the benchmark's length but allowed for its warm-up, hence the flag for
    // the lower limit. A run of digits too long for a double reads as infinity and fails the upper
    // limit. On failure seconds keeps its old value.
    if (read < lowest || (read == lowest && !lowestAllowed) || read > highest) {
        return false;
    }
    seconds = read;
    return true;
}

bool ApplyBenchmarkSeconds(CommandLineOptions& options, const char* value) {
    options.benchmark = true;
    // Null means that --benchmark stood alone, which leaves the default length in place.
    return value == nullptr || ReadSeconds(value, 0.0, false, BENCHMARK_MAX_SECONDS, options.benchmarkSeconds);
}

// The warm-up and the file are for a benchmark: asking for them asks for the benchmark too.
bool ApplyBenchmarkWarmup(CommandLineOptions& options, const char* value) {
    options.benchmark = true;
    return ReadSeconds(value, 0.0, true, BENCHMARK_MAX_WARMUP_SECONDS, options.benchmarkWarmupSeconds);
}

bool ApplyBenchmarkCsv(CommandLineOptions& options, const char* value) {
    options.benchmark = true;
    // Null cannot arrive here, since ParseCommandLine refuses a REQUIRED option without a value.
    // An empty name can, from "--benchmark-csv=", and is turned down by the return below.
    options.benchmarkCsvPath = value;
    return *value != '\0';
}

// One row per option; the usage line and the help are made from this table.
const OptionRule OPTION_RULES[] = {
    {"--benchmark", nullptr, "SECONDS", OptionValue::OPTIONAL,
     "draw frames for SECONDS after the warm-up with the default settings, then print the "
     "frame times and exit (default: off; SECONDS 10)",
     "seconds: a number above 0 and at most 86400", ApplyBenchmarkSeconds},
    {"--benchmark-warmup", nullptr, "SECONDS", OptionValue::REQUIRED,
     "frames drawn first and left out of the figures (default: 1; 0 for none); implies --benchmark",
     "seconds: a number from 0 to 3600", ApplyBenchmarkWarmup},
    {"--benchmark-csv", nullptr, "FILE", OptionValue::REQUIRED,
     "also write every frame's time to FILE, relative to the folder the demo was started "
     "from (default: no file); implies --benchmark",
     "a file name", ApplyBenchmarkCsv},
    {"--watch", nullptr, nullptr, OptionValue::NONE,
     "reload the effect files and colour maps under Content/ when they change; errors are "
     "shown in the window and on stderr (default: off)",
     nullptr, [](CommandLineOptions& o, const char*) { return o.watch = true; }},
    {"--fullscreen", nullptr, nullptr, OptionValue::NONE,
     "start in full screen, as after Alt+Enter (default: a window with a client area of half "
     "the screen)",
     nullptr, [](CommandLineOptions& o, const char*) { return o.fullScreen = true; }},
    {"--vsync", nullptr, nullptr, OptionValue::NONE,
     "present frames with vertical sync (default: off: each frame is shown as soon as it is "
     "drawn)",
     nullptr, [](CommandLineOptions& o, const char*) { return o.verticalSync = true; }},
    {"--help", "-h", nullptr, OptionValue::NONE, "print this help and exit", nullptr,
     [](CommandLineOptions& o, const char*) { return o.help = true; }},
    {"--version", nullptr, nullptr, OptionValue::NONE, "print the version and exit", nullptr,
     [](CommandLineOptions& o, const char*) { return o.version = true; }},
};

// Kept in step with the keyboard commands, the mouse control and the overlay's help text.
constexpr char KEYS_TEXT[] =
    "Keys and mouse:\n"
    "  left drag           track: slide the camera's target in the view plane\n"
    "  middle drag, wheel  dolly: move closer or further away\n"
    "  right drag          orbit around the target\n"
    "  H                   show or hide the help text\n"
    "  SPACE               start or stop the light animation\n"
    "  + / -               grow or shrink the lights' radius (0 to 320)\n"
    "  L                   show or hide the light spheres\n"
    "  T                   colour maps on or off\n"
    "  S                   switch between the Shader Model 3.0 and 2.0 effects\n"
    "  M                   single-pass or multi-pass lighting (Shader Model 2.0)\n"
    "  F12                 save the picture as vellmora-demo-YYYYMMDD-HHMMSS.png\n"
    "                      in the folder the demo was started from\n"
    "  Alt+Enter           full screen on or off\n"
    "  ESC                 quit\n";

// Puts into words what WinMain and ReadCommandLine return, so a change to an exit status has to be
// made here as well.
constexpr char STATUS_TEXT[] =
    "Exit status: 0 after a normal run, --help or --version; 1 when start-up fails\n"
    "(a benchmark then shows no message box) or the CSV file cannot be written;\n"
    "2 for a bad command line.\n";

// Both spellings lead to the same row, and the row's address stands for the option: that is how
// "-h --help" is caught as given twice.
const OptionRule* FindOptionRule(const std::string& name) {
    for (const OptionRule& rule : OPTION_RULES) {
        if (name == rule.name || (rule.alias != nullptr && name == rule.alias)) {
            return &rule;
        }
    }
    return nullptr;
}

// An argument after an option with an optional value is that value unless it is an option
// itself; "-1" is a (bad) number, not an option.
bool IsOption(const char* argument) {
    // A lone "-" counts as a value. So do "-1" and "-.5", which then fail in ReadSeconds with a
    // message about seconds instead of one about an unknown option.
    return argument[0] == '-' && argument[1] != '\0' && !std::isdigit(static_cast<unsigned char>(argument[1])) &&
           argument[1] != '.';
}

std::string OptionForm(const OptionRule& rule) {
    // Gives "-h, --help", "--benchmark [SECONDS]" or "--benchmark-csv FILE", according to the row.
    std::string form = rule.alias != nullptr ? std::string(rule.alias) + ", " + rule.name : rule.name;
    if (rule.value == OptionValue::REQUIRED) {
        form += std::string(" ") + rule.valueName;
    } else if (rule.value == OptionValue::OPTIONAL) {
        form += std::string(" [") + rule.valueName + "]";
    }
    return form;
}

// The text in lines of at most width characters broken between words, each after indent spaces
// but the first, which continues line.
std::string Wrapped(std::string line, const char* text, std::size_t indent, std::size_t width) {
    std::string wrapped;
    for (const char* word = text; *word != '\0';) {
        const char* end = word;
        while (*end != '\0' && *end != ' ') {
            ++end;
        }
        const std::size_t length = static_cast<std::size_t>(end - word);
        // A line no longer than the indent holds no word yet, so a word too long for the width is
        // put there anyway instead of leaving a blank line behind. The 1 is the space before the
        // word.
        if (line.size() > indent && line.size() + 1 + length > width) {
            wrapped += line + "\n";
            line.assign(indent, ' ');
        } else if (line.size() > indent) {
            line += ' ';
        }
        line.append(word, length);
        // Steps over the space but not over the terminating zero, which the loop condition still
        // has to see.
        word = *end == ' ' ? end + 1 : end;
    }
    return wrapped + line + "\n";
}

}  // namespace

bool ParseCommandLine(int argc, const char* const argv[], CommandLineOptions& options, std::string& error) {
    std::set<const OptionRule*> given;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Both "--name value" and "--name=value".
        const std::size_t equals = argument.find('=');
        // Without an equals sign, equals is npos and substr takes the whole argument. Only the
        // first sign splits, so "--benchmark-csv=a=b.csv" names the file a=b.csv.
        const std::string name = argument.substr(0, equals);
        const OptionRule* rule = FindOptionRule(name);
        if (rule == nullptr) {
            error = "unknown option '" + argument + "'";
            return false;
        }
        if (!given.insert(rule).second) {
            error = std::string(rule->name) + " given more than once";
            return false;
        }
        std::string value;
        // An equals sign counts as a value even with nothing after it, so "--watch=" is refused
        // below as an option that takes none.
        bool hasValue = equals != std::string::npos;
        if (hasValue) {
            value = argument.substr(equals + 1);
        } else if (rule->value != OptionValue::NONE && i + 1 < argc &&
                   (rule->value == OptionValue::REQUIRED || !IsOption(argv[i + 1]))) {
            // Moving i on keeps the loop from reading the value as an option. A required value is
            // taken whatever it looks like, so "--benchmark-csv --watch" names a file "--watch";
            // an optional one is taken only if it does not look like an option.
            value = argv[++i];
            hasValue = true;
        }
        if (hasValue && rule->value == OptionValue::NONE) {
            error = name + " takes no value";
            return false;
        }
        // For a required value this happens only at the end of the arguments, as otherwise the
        // next one was taken.
        if (!hasValue && rule->value == OptionValue::REQUIRED) {
            error = name + " needs a value (" + rule->valueRule + ")";
            return false;
        }
        // The lambdas in the table return the true they assign, so the error text is built only
        // for rows that have a valueRule. A new row whose function can return false needs one too,
        // because a null pointer must not be added to a string.
        if (!rule->apply(options, hasValue ? value.c_str() : nullptr)) {
            error = name + ": bad value '" + value + "' (" + rule->valueRule + ")";
            return false;
        }
    }
    return true;
}

std::string UsageLine() {
    std::string line = "usage: vellmora-demo";
    for (const OptionRule& rule : OPTION_RULES) {
        line += " [" + OptionForm(rule) + "]";
    }
    return line;
}

std::string HelpText() {
    constexpr std::size_t DESCRIPTION_COLUMN = 30;
    constexpr std::size_t WIDTH = 80;
    std::string text = UsageLine() + "\n\n";
    text += "A room lit per pixel by eight moving coloured lights, drawn in real time.\n"
            "Start it from the folder that holds Content/ (the installed vellmora-demo\n"
            "does that itself).\n\n";
    text += "Options:\n";
    for (const OptionRule& rule : OPTION_RULES) {
        std::string line = "  " + OptionForm(rule);
        // Pads to the description column, with at least two spaces after the option. "
        // --benchmark-warmup SECONDS" is 28 characters long and so just reaches column 30; a
        // longer form would push its description out of line.
        line.resize(std::max(line.size() + 2, DESCRIPTION_COLUMN), ' ');
        text += Wrapped(line, rule.description, DESCRIPTION_COLUMN, WIDTH);
    }
    text += std::string("\n") + KEYS_TEXT + "\n" + STATUS_TEXT;
    return text;
}

std::string VersionLine() { return std::string("vellmora-demo ") + VELLMORA_VERSION; }

int ReadCommandLine(int argc, const char* const argv[]) {
    std::string error;
    // The whole line must parse before help or version is looked at, so a bad option next to
    // --help is still an error.
    if (!ParseCommandLine(argc, argv, g_options, error)) {
        std::fprintf(stderr, "vellmora-demo: %s\n%s\nTry 'vellmora-demo --help' for more.\n", error.c_str(),
                     UsageLine().c_str());
        return EXIT_USAGE;
    }
    // Help is tested first, so it wins when --version is given as well. Both print to stdout,
    // whereas errors go to stderr.
    if (g_options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (g_options.version) {
        std::printf("%s\n", VersionLine().c_str());
        return 0;
    }
    // Tells the caller to start the program, so this value has to differ from 0 and from
    // EXIT_USAGE.
    return COMMAND_LINE_RUN;
}
