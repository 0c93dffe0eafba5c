// Runs an effect job in a vellmora-effect-compiler process of its own, so that a crash, hang or
// runaway of the HLSL front end ends as compiler text instead of taking the caller down. Any
// thread may call it; each call has its own process, so effects can compile in parallel.
#pragma once

#include "effect_job.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vellmora::d3dx::effect {

// Processor time is what a runaway compilation exhausts, however busy the machine; the time
// on the clock is a backstop for a compiler that stops without using the processor.
struct CompilerLimits {
    std::uint32_t processorSeconds = 3;
    std::chrono::milliseconds time{15000};
    std::uint32_t memoryMegabytes = 256;
};

// The compiler executable: next to the running program (where it is installed), or where the
// build put it when the running program is in that build tree; empty when neither exists or
// neither can be trusted (IsTrustedExecutable).
std::string FindCompilerExecutable();

// A regular executable file that no one but root and this user can change: owned by one of
// them and not writable by others, in folders (up to the root) of which the same holds, or
// that are sticky.
bool IsTrustedExecutable(const std::filesystem::path& path);

// includes serves the process's #include requests from this process. A failure of the process
// itself (crash, time or memory limit, missing executable) is reported as a diagnostic naming
// the effect file and the shader call the compiler was working on.
bool RunEffectJobInCompilerProcess(const EffectRequest& request, IncludeSource& includes,
                                   const CompilerLimits& limits, EffectJobResult& result,
                                   std::vector<Diagnostic>& errors);

}  // namespace vellmora::d3dx::effect
