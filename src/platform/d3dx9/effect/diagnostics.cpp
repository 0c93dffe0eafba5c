#include "diagnostics.h"

namespace vellmora::d3dx::effect {

std::string FormatDiagnostics(const std::vector<Diagnostic>& diagnostics) {
    std::string text;
    for (const Diagnostic& d : diagnostics) {
        text += d.file + "(" + std::to_string(d.line) + "," + std::to_string(d.column) + "): error: " + d.message +
                "\n";
    }
    return text;
}

}  // namespace vellmora::d3dx::effect
