// Image decoding: file bytes to the mip chain of a default-sized texture load, for a device
// whose textures may be 1024 x 1024 at most.
#include "fuzz_target.h"

#include "texture/texture_levels.h"

#include <d3dx9.h>

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellmora::d3dx;
    TextureLevels levels;
    if (FAILED(BuildTextureLevels(std::span<const unsigned char>(data, size), 1024, 1024, levels))) return 0;
    // A loaded image is a full chain of non-empty, fully filled levels within the limits.
    const Image& top = levels.levels.at(0);
    if (top.width == 0 || top.height == 0 || top.width > 1024 || top.height > 1024 ||
        levels.levels.size() != FullMipCount(top.width, top.height)) {
        __builtin_trap();
    }
    for (const Image& level : levels.levels) {
        if (level.bytes.size() != std::size_t{level.width} * level.height * level.texelBytes) __builtin_trap();
    }
    return 0;
}
