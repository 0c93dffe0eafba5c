// The fences at frame ends that data written between draws waits for: waiting for a frame
// returns only once the frame's commands have finished, a frame still being recorded is
// never waited for, and frames whose own fence went or was never asked for are answered too.
#include "d3d9_test_support.h"

#include <gl_frame_fences.h>
#include <gl_program.h>

#include <string>

namespace vellmora::d3d9::test {
namespace {

constexpr UINT kSize = 256;

constexpr const char* kVertexShader = R"(#version 330 core
const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); }
)";
// Work enough per pixel that the frame is still being drawn when its commands are issued.
constexpr const char* kFragmentShader = R"(#version 330 core
out vec4 fragColor;
void main() {
    float v = gl_FragCoord.x;
    for (int i = 0; i < 400; ++i) v = fract(sin(v) * 43758.5453);
    fragColor = vec4(v, 0.0, 0.0, 1.0);
}
)";

class GlFrameFencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h_.device);
        MakeDeviceCurrent(h_.device.get());
        std::string log;
        program_ = CompileAndLinkGlProgram(kVertexShader, kFragmentShader, log);
        ASSERT_TRUE(program_) << log;
        glGenVertexArrays(1, &vertexArray_);
    }
    void TearDown() override {
        glDeleteVertexArrays(1, &vertexArray_);
        InvalidateGLStateCache(h_.device.get());
        ExpectNoGlError();
    }
    // Issues a slow frame's draws and returns a fence set right after them.
    GLsync DrawSlowly() {
        glUseProgram(program_.name());
        glBindVertexArray(vertexArray_);
        for (int i = 0; i < 8; ++i)
            glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glUseProgram(0);
        return glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    static bool Passed(GLsync fence) {
        const GLenum status = glClientWaitSync(fence, 0, 0);
        glDeleteSync(fence);
        return status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED;
    }

    HeadlessDevice h_{DeviceOptions{.width = kSize, .height = kSize}};
    GlObject program_;
    GLuint vertexArray_ = 0;
};

TEST_F(GlFrameFencesTest, WaitsForAnEndedFrameAndNeverForOneInProgress) {
    GlFrameFences fences;
    EXPECT_EQ(fences.frame(), 1u);
    EXPECT_FALSE(fences.WaitUntilFinished(1)) << "the frame has not ended";

    const GLsync drawn = DrawSlowly();
    fences.Request();
    fences.EndFrame();
    EXPECT_EQ(fences.frame(), 2u);
    EXPECT_FALSE(fences.WaitUntilFinished(2));
    EXPECT_TRUE(fences.WaitUntilFinished(1));
    EXPECT_TRUE(Passed(drawn)) << "the wait returned before the frame's draws had finished";
    EXPECT_TRUE(fences.WaitUntilFinished(1)) << "a finished frame stays finished";
}

TEST_F(GlFrameFencesTest, AnswersFramesWhoseFenceWentOrWasNeverAskedFor) {
    GlFrameFences fences;
    // More fenced frames than are kept: the first frames' fences go, later ones cover them.
    for (int i = 0; i < 6; ++i) {
        fences.Request();
        fences.EndFrame();
    }
    const GLsync drawnInFenced = DrawSlowly();
    fences.Request();
    fences.EndFrame();  // frame 7
    EXPECT_TRUE(fences.WaitUntilFinished(1));
    EXPECT_TRUE(fences.WaitUntilFinished(7));
    EXPECT_TRUE(Passed(drawnInFenced));

    // A frame end nobody asked to fence.
    const GLsync drawnInUnfenced = DrawSlowly();
    fences.EndFrame();  // frame 8
    EXPECT_TRUE(fences.WaitUntilFinished(8));
    EXPECT_TRUE(Passed(drawnInUnfenced));
}

}  // namespace
}  // namespace vellmora::d3d9::test
