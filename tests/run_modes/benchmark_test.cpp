// The benchmark mode: its figures from known frame times, its clock and way out against the
// fake counter and message queue, its report and CSV file, and the whole WinMain run against the
// program fakes ending by itself with status 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/application.h"
#include "app/benchmark.h"
#include "app/command_line.h"
#include "camera/orbit_camera.h"
#include "device/device_reset.h"
#include "fake_d3d9.h"
#include "fake_win32.h"
#include "program_fixture.h"

namespace {

using vellmora::fakes::FakeD3D;
using vellmora::fakes::FakeWin32;

struct FiguresCase {
    const char* name;
    std::vector<double> frameTimesMs;
    BenchmarkFigures expected;
};

// Counts down from n to 1, so the input arrives in descending order and a median or best taken by
// position without sorting would come out wrong. For n = 200 the sum is 20100 ms, the mean 100.5,
// and the two middle values 100 and 101 give the median 100.5 as well.
std::vector<double> Ramp(int n) {
    std::vector<double> times;
    for (int i = n; i >= 1; --i) {
        times.push_back(i);
    }
    return times;
}

// Puts the spike at index 40, away from both ends, so it has to be found by value. The 101 times
// add up to 1050 ms: 100 frames of 10 and one of 50.
std::vector<double> SteadyWithOneSpike() {
    std::vector<double> times(100, 10.0);
    times.insert(times.begin() + 40, 50.0);
    return times;
}

TEST(BenchmarkFigures, FromKnownFrameTimes) {
    // The expected values stand in the order frames, mean, median, 1% worst, best, frames per
    // second. The 1% worst is the mean of the slowest hundredth of the frames, rounded up to a
    // whole frame: one of 3 or 4 frames, two of 101 or 200. With the spike that is (50 + 10) / 2 =
    // 30. Frames per second is 1000 divided by the mean, so 2.5 ms gives 400, and an empty run
    // must give zeros rather than a division by zero.
    const FiguresCase cases[] = {
        {"no frames", {}, {0, 0.0, 0.0, 0.0, 0.0, 0.0}},
        {"one frame", {5.0}, {1, 5.0, 5.0, 5.0, 5.0, 200.0}},
        {"even count, unsorted", {4.0, 1.0, 3.0, 2.0}, {4, 2.5, 2.5, 4.0, 1.0, 400.0}},
        {"odd count", {8.0, 2.0, 5.0}, {3, 5.0, 5.0, 8.0, 2.0, 200.0}},
        // The slowest two of 200: 199 and 200.
        {"200 frames of 200 down to 1 ms", Ramp(200), {200, 100.5, 100.5, 199.5, 1.0, 1000.0 / 100.5}},
        // 101 frames: the slowest two are the spike and one steady frame.
        {"one spike among 101", SteadyWithOneSpike(), {101, 1050.0 / 101, 10.0, 30.0, 10.0, 101000.0 / 1050}},
    };
    for (const FiguresCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const, so the function gets a modifiable copy; the case keeps its order
        // even if the times are rearranged.
        std::vector<double> times = c.frameTimesMs;
        const BenchmarkFigures f = ComputeBenchmarkFigures(times);
        EXPECT_EQ(f.frames, c.expected.frames);
        // Means such as 1050 / 101 have no exact binary form, so these comparisons allow a few
        // units in the last place.
        EXPECT_DOUBLE_EQ(f.meanMs, c.expected.meanMs);
        EXPECT_DOUBLE_EQ(f.medianMs, c.expected.medianMs);
        EXPECT_DOUBLE_EQ(f.worstPercentMs, c.expected.worstPercentMs);
        EXPECT_DOUBLE_EQ(f.bestMs, c.expected.bestMs);
        EXPECT_DOUBLE_EQ(f.framesPerSecond, c.expected.framesPerSecond);
    }
}

// An arbitrary non-null handle with no window behind it. It serves to recognise the close messages
// that are addressed to the benchmark's window.
const HWND WINDOW = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x4242));

// A temporary file path, removed at the end.
class TemporaryPath {
public:
    TemporaryPath()
        : path_(std::filesystem::temp_directory_path() / ("vellmora-benchmark-" + std::to_string(getpid()) + ".csv")) {}
    // Removing a path that does not exist is no error, so a test whose file was already discarded
    // ends normally.
    ~TemporaryPath() { std::filesystem::remove(path_); }
    std::string String() const { return path_.string(); }
    // Reads what is on disk at the moment of the call, so the benchmark must have finished writing
    // first. A missing file reads as an empty string.
    std::string Contents() const {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path path_;
};

// The counter runs at 1000 counts per second, so a count is a millisecond.
class BenchmarkClock : public testing::Test {
protected:
    void SetUp() override {
        vellmora::fakes::ResetFakeWin32();
        FakeWin32().performanceFrequency = 1000;
        // The options are global, so values left by an earlier test would otherwise leak into this
        // one.
        g_options = CommandLineOptions{};
        g_options.benchmark = true;
        // The warm-up has tests of its own.
        g_options.benchmarkWarmupSeconds = 0.0;
        // Close messages are counted for this handle, and the size below is the one expected in
        // the first line of the report.
        g_hWnd = WINDOW;
        g_windowWidth = 960;
        g_windowHeight = 540;
    }
    void TearDown() override {
        g_options = CommandLineOptions{};
        g_hWnd = nullptr;
    }
    // Counts the WM_CLOSE messages posted to WINDOW since SetUp reset the fake. The number is a
    // running total, not the posts of the last frame.
    static std::size_t ClosePosts() {
        std::size_t n = 0;
        for (const auto& call : FakeWin32().CallsOf("PostMessageA")) {
            // The comparison adds 1 for a match and 0 otherwise; argument 0 is the window and
            // argument 1 the message.
            n += call.args.at(0) == reinterpret_cast<std::intptr_t>(WINDOW) && call.args.at(1) == WM_CLOSE;
        }
        return n;
    }
    // Starts at count 1000 and draws frames ending at the given counts.
    static std::vector<std::size_t> Run(const std::vector<std::int64_t>& frameEnds) {
        // A single count is queued before the start and before each frame, so every step gets its
        // own reading of the clock. The frame times are the differences: ends at 1005 and 1015
        // give 5 and 10 ms.
        FakeWin32().QueuePerformanceCounts({1000});
        StartBenchmark();
        std::vector<std::size_t> closesAfterEachFrame;
        for (std::int64_t end : frameEnds) {
            FakeWin32().QueuePerformanceCounts({end});
            RecordBenchmarkFrame();
            // As the totals are cumulative, a result ending in 1, 1 shows that a further frame did
            // not post a second close message.
            closesAfterEachFrame.push_back(ClosePosts());
        }
        return closesAfterEachFrame;
    }
    static std::string Report() {
        testing::internal::CaptureStdout();
        const bool written = ReportBenchmark(stdout);
        const std::string text = testing::internal::GetCapturedStdout();
        // Checked after the capture has ended, so that a failure message goes to the test output
        // and not into the report text.
        EXPECT_TRUE(written);
        return text;
    }
};

TEST_F(BenchmarkClock, ClosesTheWindowOnceTheSetTimeHasPassed) {
    g_options.benchmarkSeconds = 0.05;
    // Frames of 5, 10, 3, 22 and 12 ms: the fifth ends at 52 ms; the sixth is never counted.
    EXPECT_EQ(Run({1005, 1015, 1018, 1040, 1052, 1060}), (std::vector<std::size_t>{0, 0, 0, 0, 1, 1}));
    // The five frames last 52 ms, so the mean is 52 / 5 = 10.40 and the rate 1000 / 10.4 = 96.2.
    // Sorted they are 3, 5, 10, 12, 22, which gives the median 10, and one hundredth of five
    // frames rounds up to the single slowest, 22.
    EXPECT_EQ(Report(),
              "Benchmark at 960 x 540 for 0.05 s\n"
              "warm-up: none\n"
              "frames drawn: 5\n"
              "frame time (ms): mean 10.40, median 10.00, 1% worst 22.00, best 3.00\n"
              "frames per second: 96.2\n");
}

TEST_F(BenchmarkClock, FrameEndingExactlyAtTheSetTimeIsTheLast) {
    g_options.benchmarkSeconds = 0.02;
    // The second frame ends 20 ms after the start, equal to the set time, so the limit is reached
    // at equality and not just beyond it. The frame ending at 1030 is left out of the count.
    EXPECT_EQ(Run({1010, 1020, 1030}), (std::vector<std::size_t>{0, 1, 1}));
    EXPECT_NE(Report().find("frames drawn: 2\n"), std::string::npos);
}

TEST_F(BenchmarkClock, WritesEveryFrameTimeToTheCsvFile) {
    const TemporaryPath csv;
    g_options.benchmarkSeconds = 0.02;
    g_options.benchmarkCsvPath = csv.String();
    // The file is opened before the run starts, and its contents are compared after the report has
    // been made.
    ASSERT_TRUE(OpenBenchmarkCsv());
    // After 11 ms the 20 ms are not over, so a third frame is taken; it ends at 25 ms and is
    // written with its full 14 ms.
    Run({1004, 1011, 1025});
    Report();
    EXPECT_EQ(csv.Contents(), "frame,milliseconds,warmup\n1,4.0000,0\n2,7.0000,0\n3,14.0000,0\n");
}

// A run whose start-up failed leaves no empty file; a run that reported keeps its file.
TEST_F(BenchmarkClock, TheCsvFileOfARunThatNeverStartedIsRemoved) {
    const TemporaryPath csv;
    g_options.benchmarkCsvPath = csv.String();
    ASSERT_TRUE(OpenBenchmarkCsv());
    ASSERT_TRUE(std::filesystem::exists(csv.String()));
    DiscardBenchmarkCsv();
    EXPECT_FALSE(std::filesystem::exists(csv.String()));

    // The second half opens the same path again and completes a run. Discarding after the report
    // must then leave the file and its one row alone.
    g_options.benchmarkSeconds = 0.01;
    ASSERT_TRUE(OpenBenchmarkCsv());
    Run({1010});
    Report();
    DiscardBenchmarkCsv();
    EXPECT_EQ(csv.Contents(), "frame,milliseconds,warmup\n1,10.0000,0\n");
}

// Warm-up until 30 ms have passed (two frames), then 20 ms measured from the end of the warm-up.
TEST_F(BenchmarkClock, WarmupFramesAreLeftOutOfTheFiguresAndMarkedInTheCsv) {
    const TemporaryPath csv;
    g_options.benchmarkWarmupSeconds = 0.03;
    g_options.benchmarkSeconds = 0.02;
    g_options.benchmarkCsvPath = csv.String();
    ASSERT_TRUE(OpenBenchmarkCsv());
    // The frame ending at 1020 is 20 ms in, still below 30; the one ending at 1050 completes the
    // warm-up, at 50 ms. Measuring starts there, so 1055 is 5 ms in and 1070 is 20 ms in, which
    // closes the window. The frame ending at 1080 is not counted.
    EXPECT_EQ(Run({1020, 1050, 1055, 1070, 1080}), (std::vector<std::size_t>{0, 0, 0, 1, 1}));
    EXPECT_EQ(Report(),
              "Benchmark at 960 x 540 for 0.02 s\n"
              "warm-up: 2 frames in 0.05 s, left out of the figures\n"
              "frames drawn: 2\n"
              "frame time (ms): mean 10.00, median 10.00, 1% worst 15.00, best 5.00\n"
              "frames per second: 100.0\n");
    // Frame numbers run on through the warm-up instead of starting again at 1; the last column
    // tells the two parts apart.
    EXPECT_EQ(csv.Contents(), "frame,milliseconds,warmup\n1,20.0000,1\n2,30.0000,1\n3,5.0000,0\n4,15.0000,0\n");
}

// The first frame alone may outlast a short warm-up.
TEST_F(BenchmarkClock, AWarmupOfOneFrameSaysFrame) {
    g_options.benchmarkWarmupSeconds = 0.01;
    g_options.benchmarkSeconds = 0.01;
    // The first frame takes 44 ms, past the 10 ms of warm-up, and is reported as 0.04 s. The
    // second ends exactly 10 ms later and completes the measured part.
    Run({1044, 1054});
    EXPECT_NE(Report().find("warm-up: 1 frame in 0.04 s, left out of the figures\n"), std::string::npos);
}

// Waits while the window is inactive: the loop may wait several times in one spell.
TEST_F(BenchmarkClock, InactiveTimeIsReportedAndInNoFrame) {
    // Far longer than the 3.536 s the counter covers here, so the run cannot end before the last
    // frame.
    g_options.benchmarkSeconds = 10.0;
    FakeWin32().QueuePerformanceCounts({1000});
    StartBenchmark();
    const auto frameEndingAt = [](std::int64_t count) {
        FakeWin32().QueuePerformanceCounts({count});
        RecordBenchmarkFrame();
    };
    const auto waitBetween = [](std::int64_t from, std::int64_t to) {
        FakeWin32().QueuePerformanceCounts({from});
        PauseBenchmark();
        FakeWin32().QueuePerformanceCounts({to});
        ResumeBenchmark();
    };
    frameEndingAt(1010);
    waitBetween(1015, 2015);
    // No frame is drawn between this wait and the one before, so both belong to one spell. Of the
    // 3016 ms between the frame ends 1010 and 4026, 1000 and 2000 were spent waiting, which leaves
    // a frame of 16 ms.
    waitBetween(2016, 4016);
    frameEndingAt(4026);
    // A frame has ended since the last wait, so this starts a second spell. The frame takes 510 -
    // 500 = 10 ms.
    waitBetween(4030, 4530);
    frameEndingAt(4536);
    // Frames of 10, 16 and 10 ms give the mean 12 and the rate 83.3. The waits add up to 1000 +
    // 2000 + 500 ms, or 3.50 s, in two spells although there were three waits.
    EXPECT_EQ(Report(),
              "Benchmark at 960 x 540 for 10 s\n"
              "warm-up: none\n"
              "frames drawn: 3\n"
              "frame time (ms): mean 12.00, median 10.00, 1% worst 16.00, best 10.00\n"
              "frames per second: 83.3\n"
              "window inactive for 3.50 s (2 times): nothing was drawn then, and no frame time holds it\n");
}

// As the installed launcher starts it: in the content folder, told where the user was.
TEST_F(BenchmarkClock, RelativeCsvPathMeansTheCallersFolder) {
    const std::filesystem::path caller = std::filesystem::temp_directory_path();
    const std::string name = "vellmora-caller-" + std::to_string(getpid()) + ".csv";
    setenv("VELLMORA_DEMO_CALLER_DIR", caller.c_str(), 1);
    g_options.benchmarkSeconds = 0.01;
    g_options.benchmarkCsvPath = name;
    const bool opened = OpenBenchmarkCsv();
    // Unset before the assertion below, which would leave the test on failure and let the variable
    // reach later tests.
    unsetenv("VELLMORA_DEMO_CALLER_DIR");
    ASSERT_TRUE(opened);
    Run({1010});
    Report();
    EXPECT_TRUE(std::filesystem::exists(caller / name));
    // The bare name is looked up in the working directory of the process, where no file may have
    // appeared.
    EXPECT_FALSE(std::filesystem::exists(name));
    std::filesystem::remove(caller / name);
}

TEST_F(BenchmarkClock, CsvFileThatCannotBeCreatedIsRefusedBeforeStartUp) {
    // The folder does not exist, so opening fails at once and the message carries the system's own
    // reason.
    g_options.benchmarkCsvPath = "/nonexistent-folder/frames.csv";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenBenchmarkCsv());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vellmora-demo: cannot write /nonexistent-folder/frames.csv: No such file or directory\n");
}

TEST_F(BenchmarkClock, CsvFileThatCannotBeWrittenFailsTheReport) {
    g_options.benchmarkSeconds = 0.01;
    // On Linux this device opens normally but refuses every write as if the disk were full, so the
    // failure can show up only after the file was opened.
    g_options.benchmarkCsvPath = "/dev/full";
    ASSERT_TRUE(OpenBenchmarkCsv());
    Run({1010});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Called directly because the Report helper expects success.
    EXPECT_FALSE(ReportBenchmark(stdout));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vellmora-demo: could not write /dev/full\n");
    // The figures are printed all the same.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("frames drawn: 1\n"), std::string::npos);
}

// Runs the whole program through WinMain on top of the program fixture. The options are put back
// to their defaults around each test because WinMain reads them from the global.
class BenchmarkRun : public vellmora::test::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        g_options = CommandLineOptions{};
    }
    void TearDown() override {
        // The reverse of SetUp: the program cleans up first, and the fixture beneath it is taken
        // down last.
        Cleanup();
        g_options = CommandLineOptions{};
        ProgramTest::TearDown();
    }
};

// Every presented frame lasts 10 ms by the counter; after 0.1 s the run ends by itself.
TEST_F(BenchmarkRun, WinMainDrawsForTheSetTimeThenExitsWithStatusZeroAndTheFigures) {
    ProvideEffectFiles();
    g_options.benchmark = true;
    g_options.benchmarkSeconds = 0.1;
    g_options.benchmarkWarmupSeconds = 0.0;
    // A million counts per second, so the 10000 counts added below are 10 ms.
    FakeWin32().performanceFrequency = 1000000;
    FakeD3D().onCall = [](const vellmora::fakes::D3DCall& call) {
        // The message needs the window handle, which exists by the time the device is created; the
        // hook reads g_hWnd at that moment.
        if (call.method == "CreateDevice") {
            FakeWin32().QueueMessage(g_hWnd, WM_ACTIVATE, WA_ACTIVE);
        }
        if (call.method == "Present") {
            // The hook moves the clock on with each Present, so the run does not depend on the
            // speed of the machine: ten frames of 10 ms fill the 0.1 s, hence the ten Present
            // calls expected below.
            FakeWin32().lastPerformanceCount += 10000;
        }
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 0);
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_EQ(FakeD3D().CallsOf("Present").size(), 10u);
    EXPECT_EQ(FakeWin32().CallsOf("DestroyWindow").size(), 1u);
    EXPECT_NE(report.find("frames drawn: 10\n"), std::string::npos) << report;
    EXPECT_NE(report.find("mean 10.00, median 10.00, 1% worst 10.00, best 10.00"), std::string::npos) << report;
    EXPECT_NE(report.find("frames per second: 100.0\n"), std::string::npos) << report;
    EXPECT_EQ(ReleaseProblems(), std::vector<std::string>{});
}

// The window loses the focus after the third frame and gets it back 3 s later.
TEST_F(BenchmarkRun, AnInactiveSpellIsReportedWithItsSecondsAndLeftOutOfTheFrames) {
    ProvideEffectFiles();
    g_options.benchmark = true;
    g_options.benchmarkSeconds = 0.1;
    g_options.benchmarkWarmupSeconds = 0.0;
    FakeWin32().performanceFrequency = 1000000;
    int presents = 0;
    FakeD3D().onCall = [&presents](const vellmora::fakes::D3DCall& call) {
        if (call.method == "CreateDevice") {
            FakeWin32().QueueMessage(g_hWnd, WM_ACTIVATE, WA_ACTIVE);
        }
        if (call.method == "Present") {
            FakeWin32().lastPerformanceCount += 10000;
            // Equality and not "at least", so the window is deactivated a single time and the run
            // can go on after the spell.
            if (++presents == 3) {
                FakeWin32().QueueMessage(g_hWnd, WM_ACTIVATE, WA_INACTIVE);
            }
        }
    };
    // Stands in for the user returning: the wait takes 3000000 counts, or 3 s, and queues the
    // activation that lets the loop draw again.
    FakeWin32().onWaitMessage = [] {
        FakeWin32().lastPerformanceCount += 3000000;
        FakeWin32().QueueMessage(g_hWnd, WM_ACTIVATE, WA_ACTIVE);
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 0);
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_EQ(FakeWin32().CallsOf("WaitMessage").size(), 1u);
    // The spell is in the time the benchmark ran, so the frames after it end it at once.
    EXPECT_NE(report.find("frames drawn: 4\n"), std::string::npos) << report;
    EXPECT_NE(report.find("mean 10.00, median 10.00, 1% worst 10.00, best 10.00"), std::string::npos) << report;
    EXPECT_NE(report.find("window inactive for 3.00 s (1 time)"), std::string::npos) << report;
}

// Nobody is there to close a box in a benchmark: the failure goes to stderr and the run ends.
TEST_F(BenchmarkRun, StartUpFailureShowsNoMessageBoxAndEndsWithStatusOne) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string errors;  // what stderr starts with
    };
    const vellmora::test::InEmptyFolder emptyFolder;
    const std::string& folder = emptyFolder.path();
    const std::string sm20 = folder + "/Content/Shaders/blinn_phong_sm20.fx";
    const Case cases[] = {
        {"device", [] { FakeD3D().Fail("Direct3DCreate9"); }, "Error: Direct3D initialization failed!\n"},
        {"content",
         [this] {
             ProvideEffectFiles();
             FakeD3D().effectFiles.erase(vellmora::test::SM20_PATH);
         },
         "vellmora-demo: " + sm20 + " was not found (working directory " + folder + ")\n"},
        // The file is there but does not give an effect: no hint about the folder then.
        {"content there",
         [this, &sm20] {
             ProvideEffectFiles();
             FakeD3D().effectFiles.erase(vellmora::test::SM20_PATH);
             // A real file now lies on disk while the fake still has no effect for it, which
             // separates "there but did not load" from "not found". The file stays in the shared
             // folder, so this case must come after the one that needs it missing.
             std::filesystem::create_directories(std::filesystem::path(sm20).parent_path());
             std::ofstream(sm20) << "broken";
         },
         "vellmora-demo: " + sm20 + " is there but did not load (working directory " + folder + ")\nError: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is set up and taken down again for each case, in addition to the calls the
        // test framework makes itself. Both methods therefore have to stand being run twice in a
        // row.
        SetUp();
        g_options.benchmark = true;
        c.arrange();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 1);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(FakeWin32().CallsOf("MessageBoxA").empty());
        EXPECT_TRUE(FakeWin32().CallsOf("ShowWindow").empty());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(errors.rfind(c.errors, 0), 0u) << errors;
        // Both sides are true or false: the hint about the folder must appear in the "content"
        // case and be absent in the other two.
        EXPECT_EQ(errors.find("start it from the folder") != std::string::npos, std::string(c.name) == "content")
            << errors;
        // Without Direct3D the start-up ends before any shader is loaded, so that case has no
        // shader message to look for.
        if (std::string(c.name) != "device") {
            EXPECT_NE(errors.find("Error: Application initialization failed!\n\nFailed to load shader: blinn_phong_sm20.fx.\n"),
                      std::string::npos) << errors;
        }
        TearDown();
    }
}

// Without the option the same run prints nothing and keeps drawing until ESC.
TEST_F(BenchmarkRun, WithoutTheOptionNothingIsTimedOrPrinted) {
    ProvideEffectFiles();
    int presents = 0;
    FakeD3D().onCall = [&presents](const vellmora::fakes::D3DCall& call) {
        if (call.method == "CreateDevice") {
            FakeWin32().QueueMessage(g_hWnd, WM_ACTIVATE, WA_ACTIVE);
        }
        if (call.method == "Present") {
            FakeWin32().lastPerformanceCount += 1000000;
            // ESC arrives after the 30th frame. The count checked at the end is still 30, so no
            // further frame was drawn once the key had been queued.
            if (++presents == 30) {
                FakeWin32().QueueMessage(g_hWnd, WM_CHAR, VK_ESCAPE);
            }
        }
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(presents, 30);
}

}  // namespace
