// The FX front end: preprocessed effect text to a parsed effect (our tokenizer and parser).
#include "fuzz_target.h"

#include "fx_parser.h"

#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellmora::d3dx::effect;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    EffectSource source;
    std::vector<Diagnostic> errors;
    if (!ParseEffect(text, "fuzz.fx", source, errors) && errors.empty()) __builtin_trap();
    FormatDiagnostics(errors);
    return 0;
}
