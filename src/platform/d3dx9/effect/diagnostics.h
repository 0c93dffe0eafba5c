// Compiler messages of the effect framework, in the "path(line,col): error: message" form.
#pragma once

#include <string>
#include <vector>

namespace vellmora::d3dx::effect {

struct Diagnostic {
    std::string file;
    int line = 0;
    int column = 0;
    std::string message;
};

std::string FormatDiagnostics(const std::vector<Diagnostic>& diagnostics);

}  // namespace vellmora::d3dx::effect
