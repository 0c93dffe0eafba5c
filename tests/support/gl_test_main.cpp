// main of the test programs that render: Google Test with the GL error check after each test.
#include "gl_error_check.h"

#include <gtest/gtest.h>
#include <process_environment.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv)
{
    // Tests set environment variables, which the font configuration's loader may be reading.
    vellmora::AwaitEnvironmentReaders();
    testing::InitGoogleTest(&argc, argv);
    vellmora::test::CheckGlErrorsAfterEachTest();
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // Library destructors unload Mesa's EGL driver before the end-of-process leak check, which
    // then sees the driver's own allocations from an unknown module; check while it is loaded.
    __lsan_do_leak_check();
#endif
    return result;
}
