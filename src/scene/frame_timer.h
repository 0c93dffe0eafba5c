// The frame timer: the smoothed duration of a frame, from the high-resolution counter.
#pragma once

constexpr int FRAME_TIME_HISTORY_SIZE = 50;
// A new frame time is accepted only if it differs from the current average by less than this.
constexpr float FRAME_TIME_MAX_DEVIATION = 1.0f;

// The mean of the newest accepted frame times, in seconds. Called once per frame.
float GetElapsedTimeInSeconds();
