// Whether a parameter block layout read back from elsewhere (the compiler process's answer, a
// cache entry) can be used: every component of every member lies inside the block, on a
// 4-byte boundary, and no two share bytes; the block is no larger than any GL device accepts.
#pragma once

#include "spirv_glsl.h"

#include <cstddef>

namespace vellmora::d3dx::effect {

// GL's guaranteed uniform block size is 16 KB and drivers report 64 KB; a D3D9 effect's
// constants (224 to 256 float4 registers per stage) need a few KB. Larger blocks are refused.
inline constexpr std::size_t kMaxBlockBytes = 64u << 10;

bool SoundBlockLayout(const ReflectedBlock& block);

// Two stages' views of one member agree in offset and type.
bool SameMember(const BlockMember& a, const BlockMember& b);

}  // namespace vellmora::d3dx::effect
