// The font configuration loads on a thread of its own from the start of the process. A fork
// made meanwhile must not copy that thread's locks into the child (a child that mallocs
// before it execs would wait on them forever), so fork waits until the loader is gone.
#include "font/font_match.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

namespace {

long ThreadsOfThisProcess() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return std::distance(std::filesystem::begin(tasks), std::filesystem::end(tasks));
}

// Runs first in its process (ctest starts one per test), while the load started at process
// start still takes milliseconds.
TEST(FontConfigurationLoad, AForkWaitsUntilTheLoaderThreadHasEnded) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    ASSERT_GT(child, 0);
    EXPECT_EQ(ThreadsOfThisProcess(), 1);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(vellmora::d3dx::MatchFont("Arial", 0, false));
}

}  // namespace
