#include "diagnostics.h"

namespace vellmora::d3dx::effect {

std::string FormatDiagnostics(const std::vector<Diagnostic>& diagnostics) {
    std::string text;
    for (const Diagnostic& d : diagnostics) {
        // Every pass compiles the whole file, so one mistake can be reported once per stage.
        const std::string line = d.file + "(" + std::to_string(d.line) + "," + std::to_string(d.column) +
                                 "): error: " + d.message + "\n";
        if (text.find(line) == std::string::npos) text += line;
    }
    return text;
}

}  // namespace vellmora::d3dx::effect
