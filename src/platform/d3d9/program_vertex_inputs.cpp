/*
 * Builds vertex layouts that place a declaration's elements at the locations a program asks for,
 * and caches them. Use picks a location set by index, and LayoutOf joins that index to the
 * declaration's serial as the key, so Use has to run before LayoutOf. ForgetDeclaration removes a
 * declaration's entries under every set.
 */
#include "program_vertex_inputs.h"

#include "vertex_declaration.h"

#include <algorithm>

namespace vellmora::d3d9 {

void ProgramVertexInputs::Use(unsigned program, const VertexInputLocation* inputs, std::size_t count)
{
    // Every pass start of such a program comes here: a set seen before allocates nothing.
    const auto found = std::find_if(locations_.begin(), locations_.end(), [&](const auto& known) {
        return std::equal(known.begin(), known.end(), inputs, inputs + count);
    });
    // Computed before emplace_back, which can invalidate found. For a new set this is the old
    // size, so a third set gets index 2.
    active_ = static_cast<std::size_t>(found - locations_.begin());
    if (found == locations_.end()) {
        locations_.emplace_back(inputs, inputs + count);
    }
    program_ = program;
}

void ProgramVertexInputs::Forget(unsigned program)
{
    // Only the program is cleared; location sets and layouts stay for the next Use.
    if (program_ == program) {
        program_ = 0;
    }
}

const VertexLayout& ProgramVertexInputs::LayoutOf(const VertexDeclaration& declaration,
                                                  const std::function<std::uint64_t()>& next)
{
    const auto key = std::make_pair(declaration.serial(), active_);
    if (const auto found = layouts_.find(key); found != layouts_.end()) {
        return found->second;
    }
    VertexLayout layout{next(), declaration.streamMask(), {}};
    const std::vector<VertexInputLocation>& wanted = locations_[active_];
    for (const D3DVERTEXELEMENT9& e : declaration.elements()) {
        const auto input = std::find_if(wanted.begin(), wanted.end(), [&](const VertexInputLocation& l) {
            return l.usage == e.Usage && l.usageIndex == e.UsageIndex;
        });
        const auto format = VertexAttributeFormatOf(e.Type);
        // Elements the program does not read, or whose type has no attribute format, are left out
        // of the layout.
        if (input != wanted.end() && format) {
            layout.attributes.push_back(VertexAttribute{e.Stream, e.Offset, input->location, *format});
        }
    }
    // Map nodes do not move, so the reference stays valid through later insertions, until
    // ForgetDeclaration erases the entry.
    return layouts_.emplace(key, std::move(layout)).first->second;
}

std::vector<std::uint64_t> ProgramVertexInputs::ForgetDeclaration(std::uint64_t declaration)
{
    std::vector<std::uint64_t> serials;
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        if (it->first.first == declaration) {
            serials.push_back(it->second.serial);
            it = layouts_.erase(it);
        } else {
            ++it;
        }
    }
    return serials;
}

}  // namespace vellmora::d3d9
