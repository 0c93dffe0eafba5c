// The end-to-end test programs' entry: --demo=PATH names the executable under test.
#include <gtest/gtest.h>

#include <cstring>

#include "x_session.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--demo=", 7) == 0) {
            vellmora::e2e::SetDemoPath(argv[i] + 7);
        }
    }
    return RUN_ALL_TESTS();
}
