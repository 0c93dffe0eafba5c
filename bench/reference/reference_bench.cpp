// The program against the raw-OpenGL reference, frame for frame, each in processes of its own
// so that memory and start-up are separate: pairs of runs, alternating which goes first, at
// 960 x 540 and 64 x 64. Each run animates the lights with a fixed step, renders warm-up frames,
// then measures: frames per second (each frame finished with glFinish, as a swap would wait),
// CPU per frame of the main thread and of all threads, heap allocations per frame (every malloc
// of the process, Mesa's included, and the C++ operator new calls among them), resident memory
// and start-up phases. Reports medians and the median of the per-pair ratios.
// Runs seconds apart see the machine at different speeds, so the frame rates are best compared
// with --interleaved: both renderers in one process, alternating in blocks of a few frames.
//
//   vellmora_reference_bench [pairs]                       the comparison
//   vellmora_reference_bench --run program|reference W H FRAMES   one run, one result line
//   vellmora_reference_bench --interleaved [rounds [WxH ...]]       the frame rates, both in one process
//   vellmora_reference_bench --interleaved-self [rounds [WxH ...]]  the same with the reference twice: the noise
// (sizes by default 960x540, 1920x1080 and 64x64). The program's device clears depth and
// stencil together where the reference, as a GL programmer writes it, clears depth alone; the
// device counts those clears and both modes report them per frame.
//
// Under callgrind, collect only the measured frames:
//   valgrind --tool=callgrind --toggle-collect='*MeasuredFrames*' vellmora_reference_bench --run program 64 64 100
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include <d3d9_frame_statistics.h>
#include <d3d9_gl_interop.h>

#include "allocation_counter.h"
#include "app/app_window.h"
#include "camera/orbit_camera.h"
#include "device/device_globals.h"
#include "headless_program.h"
#include "malloc_counter.h"
#include "program_scene.h"
#include "reference_renderer.h"
#include "render/frame_rendering.h"
#include "render/shading_parameters.h"
#include "scene/light_animation.h"
#include "scene/scene_state.h"

namespace {

using vellmora::reference::ReferenceRenderer;

constexpr int kWarmUpFrames = 30;
constexpr float kFrameStep = 1.0f / 60.0f;

double Now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long StatusKib(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, length, key) == 0) return std::atol(line.c_str() + length);
    }
    return -1;
}

struct Result {
    double mainMs = 0, readyMs = 0, firstFrameMs = 0;  // CLOCK_MONOTONIC
    double fps = 0, cpuMainUs = 0, cpuAllUs = 0, mallocs = 0, news = 0;
    long rssKib = 0, peakKib = 0, threads = 0;
    // The program's device per frame (zero for the reference).
    double glCallsIssued = 0, glCallsSkipped = 0, invalidations = 0, draws = 0, uploads = 0, uploadBytes = 0;
    double widenedClears = 0;
};

// One renderer's frame, the scene's step included.
class Runner {
public:
    virtual ~Runner() = default;
    virtual void Frame() = 0;
};

class ProgramRunner : public Runner {
public:
    void Frame() override {
        UpdateLights(kFrameStep);
        vellmora::d3d9::MakeDeviceCurrent(g_pDevice);
        UpdateEffect();
        RenderFrame();
        glFinish();
    }
};

class ReferenceRunner : public Runner {
public:
    explicit ReferenceRunner(std::unique_ptr<ReferenceRenderer> r) : renderer_(std::move(r)) {}
    void Frame() override {
        UpdateLights(kFrameStep);
        UpdateCamera();
        vellmora::reference::ComposeStatusText(text_, sizeof text_);
        renderer_->Frame(vellmora::reference::ProgramFrameInput(text_));
        renderer_->Finish();
    }

private:
    std::unique_ptr<ReferenceRenderer> renderer_;
    char text_[512];
};

// Reads the scene the program's globals hold; in a process of its own, StartReference sets them.
std::unique_ptr<Runner> CreateReferenceRunner(unsigned width, unsigned height) {
    std::string error;
    auto renderer =
        ReferenceRenderer::Create(width, height, VELLMORA_SOURCE_DIR, vellmora::reference::ProgramFontHeight(), error);
    if (!renderer) {
        std::fprintf(stderr, "reference: %s\n", error.c_str());
        return nullptr;
    }
    return std::make_unique<ReferenceRunner>(std::move(renderer));
}

// The state the program's start-up leaves for the overlay and the scene, without the layer.
std::unique_ptr<Runner> StartReference(unsigned width, unsigned height) {
    g_windowWidth = int(width);
    g_windowHeight = int(height);
    g_numLights = SM30_NUM_LIGHTS;
    g_msaaSamples = 4;
    g_maxAnisotropy = 16;
    return CreateReferenceRunner(width, height);
}

std::unique_ptr<Runner> StartProgram(unsigned width, unsigned height) {
    const std::string error = vellmora::test::StartHeadlessProgram(VELLMORA_SOURCE_DIR, width, height);
    if (!error.empty()) {
        std::fprintf(stderr, "program: %s\n", error.c_str());
        return nullptr;
    }
    return std::make_unique<ProgramRunner>();
}

// Out of line, so that a profiler can collect exactly these frames.
[[gnu::noinline]] void MeasuredFrames(Runner& runner, int frames) {
    for (int i = 0; i < frames; ++i) runner.Frame();
}

void PerFrame(const vellmora::d3d9::FrameStatistics& s, int frames, Result& r) {
    const double n = frames;
    r.glCallsIssued = double(s.glStateCallsIssued) / n;
    r.glCallsSkipped = double(s.glStateCallsSkipped) / n;
    r.invalidations = double(s.stateCacheInvalidations) / n;
    r.draws = double(s.drawCalls) / n;
    r.uploads = double(s.parameterBlockUploads) / n;
    r.uploadBytes = double(s.parameterBlockBytes) / n;
    r.widenedClears = double(s.widenedDepthClears) / n;
}

int RunOne(const std::string& which, unsigned width, unsigned height, int frames) {
    Result r;
    r.mainMs = Now(CLOCK_MONOTONIC);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto runner = which == "program" ? StartProgram(width, height) : StartReference(width, height);
    if (!runner) return 1;
    r.readyMs = Now(CLOCK_MONOTONIC);
    SeedRandomGenerator(1);
    for (PointLight& light : g_lights) InitLightVelocity(light);
    runner->Frame();
    r.firstFrameMs = Now(CLOCK_MONOTONIC);
    for (int i = 0; i < kWarmUpFrames; ++i) runner->Frame();

    const double wall0 = Now(CLOCK_MONOTONIC), main0 = Now(CLOCK_THREAD_CPUTIME_ID), all0 = Now(CLOCK_PROCESS_CPUTIME_ID);
    long news = 0;
    vellmora::d3d9::ResetFrameStatistics(g_pDevice);
    vellmora::reference::CountMallocs(true);
    {
        const vellmora::test::AllocationCounter counter;
        MeasuredFrames(*runner, frames);
        news = counter.Count();
    }
    vellmora::reference::CountMallocs(false);
    const double wall = Now(CLOCK_MONOTONIC) - wall0, main = Now(CLOCK_THREAD_CPUTIME_ID) - main0,
                 all = Now(CLOCK_PROCESS_CPUTIME_ID) - all0;
    r.fps = frames / (wall / 1e3);
    r.cpuMainUs = main * 1e3 / frames;
    r.cpuAllUs = all * 1e3 / frames;
    r.mallocs = double(vellmora::reference::MallocCount()) / frames;
    r.news = double(news) / frames;
    r.rssKib = StatusKib("VmRSS:");
    r.peakKib = StatusKib("VmHWM:");
    r.threads = StatusKib("Threads:");
    PerFrame(vellmora::d3d9::GetFrameStatistics(g_pDevice), frames, r);
    std::printf("result %.3f %.3f %.3f %.2f %.1f %.1f %.2f %.2f %ld %ld %ld %.1f %.1f %.2f %.1f %.2f %.1f %.2f\n",
                r.mainMs, r.readyMs, r.firstFrameMs, r.fps, r.cpuMainUs, r.cpuAllUs, r.mallocs, r.news, r.rssKib,
                r.peakKib, r.threads, r.glCallsIssued, r.glCallsSkipped, r.invalidations, r.draws, r.uploads,
                r.uploadBytes, r.widenedClears);
    std::fflush(stdout);
    _exit(0);  // the measured state is all that matters; teardown is not measured
}

// Runs this executable with --run and parses its line; execMs is when it was started.
bool Spawn(const char* self, const char* which, unsigned width, unsigned height, int frames, Result& r,
           double& execMs) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const std::string w = std::to_string(width), h = std::to_string(height), f = std::to_string(frames);
    execMs = Now(CLOCK_MONOTONIC);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        execl(self, self, "--run", which, w.c_str(), h.c_str(), f.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const size_t at = output.find("result ");
    return at != std::string::npos &&
           std::sscanf(output.c_str() + at,
                       "result %lf %lf %lf %lf %lf %lf %lf %lf %ld %ld %ld %lf %lf %lf %lf %lf %lf %lf", &r.mainMs,
                       &r.readyMs, &r.firstFrameMs, &r.fps, &r.cpuMainUs, &r.cpuAllUs, &r.mallocs, &r.news, &r.rssKib,
                       &r.peakKib, &r.threads, &r.glCallsIssued, &r.glCallsSkipped, &r.invalidations, &r.draws,
                       &r.uploads, &r.uploadBytes, &r.widenedClears) == 18;
}

// Linear between the two nearest of the sorted values.
double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t below = size_t(at);
    const double above = below + 1 < v.size() ? v[below + 1] : v[below];
    return v[below] + (above - v[below]) * (at - double(below));
}

double Median(const std::vector<double>& v) { return Quantile(v, 0.5); }

struct Runs {
    std::vector<Result> results;
    std::vector<double> execMs;
    template <class F>
    double MedianOf(F f) const {
        std::vector<double> v;
        for (size_t i = 0; i < results.size(); ++i) v.push_back(f(results[i], execMs[i]));
        return Median(v);
    }
};

void Row(const char* what, double program, double reference, const char* unit) {
    std::printf("  %-34s %12.2f %12.2f %8.3f  %s\n", what, program, reference, reference != 0 ? program / reference : 0.0,
                unit);
}

int Compare(const char* self, int pairs) {
    const struct {
        unsigned width, height;
        int frames;
    } sizes[] = {{960, 540, 200}, {64, 64, 2000}};
    const char* lpThreads = std::getenv("LP_NUM_THREADS");
    std::printf("llvmpipe threads: %s; %ld online cores; %d pairs per size, order alternating\n",
                lpThreads ? lpThreads : "Mesa's default (one per core)", sysconf(_SC_NPROCESSORS_ONLN), pairs);
    if (!vellmora::reference::MallocCounterPresent()) std::printf("(sanitizer build: malloc is not counted)\n");
    for (const auto& size : sizes) {
        Runs program, reference;
        std::vector<double> ratios;
        for (int pair = 0; pair < pairs; ++pair) {
            Result p, q;
            double pExec = 0, qExec = 0;
            const bool programFirst = pair % 2 == 0;
            bool ok = true;
            if (programFirst) ok = Spawn(self, "program", size.width, size.height, size.frames, p, pExec);
            ok = ok && Spawn(self, "reference", size.width, size.height, size.frames, q, qExec);
            if (!programFirst) ok = ok && Spawn(self, "program", size.width, size.height, size.frames, p, pExec);
            if (!ok) {
                std::fprintf(stderr, "a run failed\n");
                return 1;
            }
            program.results.push_back(p);
            program.execMs.push_back(pExec);
            reference.results.push_back(q);
            reference.execMs.push_back(qExec);
            ratios.push_back(p.fps / q.fps);
        }
        std::printf("\n%u x %u, %d frames per run (medians)      program    reference    ratio\n", size.width,
                    size.height, size.frames);
        const auto both = [&](const char* what, auto f, const char* unit) {
            Row(what, program.MedianOf(f), reference.MedianOf(f), unit);
        };
        both("frames per second", [](const Result& r, double) { return r.fps; }, "frames/s");
        std::printf("  %-34s %12s %12s %8.3f  (median of per-pair ratios)\n", "frame rate ratio", "", "",
                    Median(ratios));
        both("CPU per frame, main thread", [](const Result& r, double) { return r.cpuMainUs; }, "us");
        both("CPU per frame, all threads", [](const Result& r, double) { return r.cpuAllUs; }, "us");
        both("heap allocations per frame (malloc)", [](const Result& r, double) { return r.mallocs; }, "");
        both("  of them C++ operator new", [](const Result& r, double) { return r.news; }, "");
        both("device GL state calls issued", [](const Result& r, double) { return r.glCallsIssued; }, "");
        both("device GL state calls skipped", [](const Result& r, double) { return r.glCallsSkipped; }, "");
        both("device state cache invalidations", [](const Result& r, double) { return r.invalidations; }, "");
        both("device draw calls", [](const Result& r, double) { return r.draws; }, "");
        both("depth clears with the stencil", [](const Result& r, double) { return r.widenedClears; }, "");
        both("effect parameter block uploads", [](const Result& r, double) { return r.uploads; }, "");
        both("effect parameter block bytes", [](const Result& r, double) { return r.uploadBytes; }, "");
        both("resident memory at the end", [](const Result& r, double) { return r.rssKib / 1024.0; }, "MiB");
        both("peak resident memory", [](const Result& r, double) { return r.peakKib / 1024.0; }, "MiB");
        both("threads", [](const Result& r, double) { return double(r.threads); }, "");
        both("exec to main", [](const Result& r, double e) { return r.mainMs - e; }, "ms");
        both("main to ready (device, content)", [](const Result& r, double) { return r.readyMs - r.mainMs; }, "ms");
        both("ready to first frame finished", [](const Result& r, double) { return r.firstFrameMs - r.readyMs; }, "ms");
        both("exec to first frame", [](const Result& r, double e) { return r.firstFrameMs - e; }, "ms");
    }
    return 0;
}

struct Block {
    double wallMs = 0, mainMs = 0, allMs = 0;
};

// One timed block of frames, from the given light positions and speeds. The renderers share
// llvmpipe's threads, and each frame ends with glFinish, so the process's CPU time over the
// block is this renderer's alone.
Block TimedBlock(Runner& runner, int frames, const PointLight (&from)[MAX_LIGHTS]) {
    std::copy(std::begin(from), std::end(from), g_lights);
    const double wall0 = Now(CLOCK_MONOTONIC), main0 = Now(CLOCK_THREAD_CPUTIME_ID),
                 all0 = Now(CLOCK_PROCESS_CPUTIME_ID);
    MeasuredFrames(runner, frames);
    return {Now(CLOCK_MONOTONIC) - wall0, Now(CLOCK_THREAD_CPUTIME_ID) - main0, Now(CLOCK_PROCESS_CPUTIME_ID) - all0};
}

void Spread(const char* what, const std::vector<double>& v, const char* unit) {
    std::printf("  %-34s %10.3f  (quartiles %.3f .. %.3f, range %.3f .. %.3f)  %s\n", what, Median(v),
                Quantile(v, 0.25), Quantile(v, 0.75), Quantile(v, 0), Quantile(v, 1), unit);
}

struct InterleavedSize {
    unsigned width, height;
    int frames;  // per block
};

// Blocks of about the same time at every size: 5 frames at 960 x 540, 15 at 64 x 64, 2 at 1920 x 1080.
int BlockFrames(unsigned width, unsigned height) {
    const double pixels = double(width) * height;
    return pixels <= 64.0 * 64 ? 15 : pixels <= 960.0 * 540 ? 5 : pixels <= 1280.0 * 720 ? 3 : 2;
}

// One renderer's timed blocks, per frame.
struct RendererSamples {
    std::vector<double> fps, cpuMainUs, cpuAllUs;
    void Add(const Block& b, int frames) {
        fps.push_back(frames / (b.wallMs / 1e3));
        cpuMainUs.push_back(b.mainMs * 1e3 / frames);
        cpuAllUs.push_back(b.allMs * 1e3 / frames);
    }
};

struct InterleavedSamples {
    std::vector<double> ratios;
    RendererSamples program, reference;
    long threads = 0;
    std::uint64_t frames = 0, widenedClears = 0;  // the program's device, over the timed rounds
};

// Makes the two renderers in the given order, warms them up and times rounds: each round draws
// the same frames (the same light positions) once with each, in alternating order, and the
// ratio of their frame rates is taken per round, so that the machine's drift in speed, which is
// slow against a round, cancels. With againstItself a second reference takes the program's place.
// Adds the samples to out and this order's ratios to orderRatios.
bool TimeRounds(const InterleavedSize& size, int rounds, bool programFirst, bool againstItself,
                InterleavedSamples& out, std::vector<double>& orderRatios) {
    const auto makeProgram = [&]() -> std::unique_ptr<Runner> {
        // In the comparison with itself the program still runs, as the scene's globals are its.
        std::unique_ptr<Runner> program = StartProgram(size.width, size.height);
        if (program && againstItself) program = CreateReferenceRunner(size.width, size.height);
        return program;
    };
    std::unique_ptr<Runner> program, reference;
    if (programFirst) {
        program = makeProgram();
        if (program) reference = CreateReferenceRunner(size.width, size.height);
    } else {
        reference = StartReference(size.width, size.height);
        if (reference) program = makeProgram();
    }
    const bool made = program && reference;
    if (made) {
        SeedRandomGenerator(1);
        for (PointLight& light : g_lights) InitLightVelocity(light);
        for (int i = 0; i < kWarmUpFrames; ++i) {
            program->Frame();
            reference->Frame();
        }
        out.threads = StatusKib("Threads:");
        vellmora::d3d9::ResetFrameStatistics(g_pDevice);
        for (int round = 0; round < rounds; ++round) {
            PointLight from[MAX_LIGHTS];
            std::copy(std::begin(g_lights), std::end(g_lights), from);
            Block p, q;
            if (round % 2 == 0) {
                p = TimedBlock(*program, size.frames, from);
                q = TimedBlock(*reference, size.frames, from);
            } else {
                q = TimedBlock(*reference, size.frames, from);
                p = TimedBlock(*program, size.frames, from);
            }
            out.ratios.push_back(q.wallMs / p.wallMs);
            orderRatios.push_back(out.ratios.back());
            out.program.Add(p, size.frames);
            out.reference.Add(q, size.frames);
        }
        out.frames += std::uint64_t(rounds) * std::uint64_t(size.frames);
        out.widenedClears += vellmora::d3d9::GetFrameStatistics(g_pDevice).widenedDepthClears;
    }
    reference.reset();
    program.reset();
    vellmora::test::StopHeadlessProgram();
    return made;
}

// Both renderers in this one process, timed in short alternating blocks (TimeRounds). The one
// made first gets its memory first, which could favour it, so half the rounds are run with each
// made first and the rounds are pooled. Memory, allocations and start-up need processes of
// their own (Compare).
int Interleave(int rounds, bool againstItself, const std::vector<InterleavedSize>& sizes) {
    const char* lpThreads = std::getenv("LP_NUM_THREADS");
    std::printf("%s in one process; llvmpipe threads: %s; %ld online cores; %d rounds per size, "
                "order alternating, half of them with each renderer made first\n",
                againstItself ? "the reference against a second reference (\"program\" below)" : "both renderers",
                lpThreads ? lpThreads : "Mesa's default (one per core)", sysconf(_SC_NPROCESSORS_ONLN), rounds);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (const auto& size : sizes) {
        InterleavedSamples all;
        std::vector<double> programFirst, referenceFirst;
        if (!TimeRounds(size, (rounds + 1) / 2, true, againstItself, all, programFirst) ||
            !TimeRounds(size, rounds / 2, false, againstItself, all, referenceFirst)) {
            return 1;
        }
        std::printf("\n%u x %u, blocks of %d frames, %ld threads in the process (medians)\n", size.width, size.height,
                    size.frames, all.threads);
        const auto both = [&](const std::string& what, std::vector<double> RendererSamples::*v, const char* unit) {
            Spread(("program " + what).c_str(), all.program.*v, unit);
            Spread(("reference " + what).c_str(), all.reference.*v, unit);
        };
        both("frames per second", &RendererSamples::fps, "frames/s");
        Spread("frame rate ratio, per round", all.ratios, "program / reference");
        Spread("  the program made first", programFirst, "");
        Spread("  the reference made first", referenceFirst, "");
        std::printf("  %-34s %10.3f  (the program's device; the reference clears depth alone)\n",
                    "depth clears with the stencil", all.frames ? double(all.widenedClears) / double(all.frames) : 0.0);
        both("CPU per frame, main thread", &RendererSamples::cpuMainUs, "us");
        both("CPU per frame, all threads", &RendererSamples::cpuAllUs, "us");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--run") == 0) {
        return RunOne(argv[2], unsigned(std::atoi(argv[3])), unsigned(std::atoi(argv[4])), std::atoi(argv[5]));
    }
    const bool againstItself = argc >= 2 && std::strcmp(argv[1], "--interleaved-self") == 0;
    if (againstItself || (argc >= 2 && std::strcmp(argv[1], "--interleaved") == 0)) {
        std::vector<InterleavedSize> sizes;
        for (int i = 3; i < argc; ++i) {
            unsigned w = 0, h = 0;
            if (std::sscanf(argv[i], "%ux%u", &w, &h) != 2 || w == 0 || h == 0) {
                std::fprintf(stderr, "not a size: %s (WIDTHxHEIGHT)\n", argv[i]);
                return 2;
            }
            sizes.push_back({w, h, BlockFrames(w, h)});
        }
        if (sizes.empty()) sizes = {{960, 540, BlockFrames(960, 540)}, {1920, 1080, BlockFrames(1920, 1080)},
                                    {64, 64, BlockFrames(64, 64)}};
        return Interleave(argc > 2 ? std::max(1, std::atoi(argv[2])) : 200, againstItself, sizes);
    }
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    return Compare("/proc/self/exe", pairs);
}
