/*
 * Converts between Linux CPU sets and Win32 affinity masks, where bit n stands for processor n.
 * CPUs numbered beyond the width of the mask are dropped.
 */
#include "process_affinity.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace vellmora::win32 {
namespace {

constexpr int kMaskBits = static_cast<int>(sizeof(DWORD_PTR) * 8);

DWORD_PTR MaskOf(const cpu_set_t& set) {
    DWORD_PTR mask = 0;
    for (int cpu = 0; cpu < kMaskBits; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            mask |= DWORD_PTR{1} << cpu;
        }
    }
    return mask;
}

}  // namespace

ProcessAffinity::ProcessAffinity() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // On Linux the process id names the main thread, so this reads that thread's affinity,
    // whichever thread constructs the object.
    if (sched_getaffinity(getpid(), sizeof(set), &set) == 0) {
        processMask_ = MaskOf(set);
    }
    const long configured = sysconf(_SC_NPROCESSORS_CONF);
    const int processors = configured <= 0 ? 1 : (configured >= kMaskBits ? kMaskBits : static_cast<int>(configured));
    // Shifting by the full width is undefined, hence the separate case; 4 processors give (1 << 4)
    // - 1 = 0xF.
    systemMask_ = processors == kMaskBits ? ~DWORD_PTR{0} : (DWORD_PTR{1} << processors) - 1;
    systemMask_ |= processMask_;
}

DWORD_PTR CallingThreadMask() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (pthread_getaffinity_np(pthread_self(), sizeof(set), &set) != 0) {
        return 0;
    }
    return MaskOf(set);
}

DWORD_PTR BindCallingThread(DWORD_PTR mask) {
    const DWORD_PTR previous = CallingThreadMask();
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < kMaskBits; ++cpu) {
        if (mask & (DWORD_PTR{1} << cpu)) {
            CPU_SET(cpu, &set);
        }
    }
    // An unreadable previous mask stops the call before anything is bound, since 0 already means
    // failure.
    if (previous == 0 || pthread_setaffinity_np(pthread_self(), sizeof(set), &set) != 0) {
        return 0;
    }
    return previous;
}

}  // namespace vellmora::win32
