#include "effect_job.h"

#include "fx_parser.h"
#include "source_text.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace vellmora::d3dx::effect {
namespace {

// Keeps the text of every file the preprocessor opened, for the columns of compiler messages.
class RecordingIncludes final : public IncludeSource {
public:
    RecordingIncludes(IncludeSource& inner, std::map<std::string, std::string>& files) : inner_(inner), files_(files) {}

    bool Open(bool system, const std::string& name, const std::string& includer, std::string& resolvedName,
              std::string& contents) override {
        if (!inner_.Open(system, name, includer, resolvedName, contents)) return false;
        // Made an #error for the preprocessor to stop at; its message is put back afterwards.
        std::string error;
        if (!PrepareSourceText(contents, error)) {
            contents = "#error\n";
            encodings_[resolvedName] = std::move(error);
        }
        files_[resolvedName] = contents;
        return true;
    }

    // The preprocessor's errors in a file it was not given as written say why instead.
    void ExplainEncodings(std::vector<Diagnostic>& errors) const {
        for (Diagnostic& d : errors) {
            const auto it = encodings_.find(d.file);
            if (it != encodings_.end()) d = {d.file, 1, 1, it->second};
        }
    }

private:
    IncludeSource& inner_;
    std::map<std::string, std::string>& files_;
    std::map<std::string, std::string> encodings_;  // included file -> why it was not read
};

void Fail(const Diagnostic& where, std::string message, std::vector<Diagnostic>& errors) {
    Diagnostic d = where;
    d.message = std::move(message);
    errors.push_back(std::move(d));
}

}  // namespace

bool RunEffectJob(const EffectRequest& request, IncludeSource& includes, JobProgress* progress,
                  EffectJobResult& result, std::vector<Diagnostic>& errors) {
    std::string text = request.text;
    std::string encoding;
    if (!PrepareSourceText(text, encoding)) {
        errors.push_back({request.path, 1, 1, encoding});
        return false;
    }
    std::map<std::string, std::string> files{{request.path, text}};
    RecordingIncludes recording(includes, files);
    if (!PreprocessHlsl(text, request.path, request.macros, recording, result.preprocessed, errors)) {
        recording.ExplainEncodings(errors);
        return false;
    }
    EffectSource source;
    if (!ParseEffect(result.preprocessed, request.path, source, errors)) return false;
    std::set<std::pair<ShaderStage, std::string>> done;
    for (const TechniqueDecl& technique : source.techniques) {
        for (const PassDecl& pass : technique.passes) {
            // A stage without a shader is the fixed-function one, made when the pass is linked.
            for (const std::optional<ShaderCall>* shader : {&pass.vertexShader, &pass.pixelShader}) {
                if (!*shader) continue;
                const ShaderCall* call = &**shader;
                if (!done.emplace(call->stage, call->entryPoint).second) continue;
                if (progress != nullptr) progress->Compiling(call->where);
                std::vector<std::uint32_t> spirv;
                if (!CompileHlsl(source.hlsl, request.path, call->stage, call->entryPoint, files, call->where, spirv,
                                 errors)) {
                    continue;
                }
                CompiledStage& compiled = result.stages.emplace_back();
                compiled.stage = call->stage;
                compiled.entryPoint = call->entryPoint;
                std::string error;
                if (!TranslateToGlsl(std::move(spirv), call->stage, compiled.glsl, error)) {
                    Fail(call->where, error, errors);
                    result.stages.pop_back();
                }
            }
        }
    }
    return errors.empty();
}

}  // namespace vellmora::d3dx::effect
