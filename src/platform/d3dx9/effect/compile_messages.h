// The frames exchanged with the compiler process, built and read over the wire format.
// Every decoder returns false for a payload that does not hold exactly what its kind needs.
#pragma once

#include "compile_wire.h"
#include "effect_job.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellmora::d3dx::effect {

struct IncludeQuery {
    bool system = false;
    std::string name;
    std::string includer;
};

struct IncludeAnswer {
    bool found = false;
    std::string resolvedName;
    std::string contents;
};

// What the compiler process imposes on itself once it has its request (0: no limit).
struct SelfLimits {
    std::uint32_t memoryMegabytes = 0;
    std::uint32_t processorSeconds = 0;
};

struct JobOutcome {
    bool ok = false;
    EffectJobResult result;
    std::vector<Diagnostic> errors;
};

std::string EncodeRequest(const EffectRequest& request, const SelfLimits& limits);
bool DecodeRequest(std::string_view payload, EffectRequest& request, SelfLimits& limits);

std::string EncodeIncludeQuery(const IncludeQuery& query);
bool DecodeIncludeQuery(std::string_view payload, IncludeQuery& query);

std::string EncodeIncludeAnswer(const IncludeAnswer& answer);
bool DecodeIncludeAnswer(std::string_view payload, IncludeAnswer& answer);

std::string EncodeCompiling(const Diagnostic& where);
bool DecodeCompiling(std::string_view payload, Diagnostic& where);

std::string EncodeOutcome(const JobOutcome& outcome);
bool DecodeOutcome(std::string_view payload, JobOutcome& outcome);

// Sends a whole frame; false when the peer is gone (never raises SIGPIPE).
bool SendFrame(int fd, const std::string& frame);

}  // namespace vellmora::d3dx::effect
