// The demo's frame drawn by each GL driver Mesa has here matches llvmpipe's within the tolerance
// the reference renderer is held to, compared at the same multisample count: the count the
// driver gets from the program's own choice, one sample where it has no multisampling. Each
// frame is drawn in a process of its own, as a driver is chosen when the process loads it.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "picture_difference.h"

// A separate frame-writer program is spawned with environment variables that pick a Mesa driver,
// and the picture it leaves in a temporary folder is compared with llvmpipe's. The driver under
// test draws first with sample count 0, and the count it reports is then asked of llvmpipe, so
// both pictures have the same multisampling. A driver that is absent or gives no context skips its
// test, while a writer that crashes or fails otherwise fails it.
extern char** environ;

namespace {

// The variables in set replace the caller's values and those in unset are removed, so the session
// running the tests cannot redirect the choice. The renderer text also names the output file and
// the test, so it must differ between drivers and use only characters that a test name allows.
struct Driver {
    const char* name;
    const char* renderer;  // what GL_RENDERER starts with on this driver
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> unset;
};

const Driver LLVMPIPE{
    "llvmpipe", "llvmpipe", {{"GALLIUM_DRIVER", "llvmpipe"}}, {"MESA_LOADER_DRIVER_OVERRIDE", "LIBGL_ALWAYS_SOFTWARE"}};

// Each entry becomes one test. An entry unsets the variables by which the other one selects its
// driver.
const Driver OTHERS[] = {
    {"softpipe",
     "softpipe",
     {{"GALLIUM_DRIVER", "softpipe"}},
     {"MESA_LOADER_DRIVER_OVERRIDE", "LIBGL_ALWAYS_SOFTWARE"}},
    {"zink over lavapipe",
     "zink",
     {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"MESA_LOADER_DRIVER_OVERRIDE", "zink"}},
     {"GALLIUM_DRIVER"}},
};

// GoogleTest finds this by argument-dependent lookup and shows the name instead of the object's
// bytes.
void PrintTo(const Driver& driver, std::ostream* out) { *out << driver.name; }

struct Frame {
    std::string renderer;
    unsigned samples = 0, width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

bool ReadFrame(const std::filesystem::path& path, Frame& frame) {
    std::ifstream in(path, std::ios::binary);
    // The renderer may contain spaces, so it takes a whole line. After the numbers exactly one
    // newline is consumed: skipping whitespace in general could swallow pixel bytes that happen to
    // equal a space or a newline.
    if (!std::getline(in, frame.renderer) || !(in >> frame.samples >> frame.width >> frame.height) ||
        in.get() != '\n') {
        return false;
    }
    frame.pixels.resize(std::size_t{frame.width} * frame.height);
    in.read(reinterpret_cast<char*>(frame.pixels.data()), std::streamsize(frame.pixels.size() * sizeof(std::uint32_t)));
    // A file that ends early sets the stream's fail bit, so a partial picture is refused.
    return bool(in);
}

class DriverFrames : public ::testing::TestWithParam<Driver> {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char folder[] = "/tmp/vellmora-driver-frames-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
    }
    void TearDown() override {
        // The overload with an error code keeps a failed clean-up from throwing out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The writer's exit status (-1 when it did not end normally); frame is read on 0.
    int Draw(const Driver& driver, unsigned samples, Frame& frame) {
        // Owns the text that the pointer array below refers to, so it must stay unchanged until
        // the process has been spawned.
        std::vector<std::string> variables = Environment(driver);
        std::vector<char*> environment;
        for (std::string& v : variables) {
            environment.push_back(v.data());
        }
        environment.push_back(nullptr);

        std::string writer = VELLMORA_FRAME_WRITER, count = std::to_string(samples);
        // Driver and count together keep one test's two pictures apart, such as softpipe4 and
        // llvmpipe4.
        std::string output = (folder_ / (std::string(driver.renderer) + count)).string();
        char* arguments[] = {writer.data(), output.data(), count.data(), nullptr};
        pid_t child = 0;
        int status = 0;
        // The order matters: there is a child to wait for only after a successful spawn, and
        // status means something only after the wait. A child killed by a signal counts as -1.
        if (posix_spawn(&child, writer.c_str(), nullptr, nullptr, arguments, environment.data()) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            return -1;
        }
        if (WEXITSTATUS(status) == 0 && !ReadFrame(output, frame)) {
            return -1;
        }
        return WEXITSTATUS(status);
    }

    // This process's environment with the driver's choice in place of any other.
    std::vector<std::string> Environment(const Driver& driver) const {
        // Names in set count as well, so an inherited value is dropped before the new one is
        // appended and no name appears twice.
        const auto chosen = [&driver](const std::string& name) {
            for (const auto& [setName, value] : driver.set) {
                if (setName == name) {
                    return true;
                }
            }
            for (const std::string& unsetName : driver.unset) {
                if (unsetName == name) {
                    return true;
                }
            }
            return false;
        };
        std::vector<std::string> variables;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string variable = *e;
            if (!chosen(variable.substr(0, variable.find('=')))) {
                variables.push_back(variable);
            }
        }
        for (const auto& [name, value] : driver.set) {
            variables.push_back(name + "=" + value);
        }
        // zink's window system layer wants a runtime folder, which a bare CI session lacks.
        if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
            // The test's own folder serves, and goes away with it.
            variables.push_back("XDG_RUNTIME_DIR=" + folder_.string());
        }
        return variables;
    }

    std::filesystem::path folder_;
};

TEST_P(DriverFrames, MatchLlvmpipesAtTheSameSampleCount) {
    const Driver& driver = GetParam();
    Frame other;
    const int status = Draw(driver, 0, other);
    ASSERT_GE(status, 0) << "the frame writer did not end normally on " << driver.name;
    // 3 is the writer's code for a driver without a usable context. It must be handled before the
    // check for 0, which would turn the skip into a failure.
    if (status == 3) {
        GTEST_SKIP() << driver.name << " gives the layer no GL context here (see above)";
    }
    ASSERT_EQ(status, 0) << "the frame writer failed on " << driver.name;
    // rfind from position 0 is a prefix test. Another renderer may have answered instead, and its
    // picture would say nothing about this driver.
    if (other.renderer.rfind(driver.renderer, 0) != 0) {
        GTEST_SKIP() << driver.name << " is not installed: GL_RENDERER is " << other.renderer;
    }
    Frame base;
    ASSERT_EQ(Draw(LLVMPIPE, other.samples, base), 0) << "llvmpipe, " << other.samples << " samples";
    ASSERT_EQ(base.renderer.rfind(LLVMPIPE.renderer, 0), 0u) << base.renderer;
    // Makes sure that llvmpipe really used the count it was asked for; differently smoothed edges
    // would count as driver differences.
    ASSERT_EQ(base.samples, other.samples);
    ASSERT_EQ(base.pixels.size(), other.pixels.size());

    const vellmora::test::PictureDifference d = vellmora::test::ComparePictures(base.pixels, other.pixels);
    std::printf(
        "%s against llvmpipe at %u sample(s), %ux%u: mean %.4f steps per channel, %.4f %% of pixels off by "
        "more than 8, worst %d\n",
        driver.name, other.samples, other.width, other.height, d.meanAbsolute, 100.0 * d.farFraction, d.worst);
    // Two black pictures would match perfectly, so the reference has to show something.
    EXPECT_GT(d.meanLuminance, 5.0) << "llvmpipe's frame is dark: nothing to compare";
    EXPECT_LT(d.meanAbsolute, 1.0);
    // A share, not a percentage: in a 960 x 540 picture at most 1036 of the 518400 pixels may be
    // far off.
    EXPECT_LT(d.farFraction, 0.002);
}

// Names the tests by renderer, since the display name may contain spaces.
INSTANTIATE_TEST_SUITE_P(Drivers, DriverFrames, ::testing::ValuesIn(OTHERS),
                         [](const ::testing::TestParamInfo<Driver>& info) { return std::string(info.param.renderer); });

}  // namespace
