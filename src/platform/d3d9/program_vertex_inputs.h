// Vertex layouts for programs whose inputs are at locations of their own (UseVertexInputs in
// d3d9_gl_interop.h): one per declaration and set of locations, made at the first draw.
#pragma once

#include "vertex_layout.h"

#include <d3d9_gl_interop.h>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace vellmora::d3d9 {

class VertexDeclaration;

class ProgramVertexInputs {
public:
    void Use(unsigned program, const VertexInputLocation* inputs, std::size_t count);
    // Stops, if that program is the one in use.
    void Forget(unsigned program);
    void Stop() { program_ = 0; }
    bool inUse() const { return program_ != 0; }
    unsigned program() const { return program_; }
    // The declaration's elements at the locations in use; a new layout takes its serial from next.
    const VertexLayout& LayoutOf(const VertexDeclaration& declaration, const std::function<std::uint64_t()>& next);
    // Drops the layouts made from the declaration and gives their serials, whose vertex arrays go too.
    std::vector<std::uint64_t> ForgetDeclaration(std::uint64_t declaration);

private:
    unsigned program_ = 0;                                                   // 0: none in use
    std::size_t active_ = 0;                                                 // of locations_
    std::vector<std::vector<VertexInputLocation>> locations_;                // each set once
    std::map<std::pair<std::uint64_t, std::size_t>, VertexLayout> layouts_;  // by declaration serial and set
};

}  // namespace vellmora::d3d9
