// A write to the environment waits for threads that read it while a library starts (the font
// configuration loads on one from the start of the process): setenv under a running getenv
// can move the array getenv walks.
#include <process_environment.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace {

constexpr const char* kName = "VELLMORA_ENVIRONMENT_WRITE_TEST";

struct Writer {
    const char* what;
    std::function<void()> write;
};

TEST(EnvironmentWrite, WaitsUntilNoReaderIsLeft) {
    const Writer writers[] = {
        {"SetEnvironmentDefault", [] { vellmora::SetEnvironmentDefault(kName, "written"); }},
        {"AwaitEnvironmentReaders then setenv", [] {
             vellmora::AwaitEnvironmentReaders();
             setenv(kName, "written", 1);
         }},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.what);
        unsetenv(kName);
        // Two readers, as a reader may start while another runs.
        std::optional<vellmora::EnvironmentReader> first(std::in_place);
        std::optional<vellmora::EnvironmentReader> second(std::in_place);
        std::atomic<bool> written{false};
        std::thread writing([&] {
            writer.write();
            written = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(written) << "written while two readers were left";
        first.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(written) << "written while a reader was left";
        second.reset();
        writing.join();
        const char* value = std::getenv(kName);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(std::string(value), "written");
    }
    vellmora::SetEnvironmentDefault(kName, "second");
    EXPECT_EQ(std::string(std::getenv(kName)), "written") << "a value already set is kept";
    unsetenv(kName);
}

}  // namespace
