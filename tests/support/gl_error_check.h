// The GL error check of every test that renders. Test programs that render link
// vellmora_gl_test_main, whose main fails each test during which the platform layer's own GL
// check (VELLMORA_GL_CHECKS, on in the test build) found an error. FailOnGlErrors adds the
// driver's report at the failing call itself, for tests that hold a device.
#pragma once

#include <d3d9.h>

namespace vellmora::test {

// Synchronous GL debug output on the device's context: every GL error fails the running test
// at once with the driver's message.
void FailOnGlErrors(IDirect3DDevice9* device);
// Fails the running test on any GL error pending in the current context.
void ExpectNoGlError();
// For a test that provokes GL errors on purpose: those the layer found so far are not failures.
void AcceptGlErrorsSoFar();
// Installs the per-test check; gl_test_main.cpp does it before the tests run.
void CheckGlErrorsAfterEachTest();

}  // namespace vellmora::test
