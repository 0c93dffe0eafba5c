/*
 * Turns each message of the effect compiler conversation into a frame and back, by pairs of
 * functions that must write and read the same fields in the same order. Decoders read straight
 * through without testing each field, because a failed WireReader returns zeros and empty text,
 * and judge the payload at the end with AtEnd, which also refuses leftover bytes. The output
 * object may be partly filled when a decoder returns false. SendFrame puts a finished frame on a
 * descriptor.
 */
#include "compile_messages.h"

#include "block_layout.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vellmora::d3dx::effect {

std::string EncodeRequest(const EffectRequest& request, const SelfLimits& limits) {
    WireWriter w;
    w.U32(limits.memoryMegabytes);
    w.U32(limits.processorSeconds);
    w.Text(request.path);
    w.Text(request.text);
    w.U32(static_cast<std::uint32_t>(request.macros.size()));
    for (const auto& [name, definition] : request.macros) {
        w.Text(name);
        w.Text(definition);
    }
    return w.Frame(FrameKind::Request);
}

// Macros are appended, so request must come in with an empty list.
bool DecodeRequest(std::string_view payload, EffectRequest& request, SelfLimits& limits) {
    WireReader r(payload);
    limits.memoryMegabytes = r.U32();
    limits.processorSeconds = r.U32();
    request.path = r.Text();
    request.text = r.Text();
    const std::uint32_t macros = r.U32();
    // The count is taken from the payload as it stands; r.Ok() ends the loop after the first read
    // past the end, however large the count is.
    for (std::uint32_t i = 0; r.Ok() && i < macros; ++i) {
        std::string name = r.Text();
        std::string definition = r.Text();
        request.macros.emplace_back(std::move(name), std::move(definition));
    }
    return r.AtEnd();
}

namespace {

// Include queries and answers are both a flag and two texts.
std::string EncodeFlagAndTexts(FrameKind kind, bool flag, std::string_view first, std::string_view second) {
    WireWriter w;
    w.U32(flag ? 1 : 0);
    w.Text(first);
    w.Text(second);
    return w.Frame(kind);
}

bool DecodeFlagAndTexts(std::string_view payload, bool& flag, std::string& first, std::string& second) {
    WireReader r(payload);
    flag = r.U32() != 0;
    first = r.Text();
    second = r.Text();
    return r.AtEnd();
}

}  // namespace

std::string EncodeIncludeQuery(const IncludeQuery& query) {
    return EncodeFlagAndTexts(FrameKind::IncludeRequest, query.system, query.name, query.includer);
}

bool DecodeIncludeQuery(std::string_view payload, IncludeQuery& query) {
    return DecodeFlagAndTexts(payload, query.system, query.name, query.includer);
}

std::string EncodeIncludeAnswer(const IncludeAnswer& answer) {
    return EncodeFlagAndTexts(FrameKind::IncludeReply, answer.found, answer.resolvedName, answer.contents);
}

bool DecodeIncludeAnswer(std::string_view payload, IncludeAnswer& answer) {
    return DecodeFlagAndTexts(payload, answer.found, answer.resolvedName, answer.contents);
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
        // DecodeOutcome takes 0 for a vertex stage and 1 for a pixel stage, so the numeric values
        // of ShaderStage are part of the format.
        w.U32(static_cast<std::uint32_t>(stage.stage));
        w.Text(stage.entryPoint);
        w.Stage(stage.glsl);
    }
    w.U32(static_cast<std::uint32_t>(outcome.errors.size()));
    for (const Diagnostic& d : outcome.errors) w.Location(d);
    return w.Frame(FrameKind::Result);
}

// Stages and errors are appended, so outcome must come in empty.
bool DecodeOutcome(std::string_view payload, JobOutcome& outcome) {
    WireReader r(payload);
    outcome.ok = r.U32() != 0;
    outcome.result.preprocessed = r.Text();
    const std::uint32_t stages = r.U32();
    bool sound = true;
    for (std::uint32_t i = 0; r.Ok() && sound && i < stages; ++i) {
        CompiledStage stage;
        const std::uint32_t kind = r.U32();
        // A kind such as 2 becomes Pixel here, but the kind <= 1 test below then refuses the
        // payload.
        stage.stage = kind == 0 ? ShaderStage::Vertex : ShaderStage::Pixel;
        stage.entryPoint = r.Text();
        stage.glsl = r.Stage();
        // The parent uses the block's offsets to write into its copy: none may point outside it.
        const ReflectedBlock& block = stage.glsl.block;
        // A stage without a block must have size 0 and no members. The first unsound stage ends
        // the loop, and the final return is then false whatever the remaining reads give.
        sound = kind <= 1 && (stage.glsl.hasBlock ? SoundBlockLayout(block) : block.size == 0 && block.members.empty());
        outcome.result.stages.push_back(std::move(stage));
    }
    const std::uint32_t errors = r.U32();
    for (std::uint32_t i = 0; r.Ok() && i < errors; ++i) outcome.errors.push_back(r.Location());
    return sound && r.AtEnd();
}

bool SendFrame(int fd, const std::string& frame) {
    std::size_t sent = 0;
    while (sent < frame.size()) {
        // The descriptor may take only part of the frame, so each pass continues from sent.
        ssize_t n = send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        // send works only on sockets; another kind of descriptor, such as a pipe, gets the same
        // bytes through write.
        if (n < 0 && errno == ENOTSOCK) n = write(fd, frame.data() + sent, frame.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        // A send timeout set on the socket also ends here, possibly with part of the frame already
        // sent.
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace vellmora::d3dx::effect
