// The entry point every fuzz target defines: libFuzzer calls it with each input, and the replay
// program (replay_main.cpp) calls it with every corpus file and saved crash in the normal build.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
