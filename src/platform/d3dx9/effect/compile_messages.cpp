#include "compile_messages.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vellmora::d3dx::effect {

std::string EncodeRequest(const EffectRequest& request, std::uint32_t memoryLimitMegabytes) {
    WireWriter w;
    w.U32(memoryLimitMegabytes);
    w.Text(request.path);
    w.Text(request.text);
    w.U32(static_cast<std::uint32_t>(request.macros.size()));
    for (const auto& [name, definition] : request.macros) {
        w.Text(name);
        w.Text(definition);
    }
    return w.Frame(FrameKind::Request);
}

bool DecodeRequest(std::string_view payload, EffectRequest& request, std::uint32_t& memoryLimitMegabytes) {
    WireReader r(payload);
    memoryLimitMegabytes = r.U32();
    request.path = r.Text();
    request.text = r.Text();
    const std::uint32_t macros = r.U32();
    for (std::uint32_t i = 0; r.Ok() && i < macros; ++i) {
        std::string name = r.Text();
        std::string definition = r.Text();
        request.macros.emplace_back(std::move(name), std::move(definition));
    }
    return r.AtEnd();
}

std::string EncodeIncludeQuery(const IncludeQuery& query) {
    WireWriter w;
    w.U32(query.system ? 1 : 0);
    w.Text(query.name);
    w.Text(query.includer);
    return w.Frame(FrameKind::IncludeRequest);
}

bool DecodeIncludeQuery(std::string_view payload, IncludeQuery& query) {
    WireReader r(payload);
    query.system = r.U32() != 0;
    query.name = r.Text();
    query.includer = r.Text();
    return r.AtEnd();
}

std::string EncodeIncludeAnswer(const IncludeAnswer& answer) {
    WireWriter w;
    w.U32(answer.found ? 1 : 0);
    w.Text(answer.resolvedName);
    w.Text(answer.contents);
    return w.Frame(FrameKind::IncludeReply);
}

bool DecodeIncludeAnswer(std::string_view payload, IncludeAnswer& answer) {
    WireReader r(payload);
    answer.found = r.U32() != 0;
    answer.resolvedName = r.Text();
    answer.contents = r.Text();
    return r.AtEnd();
}

std::string EncodeCompiling(const Diagnostic& where) {
    WireWriter w;
    w.Location(where);
    return w.Frame(FrameKind::Compiling);
}

bool DecodeCompiling(std::string_view payload, Diagnostic& where) {
    WireReader r(payload);
    where = r.Location();
    return r.AtEnd();
}

std::string EncodeOutcome(const JobOutcome& outcome) {
    WireWriter w;
    w.U32(outcome.ok ? 1 : 0);
    w.Text(outcome.result.preprocessed);
    w.U32(static_cast<std::uint32_t>(outcome.result.stages.size()));
    for (const CompiledStage& stage : outcome.result.stages) {
        w.U32(static_cast<std::uint32_t>(stage.stage));
        w.Text(stage.entryPoint);
        w.Stage(stage.glsl);
    }
    w.U32(static_cast<std::uint32_t>(outcome.errors.size()));
    for (const Diagnostic& d : outcome.errors) w.Location(d);
    return w.Frame(FrameKind::Result);
}

bool DecodeOutcome(std::string_view payload, JobOutcome& outcome) {
    WireReader r(payload);
    outcome.ok = r.U32() != 0;
    outcome.result.preprocessed = r.Text();
    const std::uint32_t stages = r.U32();
    for (std::uint32_t i = 0; r.Ok() && i < stages; ++i) {
        CompiledStage stage;
        stage.stage = r.U32() == 0 ? ShaderStage::Vertex : ShaderStage::Pixel;
        stage.entryPoint = r.Text();
        stage.glsl = r.Stage();
        outcome.result.stages.push_back(std::move(stage));
    }
    const std::uint32_t errors = r.U32();
    for (std::uint32_t i = 0; r.Ok() && i < errors; ++i) outcome.errors.push_back(r.Location());
    return r.AtEnd();
}

bool SendFrame(int fd, const std::string& frame) {
    std::size_t sent = 0;
    while (sent < frame.size()) {
        ssize_t n = send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) n = write(fd, frame.data() + sent, frame.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace vellmora::d3dx::effect
