/*
 * Turns GL errors into Google Test failures in three ways: a listener that compares the platform
 * layer's running error count around each test, a debug callback that reports from inside the
 * failing call, and a poll of glGetError. The listener and AcceptGlErrorsSoFar share one baseline
 * count, so accepting errors in mid-test simply moves the baseline forward.
 */
#include "gl_error_check.h"

#include <d3d9_gl_checks.h>
#include <d3d9_gl_interop.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace vellmora::test {

namespace {

std::uint64_t errorsBeforeThisTest = 0;

class GlErrorListener final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { AcceptGlErrorsSoFar(); }
    void OnTestEnd(const testing::TestInfo&) override
    {
        const d3d9::GLErrorRecord errors = d3d9::GLErrors();
        // The layer's count is cumulative: with 3 errors at the baseline and 5 now, this test is
        // charged with 2.
        const std::uint64_t found = errors.count - errorsBeforeThisTest;
        EXPECT_EQ(found, 0u) << "the platform layer's GL check found " << found
                             << " GL error(s) during this test, the last in " << (errors.where != nullptr ? errors.where : "?") << " (0x" << std::hex
                             << errors.error << "); stderr has each";
    }
};

}  // namespace

void FailOnGlErrors(IDirect3DDevice9* device)
{
    // Debug output and its callback belong to a context, so the device's context has to be current
    // before they are set.
    d3d9::MakeDeviceCurrent(device);
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(
        [](GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*) {
            if (type == GL_DEBUG_TYPE_ERROR) {
                ADD_FAILURE() << "GL error: " << message;
            }
        },
        nullptr);
}

void ExpectNoGlError()
{
    // GL can hold several error flags and each call returns and clears one, hence the loop.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        ADD_FAILURE() << "GL error 0x" << std::hex << error;
    }
}

void AcceptGlErrorsSoFar()
{
    errorsBeforeThisTest = d3d9::GLErrors().count;
}

void CheckGlErrorsAfterEachTest()
{
    // The listener list takes ownership of the object and deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new GlErrorListener);
}

}  // namespace vellmora::test
