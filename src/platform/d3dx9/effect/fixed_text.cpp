/*
 * Answers whether an address lies in the executable's read-only load segments, by asking the
 * dynamic loader for them on the first query and comparing against the kept ranges afterwards.
 */
#include "fixed_text.h"

#include <link.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace vellmora::d3dx::effect {
namespace {

// Half-open: begin belongs to the range, end does not.
struct Range {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

// The executable's segments loaded without write access (headers, code, constants).
struct ReadOnlySegments {
    std::array<Range, 8> ranges{};
    std::size_t count = 0;
};

ReadOnlySegments FindReadOnlySegments() {
    ReadOnlySegments segments;
    // The first object reported is the executable itself.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& found = *static_cast<ReadOnlySegments*>(data);
            // Segments beyond the eighth would be left out, which makes IsFixedText answer false
            // for them, never wrongly true.
            for (ElfW(Half) i = 0; i < info->dlpi_phnum && found.count < found.ranges.size(); ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                if (header.p_type != PT_LOAD || (header.p_flags & PF_W) != 0) continue;
                const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
                found.ranges[found.count++] = {begin, begin + header.p_memsz};
            }
            // A nonzero return stops the iteration, so shared libraries are not visited and their
            // literals are not reported as fixed.
            return 1;
        },
        &segments);
    return segments;
}

}  // namespace

bool IsFixedText(const char* text) {
    // Initialised once, even when several threads make the first call together.
    static const ReadOnlySegments segments = FindReadOnlySegments();
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    for (std::size_t i = 0; i < segments.count; ++i) {
        if (address >= segments.ranges[i].begin && address < segments.ranges[i].end) return true;
    }
    return false;
}

}  // namespace vellmora::d3dx::effect
