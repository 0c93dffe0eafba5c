#pragma once
// The program brought up on the real platform without a display, for tests and benchmarks:
// a headless device with the presentation parameters the program chooses, the real content,
// and a hidden window of SDL's offscreen driver for the text to be laid out in.
#include <windows.h>

#include <string>

namespace vellmora::test {

// Sets the program's globals as start-up does; the content is read from sourceDir, which
// becomes the working directory. Returns why it failed, or an empty string.
std::string StartHeadlessProgram(const char* sourceDir, UINT width, UINT height);
// Releases what StartHeadlessProgram made; safe after a failed start.
void StopHeadlessProgram();

}  // namespace vellmora::test
