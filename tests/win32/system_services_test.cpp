// Counters, processor affinity, version and screen resolution, checked against the system.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <windows.h>

namespace {

// Checks the Win32 system calls against a second source: the clock, the affinity mask, the uptime
// and release from the kernel, and the resources set on the X root window. The two helpers at the
// top read the kernel directly, so a test never compares a call with itself. Calls that change
// state are kept from other tests: affinity is bound on a thread that ends with its test, and the
// X property is deleted in TearDown.
std::int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened before multiplying: 3 s and 5 ns give 3,000,000,005, more than 32
    // bits hold.
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

DWORD_PTR ProcessMaskFromKernel() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Given the process id, the kernel answers for the main thread, so a mask bound on another
    // thread does not show here.
    EXPECT_EQ(sched_getaffinity(getpid(), sizeof(set), &set), 0);
    DWORD_PTR mask = 0;
    // Stops at the width of the mask; processors beyond it cannot be expressed.
    for (unsigned cpu = 0; cpu < sizeof(DWORD_PTR) * 8; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            mask |= DWORD_PTR{1} << cpu;
        }
    }
    return mask;
}

TEST(Affinity, TheThreadIsBoundToTheLowestProcessorOfTheProcessMask) {
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    EXPECT_EQ(processMask, ProcessMaskFromKernel());
    EXPECT_EQ(processMask & ~systemMask, 0u) << "the process runs within the system's processors";
    // Keeps just the lowest set bit. For 0b1100 the complement plus one ends in 0b0100, and the
    // AND leaves 0b0100, processor 2.
    const DWORD_PTR lowest = processMask & (~processMask + 1);
    // Optional: whoever runs the test on a known set of processors can name the number expected
    // here.
    if (const char* expected = std::getenv("VELLMORA_EXPECT_LOWEST_PROCESSOR")) {
        EXPECT_EQ(lowest, DWORD_PTR{1} << std::atoi(expected));
    }
    // A thread of its own, so the rest of the tests keep every processor.
    std::thread worker([&] {
        EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), lowest), processMask) << "the previous mask";
        cpu_set_t set;
        CPU_ZERO(&set);
        ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof(set), &set), 0);
        EXPECT_EQ(CPU_COUNT(&set), 1);
        // Counting trailing zeros turns the one-bit mask back into a processor number: 0b0100
        // gives 2. The mask must not be zero, for which the builtin is undefined.
        EXPECT_TRUE(CPU_ISSET(__builtin_ctzll(lowest), &set));
        // Binding moves a thread off a processor it may no longer use, so it already runs on the
        // chosen one.
        EXPECT_EQ(sched_getcpu(), __builtin_ctzll(lowest));
    });
    worker.join();
    EXPECT_TRUE(CloseHandle(GetCurrentThread()));
    EXPECT_TRUE(CloseHandle(GetCurrentProcess()));
}

TEST(Affinity, MasksOutsideTheProcessAndUnknownHandlesAreRefused) {
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    EXPECT_FALSE(GetProcessAffinityMask(reinterpret_cast<HANDLE>(0x1234), &processMask, &systemMask));
    EXPECT_FALSE(GetProcessAffinityMask(GetCurrentProcess(), nullptr, &systemMask));
    // If the process may use every processor the mask can name, the complement is 0, and that is
    // the empty mask tested next.
    if (~processMask != 0) {
        EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), ~processMask), 0u);
    }
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), 0), 0u);
    EXPECT_EQ(SetThreadAffinityMask(reinterpret_cast<HANDLE>(0x1234), processMask), 0u);
    // The refusals must come without side effects, so the kernel is asked again.
    EXPECT_EQ(ProcessMaskFromKernel(), processMask) << "nothing was bound";
}

TEST(Counters, PerformanceCounterIsTheMonotonicClockInNanoseconds) {
    LARGE_INTEGER frequency{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // One tick is one nanosecond, so counter values can be compared with the clock without
    // scaling.
    EXPECT_EQ(frequency.QuadPart, 1'000'000'000);
    LARGE_INTEGER first{};
    LARGE_INTEGER second{};
    // The two counter reads are enclosed by two clock reads. The chain of comparisons holds only
    // if both use the same clock, the same starting point and the same unit.
    const std::int64_t before = MonotonicNanoseconds();
    ASSERT_TRUE(QueryPerformanceCounter(&first));
    ASSERT_TRUE(QueryPerformanceCounter(&second));
    const std::int64_t after = MonotonicNanoseconds();
    EXPECT_LE(before, first.QuadPart);
    EXPECT_LE(first.QuadPart, second.QuadPart);
    EXPECT_LE(second.QuadPart, after);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(Counters, TickCountIsMillisecondsSinceBoot) {
    double uptime = 0.0;
    std::ifstream("/proc/uptime") >> uptime;
    ASSERT_GT(uptime, 0.0);
    const double ticks = GetTickCount() / 1000.0;
    // The tick count is 32 bits of milliseconds and wraps after 4294967.296 s, about 49.7 days, so
    // the uptime is wrapped likewise: 5,000,000 s is compared as 705,032.704. The tolerance of a
    // second covers rounding and the time between the two reads.
    EXPECT_NEAR(ticks, std::fmod(uptime, 4294967.296), 1.0);
}

TEST(Version, MajorAndMinorComeFromTheKernelRelease) {
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    int major = 0;
    int minor = 0;
    // Reads just the two leading numbers: a release that starts with 6.8.0 gives 6 and 8.
    ASSERT_EQ(std::sscanf(name.release, "%d.%d", &major, &minor), 2);
    const DWORD version = GetVersion();
    // The major number is in the lowest byte and the minor in the one above, so 6.8 has the low
    // word 0x0806.
    EXPECT_EQ(LOBYTE(LOWORD(version)), major);
    EXPECT_EQ(HIBYTE(LOWORD(version)), minor);
    // On Win32 a clear top bit marks the NT family.
    EXPECT_EQ(version & 0x80000000u, 0u);
}

// Plays the part of a desktop setting its scale, over an X connection of its own. The property is
// on the root window, shared by all clients, and outlives the connection, so TearDown deletes it
// before closing.
class ScreenResolution : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        XDeleteProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, "RESOURCE_MANAGER", False));
        XCloseDisplay(display_);
    }
    // What a desktop sets when it scales its screen (xrdb -merge).
    void SetResources(const std::string& resources) {
        // Format 8 means the data is bytes, so the element count is the string's length. Replacing
        // the property drops the resources of the case before.
        XChangeProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, "RESOURCE_MANAGER", False),
                        XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                        static_cast<int>(resources.size()));
        // Requests are buffered by Xlib. Waiting until the server has handled them makes sure the
        // next reading sees the new value, even over another connection.
        XSync(display_, False);
    }
    static int LogPixelsY() {
        HDC dc = GetDC(nullptr);
        EXPECT_NE(dc, nullptr);
        const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
        return dpi;
    }
    Display* display_ = nullptr;
};

TEST_F(ScreenResolution, IsNinetySixScaledByTheDesktopScale) {
    // Starts from no resources at all, whatever the display had before.
    XDeleteProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, "RESOURCE_MANAGER", False));
    XSync(display_, False);
    EXPECT_EQ(LogPixelsY(), 96) << "an unscaled desktop";
    struct Case {
        const char* resources;
        int dpi;
    };
    // The entry counts on a later line too. The last case has none and must return to 96, which
    // also shows that the 120 before it was not kept.
    for (const Case c : {Case{"Xft.dpi:\t144\n", 144}, Case{"Xft.antialias:\t1\nXft.dpi:\t120\n", 120},
                         Case{"Xcursor.size:\t24\n", 96}}) {
        SetResources(c.resources);
        EXPECT_EQ(LogPixelsY(), c.dpi) << c.resources;
    }
}

// A null instance asks for the system's own icon and cursor, and a null module name for the
// running program.
TEST(StockResources, IconCursorAndModuleHandlesExist) {
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA("no-such-module.dll"), nullptr);
}

}  // namespace
