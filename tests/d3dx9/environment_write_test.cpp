// A write to the environment waits for threads that read it while a library starts (the font
// configuration loads on one from the start of the process): setenv under a running getenv
// can move the array getenv walks.
#include <process_environment.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace {

TEST(EnvironmentWrite, WaitsForAReadingThreadAndKeepsAValueTheUserSet) {
    unsetenv("VELLMORA_ENVIRONMENT_WRITE_TEST");
    std::promise<void> readingStarted;
    std::promise<void> endReading;
    std::thread reader([&] {
        const vellmora::EnvironmentReading reading;
        readingStarted.set_value();
        endReading.get_future().wait();
    });
    readingStarted.get_future().wait();

    std::atomic<bool> written{false};
    std::thread writer([&] {
        vellmora::SetEnvironmentDefault("VELLMORA_ENVIRONMENT_WRITE_TEST", "written");
        written = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(written) << "the write went ahead while a thread was reading";
    endReading.set_value();
    reader.join();
    writer.join();
    EXPECT_TRUE(written);
    const char* value = std::getenv("VELLMORA_ENVIRONMENT_WRITE_TEST");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::string(value), "written");

    vellmora::SetEnvironmentDefault("VELLMORA_ENVIRONMENT_WRITE_TEST", "second");
    EXPECT_EQ(std::string(std::getenv("VELLMORA_ENVIRONMENT_WRITE_TEST")), "written");
    unsetenv("VELLMORA_ENVIRONMENT_WRITE_TEST");
}

}  // namespace
