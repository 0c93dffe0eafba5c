// vellmora-effect-compiler: compiles one effect for the effect framework, which starts it with a
// socket as standard input and output. It reads a request frame, asks back for every #include,
// reports each shader call before compiling it and ends with a result frame. Nothing it does can
// take its caller down: a crash or a runaway here is seen by the caller as this process dying.
#include "compile_messages.h"
#include "effect_job.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

namespace vellmora::d3dx::effect {
namespace {

class Channel {
public:
    bool Receive(FrameKind expected, std::string& payload) {
        FrameKind kind{};
        while (!frames_.Next(kind, payload)) {
            if (frames_.Malformed()) return false;
            char chunk[65536];
            const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            frames_.Append(chunk, static_cast<std::size_t>(n));
        }
        return kind == expected;
    }

    bool Send(const std::string& frame) { return SendFrame(STDOUT_FILENO, frame); }

private:
    FrameBuffer frames_;
};

class RemoteIncludes final : public IncludeSource {
public:
    explicit RemoteIncludes(Channel& channel) : channel_(channel) {}

    bool Open(bool system, const std::string& name, const std::string& includer, std::string& resolvedName,
              std::string& contents) override {
        std::string payload;
        IncludeAnswer answer;
        if (!channel_.Send(EncodeIncludeQuery({system, name, includer})) ||
            !channel_.Receive(FrameKind::IncludeReply, payload) || !DecodeIncludeAnswer(payload, answer)) {
            return false;
        }
        resolvedName = std::move(answer.resolvedName);
        contents = std::move(answer.contents);  // or why it was not found
        return answer.found;
    }

private:
    Channel& channel_;
};

class RemoteProgress final : public JobProgress {
public:
    RemoteProgress(Channel& channel, const std::string& path) : channel_(channel), where_{path, 1, 1, {}} {}
    void Compiling(const Diagnostic& where) override {
        where_ = where;
        channel_.Send(EncodeCompiling(where));
    }
    // The shader call being compiled, or the start of the file before the first.
    const Diagnostic& Where() const { return where_; }

private:
    Channel& channel_;
    Diagnostic where_;
};

void LimitResources(const SelfLimits& limits) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (limits.processorSeconds != 0) {
        // SIGXCPU at the limit, SIGKILL a second later should it be ignored.
        const rlimit processor{limits.processorSeconds, limits.processorSeconds + 1};
        setrlimit(RLIMIT_CPU, &processor);
    }
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves terabytes of address space; its builds rely on the caller's
    // watch over resident memory instead.
    if (limits.memoryMegabytes != 0) {
        const rlim_t bytes = static_cast<rlim_t>(limits.memoryMegabytes) << 20;
        const rlimit memory{bytes, bytes};
        setrlimit(RLIMIT_AS, &memory);
    }
#endif
}

int Run() {
    Channel channel;
    std::string payload;
    EffectRequest request;
    SelfLimits limits;
    if (!channel.Receive(FrameKind::Request, payload) || !DecodeRequest(payload, request, limits)) {
        std::fprintf(stderr, "vellmora-effect-compiler: no valid request on standard input\n");
        return 2;
    }
    payload = {};
    LimitResources(limits);
    RemoteIncludes includes(channel);
    RemoteProgress progress(channel, request.path);
    JobOutcome outcome;
    try {
        outcome.ok = RunEffectJob(request, includes, &progress, outcome.result, outcome.errors);
    } catch (const std::bad_alloc&) {
        outcome = {};
        Diagnostic d = progress.Where();
        d.message = "the effect compiler ran out of memory (limit " + std::to_string(limits.memoryMegabytes) + " MB)";
        outcome.errors.push_back(std::move(d));
    }
    return channel.Send(EncodeOutcome(outcome)) ? 0 : 2;
}

}  // namespace
}  // namespace vellmora::d3dx::effect

int main() { return vellmora::d3dx::effect::Run(); }
