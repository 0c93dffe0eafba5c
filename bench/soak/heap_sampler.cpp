// Preloaded into the demo by the watch soak: every second, a line "seconds live-heap-bytes"
// (mallinfo2: bytes in use in the arenas plus blocks mapped on their own) on the file named by
// VELLMORA_HEAP_LOG. Reads the allocator's own counters; replaces nothing.
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void* Sample(void* file) {
    auto* out = static_cast<std::FILE*>(file);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        sleep(1);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const struct mallinfo2 info = mallinfo2();
        std::fprintf(out, "%ld %zu\n", static_cast<long>(now.tv_sec - start.tv_sec), info.uordblks + info.hblkhd);
        std::fflush(out);
    }
    return nullptr;
}

[[gnu::constructor]] void StartSampling() {
    const char* path = std::getenv("VELLMORA_HEAP_LOG");
    if (path == nullptr) return;
    std::FILE* out = std::fopen(path, "w");
    // The demo's own heap only: the compiler processes it starts inherit its environment.
    unsetenv("VELLMORA_HEAP_LOG");
    unsetenv("LD_PRELOAD");
    if (out == nullptr) return;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, Sample, out) == 0) pthread_detach(thread);
}

}  // namespace
