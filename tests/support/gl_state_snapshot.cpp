/*
 * Reads a fixed list of GL state into named integer vectors and describes where two such readings
 * differ. Both functions rely on that list having the same order in each reading, since entries
 * are matched by position and not by name. Reading needs a current GL context and leaves its state
 * as it was.
 */
#include "gl_state_snapshot.h"

namespace vellmora::test {

GlState ReadGlState() {
    GlState state;
    const auto integers = [&](const char* name, GLenum what, int count) {
        // Four elements hold the largest answer asked for here, such as a viewport. GL writes as
        // many values as the query has, so the buffer is cut to count only afterwards, and an
        // element GL leaves unwritten stays 0.
        std::vector<GLint> values(4, 0);
        glGetIntegerv(what, values.data());
        values.resize(size_t(count));
        state.emplace_back(name, values);
    };
    for (const auto& [name, capability] :
         {std::pair{"GL_DEPTH_TEST", GL_DEPTH_TEST}, std::pair{"GL_BLEND", GL_BLEND},
          std::pair{"GL_CULL_FACE", GL_CULL_FACE}, std::pair{"GL_SCISSOR_TEST", GL_SCISSOR_TEST},
          std::pair{"GL_STENCIL_TEST", GL_STENCIL_TEST}, std::pair{"GL_FRAMEBUFFER_SRGB", GL_FRAMEBUFFER_SRGB}}) {
        state.emplace_back(name, std::vector<GLint>{glIsEnabled(capability)});
    }
    integers("GL_DEPTH_FUNC", GL_DEPTH_FUNC, 1);
    integers("GL_DEPTH_WRITEMASK", GL_DEPTH_WRITEMASK, 1);
    integers("GL_BLEND_SRC_RGB", GL_BLEND_SRC_RGB, 1);
    integers("GL_BLEND_DST_RGB", GL_BLEND_DST_RGB, 1);
    integers("GL_BLEND_SRC_ALPHA", GL_BLEND_SRC_ALPHA, 1);
    integers("GL_BLEND_DST_ALPHA", GL_BLEND_DST_ALPHA, 1);
    integers("GL_BLEND_EQUATION_RGB", GL_BLEND_EQUATION_RGB, 1);
    integers("GL_CULL_FACE_MODE", GL_CULL_FACE_MODE, 1);
    integers("GL_FRONT_FACE", GL_FRONT_FACE, 1);
    integers("GL_POLYGON_MODE", GL_POLYGON_MODE, 2);
    integers("GL_COLOR_WRITEMASK", GL_COLOR_WRITEMASK, 4);
    integers("GL_STENCIL_WRITEMASK", GL_STENCIL_WRITEMASK, 1);
    integers("GL_VIEWPORT", GL_VIEWPORT, 4);
    integers("GL_SCISSOR_BOX", GL_SCISSOR_BOX, 4);
    integers("GL_DRAW_FRAMEBUFFER_BINDING", GL_DRAW_FRAMEBUFFER_BINDING, 1);
    integers("GL_READ_FRAMEBUFFER_BINDING", GL_READ_FRAMEBUFFER_BINDING, 1);
    integers("GL_VERTEX_ARRAY_BINDING", GL_VERTEX_ARRAY_BINDING, 1);
    integers("GL_ELEMENT_ARRAY_BUFFER_BINDING", GL_ELEMENT_ARRAY_BUFFER_BINDING, 1);
    integers("GL_CURRENT_PROGRAM", GL_CURRENT_PROGRAM, 1);
    GLint active = 0;
    // The texture and sampler binding queries answer for the active unit, so the loop has to
    // switch units. The active one is remembered here and put back after the loop.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    for (GLenum unit = 0; unit < 4; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        const std::string suffix = " unit " + std::to_string(unit);
        integers(("GL_TEXTURE_BINDING_2D" + suffix).c_str(), GL_TEXTURE_BINDING_2D, 1);
        integers(("GL_SAMPLER_BINDING" + suffix).c_str(), GL_SAMPLER_BINDING, 1);
    }
    glActiveTexture(GLenum(active));
    return state;
}

std::string Differences(const GlState& seen, const GlState& expected) {
    std::string text;
    // Stops at the end of the shorter list, so surplus entries are not reported.
    for (size_t i = 0; i < seen.size() && i < expected.size(); ++i) {
        // Whole vectors are compared, while the line prints just the first element of each. A
        // viewport that differs in width alone is therefore listed with its two x values.
        if (seen[i].second != expected[i].second) {
            text += seen[i].first + ": " + std::to_string(seen[i].second[0]) + " where a fresh device draw gives " +
                    std::to_string(expected[i].second[0]) + "\n";
        }
    }
    return text;
}

}  // namespace vellmora::test
