/*
 * Turns HLSL into SPIR-V for Vulkan 1.0 with glslang and SPIRV-Tools, in two separate entry
 * points. PreprocessHlsl expands macros and includes into plain text, with Includer passing each
 * #include to the caller's IncludeSource within a budget. CompileHlsl parses and links one entry
 * point, generates SPIR-V and ends with Legalise. Failures from glslang's logs go through
 * CollectErrors, which turns text lines into diagnostics with file, line and a searched-for
 * column. Both entry points append to the caller's error list and return false on failure.
 */
#include "hlsl_compiler.h"

#include "include_scan.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv-tools/optimizer.hpp>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <sstream>

namespace vellmora::d3dx::effect {
namespace {

// Shared by preprocessing, parsing and linking, so all steps read the source under the same rules:
// HLSL input with Direct3D 9 compatibility, and Vulkan SPIR-V as the target.
constexpr auto kMessages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                                    EShMsgHlslDX9Compatible);

// glslang predefines what a GLSL or Vulkan shader would see; a D3D9 file testing for them would
// take a branch written for another platform.
constexpr char kHideOtherLanguagesMacros[] =
    "#undef VULKAN\n#undef GL_core_profile\n#undef GL_FRAGMENT_PRECISION_HIGH\n"
    "#undef GL_GOOGLE_include_directive\n#undef GL_GOOGLE_cpp_style_line_directive\n";

// glslang needs its process-wide setup before any shader object is used, so both entry points call
// this first. call_once makes simultaneous first calls wait for the one that does the work.
void InitializeGlslang() {
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// Adapts IncludeSource to glslang's callback interface. One instance serves one PreprocessHlsl
// call, so the budget covers a whole run including nested includes.
class Includer final : public glslang::TShader::Includer {
public:
    explicit Includer(IncludeSource& source) : source_(source) {}

    IncludeResult* includeSystem(const char* name, const char* includer, size_t depth) override {
        return Open(true, name, includer, depth);
    }
    IncludeResult* includeLocal(const char* name, const char* includer, size_t depth) override {
        return Open(false, name, includer, depth);
    }
    void releaseInclude(IncludeResult* result) override {
        if (result == nullptr) return;
        // userData holds the string whose characters the result points to; Open released it from
        // its unique_ptr, so it is freed here along with the result.
        delete static_cast<std::string*>(result->userData);
        delete result;
    }

    // Why includes were refused, once a limit was reached.
    const std::string& LimitReached() const { return budget_.LimitReached(); }

private:
    // Has three outcomes: a result with a name for a file that was opened, a result without a name
    // that carries an error text, and nullptr when there is nothing to say or the budget refuses.
    IncludeResult* Open(bool system, const char* name, const char* includer, size_t depth) {
        if (!budget_.Enter(depth)) return nullptr;
        std::string resolved;
        auto contents = std::make_unique<std::string>();
        const bool found = source_.Open(system, name, includer != nullptr ? includer : "", resolved, *contents);
        // A source that fails can leave an explanation in contents; only a failure without one
        // becomes nullptr.
        if (!found && contents->empty()) return nullptr;
        if (found && !budget_.Add(contents->size())) return nullptr;
        // A result without a name is a failure whose text glslang reports at the #include.
        const std::string* text = contents.release();
        // The result keeps only a pointer to the text, so the string has to live until
        // releaseInclude. The const_cast is there because userData is a plain void pointer, and
        // the string was created non-const.
        return new IncludeResult(found ? resolved : std::string(), text->data(), text->size(),
                                 const_cast<std::string*>(text));
    }

    IncludeSource& source_;
    IncludeBudget budget_;
};

// Column of the token quoted in a glslang message ("'name' : ..."), found in the file's line.
int ColumnOf(const std::string& message, const std::string& file, int line,
             const std::map<std::string, std::string>& files) {
    const auto text = files.find(file);
    const std::size_t open = message.find('\'');
    const std::size_t close = open == std::string::npos ? open : message.find('\'', open + 1);
    // Column 1 is the answer whenever the search cannot be made: the file's text is not in the
    // map, or the message quotes nothing.
    if (text == files.end() || close == std::string::npos || close == open + 1) return 1;
    const std::string token = message.substr(open + 1, close - open - 1);
    std::size_t lineBegin = 0;
    for (int i = 1; i < line && lineBegin != std::string::npos; ++i) {
        lineBegin = text->second.find('\n', lineBegin);
        if (lineBegin != std::string::npos) ++lineBegin;
    }
    if (lineBegin == std::string::npos) return 1;
    const std::size_t lineEnd = text->second.find('\n', lineBegin);
    // On a last line without a newline, lineEnd is npos; the count is then larger than the rest of
    // the text, and substr cuts it to fit.
    const std::string lineText = text->second.substr(lineBegin, lineEnd - lineBegin);
    // The first occurrence wins, so the column is a best guess if the token appears more than
    // once. For 'foo' in "  x = foo;" the offset is 6 and the column 7.
    const std::size_t at = lineText.find(token);
    return at == std::string::npos ? 1 : static_cast<int>(at) + 1;
}

// Splits glslang's "file:line: message" (after "ERROR: ") at the first ":<digits>:".
bool SplitLocation(const std::string& text, std::string& file, int& line, std::string& message) {
    for (std::size_t colon = text.find(':'); colon != std::string::npos; colon = text.find(':', colon + 1)) {
        std::size_t end = colon + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        // Allows at most eight digits, which keeps std::stoi below from overflowing. The outputs
        // are written only after this test, so they are untouched when false is returned.
        if (end == colon + 1 || end >= text.size() || text[end] != ':' || end - colon > 9) continue;
        file = text.substr(0, colon);
        line = std::stoi(text.substr(colon + 1, end - colon - 1));
        // Skips the colon and the blank after it; the minimum covers a text that ends right at the
        // colon.
        message = text.substr(std::min(text.size(), end + 2));
        return true;
    }
    return false;
}

// glslang writes "ERROR: file:line: message"; lines without a location use the fallback.
void CollectErrors(const char* log, const std::map<std::string, std::string>& files, const Diagnostic& fallback,
                   std::vector<Diagnostic>& errors) {
    constexpr std::string_view prefix = "ERROR: ";
    const std::size_t before = errors.size();
    std::istringstream lines(log != nullptr ? log : "");
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        const std::string body = line.substr(prefix.size());
        // This is glslang's closing count of errors, not an error of its own.
        if (body.find("compilation errors.") != std::string::npos) continue;
        Diagnostic d = fallback;
        // Trailing blanks are cut first. If no location is found, d still has the fallback's file,
        // line and column.
        if (SplitLocation(body.substr(0, body.find_last_not_of(' ') + 1), d.file, d.line, d.message)) {
            d.column = ColumnOf(d.message, d.file, d.line, files);
        } else {
            d.message = body;
        }
        errors.push_back(std::move(d));
    }
    // Ensures that a failed step reports at least one error, even if the log is empty or has no
    // line with the prefix.
    if (errors.size() == before) {
        Diagnostic d = fallback;
        d.message = "shader compilation failed";
        errors.push_back(std::move(d));
    }
}

// Rewrites glslang's HLSL output into a form Vulkan accepts, then optimises it. The result
// replaces spirv only on success.
bool Legalise(std::vector<std::uint32_t>& spirv, const Diagnostic& fallback, std::vector<Diagnostic>& errors) {
    spvtools::Optimizer optimizer(SPV_ENV_VULKAN_1_0);
    std::string messages;
    optimizer.SetMessageConsumer([&](spv_message_level_t level, const char*, const spv_position_t&, const char* m) {
        // Lower levels are more severe in SPIRV-Tools, so this keeps errors and worse and drops
        // warnings and information.
        if (level <= SPV_MSG_ERROR) messages += std::string(m) + " ";
    });
    // Legalisation is registered first, since passes run in the order they are registered.
    optimizer.RegisterLegalizationPasses();
    optimizer.RegisterPerformancePasses();
    spvtools::OptimizerOptions options;
    // SPIR-V generated from HLSL may break validation rules until the legalisation passes have
    // run, so checking the input beforehand could reject usable shaders.
    options.set_run_validator(false);
    std::vector<std::uint32_t> optimised;
    if (!optimizer.Run(spirv.data(), spirv.size(), &optimised, options)) {
        Diagnostic d = fallback;
        d.message = "SPIR-V legalisation failed: " + messages;
        errors.push_back(std::move(d));
        return false;
    }
    spirv = std::move(optimised);
    return true;
}

}  // namespace

bool PreprocessHlsl(const std::string& source, const std::string& path, const MacroList& macros,
                    IncludeSource& includes, std::string& output, std::vector<Diagnostic>& errors) {
    InitializeGlslang();
    std::string preamble = kHideOtherLanguagesMacros;
    // The caller's macros follow the #undef lines, so a caller may still define one of those
    // names. A pair of "A" and "1" becomes "#define A 1" on its own line.
    for (const auto& [name, definition] : macros) preamble += "#define " + name + " " + definition + "\n";
    glslang::TShader shader(EShLangFragment);
    const char* text = source.c_str();
    const int length = static_cast<int>(source.size());
    const char* name = path.c_str();
    // glslang stores these pointers without copying the text, so source, path and the locals, like
    // the preamble below, must stay alive and unchanged until preprocessing is done.
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setPreamble(preamble.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, EShLangFragment, glslang::EShClientVulkan, 100);
    Includer includer(includes);
    if (!shader.preprocess(GetDefaultResources(), 100, ENoProfile, false, false, kMessages, &output, includer)) {
        Diagnostic fallback{path, 1, 1, {}};
        const std::size_t before = errors.size();
        // Only the main source is available for the column search, so an error located in an
        // included file gets column 1.
        CollectErrors(shader.getInfoLog(), {{path, source}}, fallback, errors);
        if (!includer.LimitReached().empty()) {
            // A refused include appears in the log as a plain include failure, so its message is
            // replaced by the limit that caused it. Starting at `before` leaves errors the caller
            // already had unchanged.
            for (std::size_t i = before; i < errors.size(); ++i) {
                if (errors[i].message.find("include") != std::string::npos) errors[i].message = includer.LimitReached();
            }
        }
        return false;
    }
    return true;
}

// The stages run in order, parse, link, generate, legalise, and the first failure ends the call.
// The files map supplies the source texts for columns, and fallback the position for errors that
// have none. Until generation starts spirv is untouched; after a false result its content should
// not be used.
bool CompileHlsl(const std::string& hlsl, const std::string& path, ShaderStage stage, const std::string& entryPoint,
                 const std::map<std::string, std::string>& files, const Diagnostic& fallback,
                 std::vector<std::uint32_t>& spirv, std::vector<Diagnostic>& errors) {
    InitializeGlslang();
    const EShLanguage language = stage == ShaderStage::Vertex ? EShLangVertex : EShLangFragment;
    glslang::TShader shader(language);
    const char* text = hlsl.c_str();
    const int length = static_cast<int>(hlsl.size());
    const char* name = path.c_str();
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setEntryPoint(entryPoint.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    if (!shader.parse(GetDefaultResources(), 100, false, kMessages)) {
        CollectErrors(shader.getInfoLog(), files, fallback, errors);
        return false;
    }
    // Declared after the shader so that it is destroyed first; addShader keeps only a pointer.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(kMessages)) {
        CollectErrors(program.getInfoLog(), files, fallback, errors);
        return false;
    }
    spirv.clear();
    spv::SpvBuildLogger logger;
    glslang::SpvOptions options;
    // Optimisation is left to Legalise, which runs its own passes on the raw output.
    options.disableOptimizer = true;
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &logger, &options);
    // GlslangToSpv returns no status, so an empty result is taken as failure. That works because
    // the vector was cleared beforehand.
    if (spirv.empty()) {
        Diagnostic d = fallback;
        d.message = "SPIR-V generation failed: " + logger.getAllMessages();
        errors.push_back(std::move(d));
        return false;
    }
    return Legalise(spirv, fallback, errors);
}

}  // namespace vellmora::d3dx::effect
