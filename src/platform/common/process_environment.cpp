/*
 * Counts the threads that may read the environment under one mutex, and lets a writer through once
 * the count is zero. The writer keeps the mutex during setenv, so a new EnvironmentReader blocks
 * in its constructor until the write is done.
 */
#include "process_environment.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace vellmora {
namespace {

struct Readers {
    std::mutex mutex;
    std::condition_variable gone;
    int count = 0;
};

// A function's static, as readers start while the process's static objects are being made.
Readers& EnvironmentReaders() {
    static Readers readers;
    return readers;
}

// Returns with the mutex still held: the count stays zero for as long as the caller keeps the
// lock.
std::unique_lock<std::mutex> NoReaderLeft() {
    Readers& readers = EnvironmentReaders();
    std::unique_lock lock(readers.mutex);
    readers.gone.wait(lock, [&] { return readers.count == 0; });
    return lock;
}

}  // namespace

EnvironmentReader::EnvironmentReader() {
    Readers& readers = EnvironmentReaders();
    const std::lock_guard lock(readers.mutex);
    ++readers.count;
}

EnvironmentReader::~EnvironmentReader() {
    Readers& readers = EnvironmentReaders();
    {
        const std::lock_guard lock(readers.mutex);
        --readers.count;
    }
    readers.gone.notify_all();
}

void SetEnvironmentDefault(const char* name, const char* value) {
    const std::unique_lock lock = NoReaderLeft();
    setenv(name, value, 0);
}

// The returned lock is dropped at once, so new readers may register afterwards.
void AwaitEnvironmentReaders() { NoReaderLeft(); }

}  // namespace vellmora
