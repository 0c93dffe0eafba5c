// What the effect framework reads back rather than is given: the compiler process's answer
// and an effect cache entry, whole or (past its checksum, which fuzzing cannot forge) its
// body, as the first byte picks, through the decoders the framework uses. Whatever decodes is taken as far as the framework takes it: its effect
// syntax parsed and each stage's parameter block laid under the parameters; a table that
// accepts the layout must keep every value where it was written.
#include "fuzz_target.h"

#include "compile_messages.h"
#include "effect_cache.h"
#include "fx_parser.h"
#include "parameter_table.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vellmora::d3dx::effect;

// Every leaf gets values of its own; reading them all back afterwards finds each unchanged.
void WriteAndReadBack(ParameterTable& table) {
    std::vector<int> leaves;
    for (std::size_t i = 0; i < table.Nodes().size(); ++i) {
        const ParameterNode& n = table.Nodes()[i];
        if (table.IsLeaf(static_cast<int>(i)) && n.bytes > 0 && n.bytes <= 64) leaves.push_back(static_cast<int>(i));
    }
    const auto values = [](std::size_t leaf, std::uint32_t (&out)[16]) {
        for (std::uint32_t k = 0; k < 16; ++k) out[k] = static_cast<std::uint32_t>(leaf) << 4 | k;
    };
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        std::uint32_t written[16];
        values(i, written);
        table.Write(leaves[i], written, table.Nodes()[static_cast<std::size_t>(leaves[i])].bytes);
    }
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        std::uint32_t expected[16], read[16] = {};
        values(i, expected);
        const std::size_t bytes = table.Nodes()[static_cast<std::size_t>(leaves[i])].bytes;
        table.Read(leaves[i], read, bytes);
        if (std::memcmp(expected, read, bytes) != 0) __builtin_trap();
    }
}

void TakeFurther(const std::string& path, const EffectJobResult& result) {
    EffectSource source;
    std::vector<Diagnostic> errors;
    if (!ParseEffect(result.preprocessed, path, source, errors)) return;
    for (const CompiledStage& stage : result.stages) {
        ParameterTable table(source, stage.glsl.block);
        if (table.Sound()) WriteAndReadBack(table);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    JobOutcome outcome;
    CacheEntry entry;
    switch (data[0] % 3) {
        case 0:
            if (DecodeOutcome(bytes, outcome)) TakeFurther("answer.fx", outcome.result);
            break;
        case 1:
            if (DecodeCacheEntry(bytes, entry)) TakeFurther(entry.request.path, entry.result);
            break;
        default:
            if (DecodeCacheEntryBody(bytes, entry)) TakeFurther(entry.request.path, entry.result);
            break;
    }
    return 0;
}
