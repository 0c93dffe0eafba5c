#include <gtest/gtest.h>

#include <cstdint>

#include "fake_win32.h"
#include "scene/frame_timer.h"

namespace {

using vellmora::fakes::FakeWin32;

// 2^20 ticks per second, so whole tick counts give exact binary fractions of a second. The
// timer reads the frequency once per process; every test here uses the same one.
constexpr std::int64_t FREQUENCY = 1 << 20;
constexpr std::int64_t SIXTY_FOURTH = FREQUENCY / 64;  // 0.015625 s

// The timer keeps its state for the whole process, so the counter only ever goes forwards.
std::int64_t counter = 1000;
bool timerUsed = false;

class FrameTimer : public testing::Test {
protected:
    void SetUp() override {
        vellmora::fakes::ResetFakeWin32();
        FakeWin32().performanceFrequency = FREQUENCY;
        FakeWin32().lastPerformanceCount = counter;
    }

    // One frame that lasted ticks counts.
    static float Frame(std::int64_t ticks) {
        counter += ticks;
        FakeWin32().QueuePerformanceCounts({counter});
        timerUsed = true;
        return GetElapsedTimeInSeconds();
    }

    // Fills the whole history with 1/64-second frames: the average is then exactly 1/64.
    static void FillHistory() {
        if (!timerUsed) {
            Frame(0);
        }
        for (int i = 0; i < FRAME_TIME_HISTORY_SIZE; ++i) {
            Frame(SIXTY_FOURTH);
        }
        ASSERT_EQ(Frame(SIXTY_FOURTH), 0.015625f);
    }
};

TEST_F(FrameTimer, FirstCallReturnsTheTimeBetweenItsTwoCounterReads) {
    if (timerUsed) {
        GTEST_SKIP() << "the timer was already started in this process";
    }
    FakeWin32().QueuePerformanceCounts({counter, counter + 256});
    counter += 256;
    timerUsed = true;
    EXPECT_EQ(GetElapsedTimeInSeconds(), 256.0f / FREQUENCY);  // the only sample so far
    EXPECT_EQ(FakeWin32().CallsOf("QueryPerformanceFrequency").size(), 1u);
    EXPECT_EQ(FakeWin32().CallsOf("QueryPerformanceCounter").size(), 2u);

    // Later calls read only the counter; the first sample stays among the averaged ones.
    EXPECT_EQ(Frame(768), (256.0f + 768.0f) / FREQUENCY / 2);
    EXPECT_EQ(FakeWin32().CallsOf("QueryPerformanceFrequency").size(), 1u);
    EXPECT_EQ(FakeWin32().CallsOf("QueryPerformanceCounter").size(), 3u);
}

TEST_F(FrameTimer, PauseOfFiveSecondsIsDroppedAndTheAverageKept) {
    FillHistory();
    EXPECT_EQ(Frame(5 * FREQUENCY), 0.015625f);
    // The history is unchanged: one more short frame leaves the average exactly where it was.
    EXPECT_EQ(Frame(SIXTY_FOURTH), 0.015625f);
}

TEST_F(FrameTimer, FrameTimeThatJumpsToOneAndAHalfSecondsStaysRejected) {
    FillHistory();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Frame(FREQUENCY * 3 / 2), 0.015625f) << i;
    }
}

struct AcceptanceCase {
    const char* what;
    std::int64_t ticks;
    bool accepted;
};

TEST_F(FrameTimer, SampleIsAcceptedOnlyWithinLessThanOneSecondOfTheAverage) {
    const AcceptanceCase cases[] = {
        {"0.9 s", FREQUENCY * 9 / 10, true},
        {"just under average + 1", FREQUENCY + SIXTY_FOURTH - 1, true},
        {"exactly average + 1", FREQUENCY + SIXTY_FOURTH, false},
        {"5 s", 5 * FREQUENCY, false},
    };
    for (const AcceptanceCase& c : cases) {
        SCOPED_TRACE(c.what);
        FillHistory();
        const float sample = static_cast<float>(c.ticks) / FREQUENCY;
        const float expected = c.accepted ? (49 * 0.015625f + sample) / 50 : 0.015625f;
        EXPECT_NEAR(Frame(c.ticks), expected, 1e-6);
    }
}

TEST_F(FrameTimer, AverageIsOverTheFiftyNewestAcceptedSamples) {
    FillHistory();
    // 50 frames of 1/32 s replace all 50 frames of 1/64 s.
    for (int i = 0; i < 49; ++i) {
        Frame(2 * SIXTY_FOURTH);
    }
    EXPECT_EQ(Frame(2 * SIXTY_FOURTH), 0.03125f);
    // 25 frames of 1/16 s: half of the window.
    float average = 0;
    for (int i = 0; i < 25; ++i) {
        average = Frame(4 * SIXTY_FOURTH);
    }
    EXPECT_EQ(average, (25 * 0.0625f + 25 * 0.03125f) / 50);
}

}  // namespace
