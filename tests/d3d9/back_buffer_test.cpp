// The back buffer resolves multisampled pictures: every pixel is the average of its samples,
// and Present leaves GL as the device's state cache believes.
#include "back_buffer.h"
#include "d3d9_test_support.h"
#include "present_state_check.h"

#include <d3d9_gl_interop.h>
#include <gl_program.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace vellmora::d3d9::test {
namespace {

// Gives every sample of a multisampled back buffer its own colour, reads the resolved picture back
// and compares each channel with an average worked out on the CPU. WriteEverySample fills one
// sample per pass, and SampleValue repeats the fragment shader's formula in C++, so the two must
// change together. GL counts rows from the bottom and the picture from the top, so the comparison
// flips the row. A second test presents a four-sample device and asks for the GL state that its
// cache got wrong.
constexpr UINT kW = 61;  // odd sizes, so that no row or column pattern repeats evenly
constexpr UINT kH = 37;

// One triangle covers the whole target without a vertex buffer: vertex IDs 0, 1 and 2 give the
// corners (-1,-1), (3,-1) and (-1,3), and clipping cuts it to the viewport.
constexpr const char* kVertexShader = R"(#version 330 core
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
// A different colour in every pixel and every sample, spread over all 8-bit values.
constexpr const char* kFragmentShader = R"(#version 330 core
uniform int salt;
out vec4 colour;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec4 v = ivec4(p.x * 7 + p.y * 3, p.x * 5 + p.y * 11, p.x * 13 + p.y, p.x + p.y * 17) + salt * ivec4(29, 53, 71, 97);
    colour = vec4(v & 255) / 255.0;
}
)";

// Mirrors the fragment shader, with glY counted from the bottom as gl_FragCoord does. At x = 10,
// glY = 2, salt = 1 it gives (105, 125, 203, 141); larger sums wrap at 256.
std::array<int, 4> SampleValue(int x, int glY, int salt)
{
    return {(x * 7 + glY * 3 + salt * 29) & 255, (x * 5 + glY * 11 + salt * 53) & 255,
            (x * 13 + glY + salt * 71) & 255, (x + glY * 17 + salt * 97) & 255};
}

// Sample s of every pixel gets the colour of salt s.
void WriteEverySample(GLuint framebuffer, GLint samples)
{
    std::string log;
    const GlObject program = CompileAndLinkGlProgram(kVertexShader, kFragmentShader, log);
    ASSERT_TRUE(program) << log;
    // The core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes.
    const GlObject vertexArray(GlKind::VertexArray);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, kW, kH);
    // Scissor, depth test or culling could drop fragments, and blending would mix a pass with what
    // was there before.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(program.name());
    glBindVertexArray(vertexArray.name());
    glEnable(GL_SAMPLE_MASK);
    for (GLint s = 0; s < samples; ++s) {
        // The mask lets this pass reach sample s alone: s = 3 gives mask 8. Without it each pass
        // would overwrite all samples and the last salt would win.
        glSampleMaski(0, 1u << s);
        glUniform1i(glGetUniformLocation(program.name(), "salt"), s);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glDisable(GL_SAMPLE_MASK);
    glUseProgram(0);
    glBindVertexArray(0);
}

class BackBufferResolve : public ::testing::TestWithParam<UINT> {};

TEST_P(BackBufferResolve, EveryPixelIsTheAverageOfItsSamples) {
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    // The device is here for its GL context; the buffer under test is made separately below.
    MakeDeviceCurrent(h.device.get());
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (static_cast<GLint>(GetParam()) > maxSamples) {
        GTEST_SKIP() << "GL has at most " << maxSamples << " samples per texel here";
    }
    FrameStatistics statistics;
    GlStateCache gl(statistics);
    const auto buffer = BackBuffer::Create(kW, kH, GetParam(), D3DFMT_D24S8);
    ASSERT_TRUE(buffer);
    GLint samples = 0;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, buffer->framebuffer());
    glGetIntegerv(GL_SAMPLES, &samples);
    // GL may grant more samples than asked for, so the writing and the averaging both use the
    // count it reports.
    ASSERT_GE(samples, static_cast<GLint>(GetParam()));
    WriteEverySample(buffer->framebuffer(), samples);

    std::vector<DWORD> resolved;
    buffer->Read(gl, resolved);
    ASSERT_EQ(resolved.size(), std::size_t{kW} * kH);
    // Mismatches are counted rather than reported singly, since 61 x 37 pixels with 4 channels
    // make 9028 comparisons.
    int unlikeAverage = 0;
    for (UINT row = 0; row < kH; ++row) {
        for (UINT x = 0; x < kW; ++x) {
            const DWORD pixel = resolved[row * kW + x];
            std::array<int, 4> sum{};
            for (GLint s = 0; s < samples; ++s) {
                const std::array<int, 4> value = SampleValue(static_cast<int>(x), static_cast<int>(kH - 1 - row), s);
                for (int c = 0; c < 4; ++c) sum[c] += value[c];
            }
            // The pixel is packed as ARGB; this unpacks it in the red, green, blue, alpha order of
            // SampleValue.
            const std::array<int, 4> got = {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                                            static_cast<int>(pixel & 0xFF), static_cast<int>(pixel >> 24)};
            for (int c = 0; c < 4; ++c) {
                // Halfway values may round either way; every other one has one nearest value.
                const double average = static_cast<double>(sum[c]) / samples;
                // Samples 10 and 11 average 10.5, so both 10 and 11 pass while 12 fails; the 1e-9
                // leaves room for floating-point error.
                unlikeAverage += std::abs(got[c] - average) > 0.5 + 1e-9 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(unlikeAverage, 0) << "channels further than rounding from their samples' average";
}

INSTANTIATE_TEST_SUITE_P(SampleCounts, BackBufferResolve, ::testing::Values(2u, 4u, 8u),
                         [](const ::testing::TestParamInfo<UINT>& info) {
                             return std::to_string(info.param) + "Samples";
                         });

TEST(BackBufferPresent, TheDrawAfterPresentFindsGLAsTheCacheBelieves)
{
    // Support is asked for first, so that a GL without four samples skips the test instead of
    // failing at device creation.
    const Ref<IDirect3D9> probe(CreateHeadlessDirect3D9(64, 48));
    ASSERT_TRUE(probe);
    if (!OffersMultisampling(probe.get(), D3DMULTISAMPLE_4_SAMPLES)) {
        GTEST_SKIP() << "GL has no 4x multisampling here";
    }
    DeviceOptions options;
    options.multiSample = D3DMULTISAMPLE_4_SAMPLES;
    HeadlessDevice h(options);
    ASSERT_TRUE(h.device);
    const std::string differences = GlStateLeftByPresent(h.device.get(), options.width, options.height);
    EXPECT_TRUE(differences.empty()) << "GL state the cache did not know after Present:\n" << differences;
}

}  // namespace
}  // namespace vellmora::d3d9::test
