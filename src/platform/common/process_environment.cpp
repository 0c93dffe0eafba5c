#include "process_environment.h"

#include <cstdlib>
#include <mutex>

namespace vellmora {
namespace {

// A function's static, as readers start while the process's static objects are being made.
std::shared_mutex& EnvironmentLock() {
    static std::shared_mutex lock;
    return lock;
}

}  // namespace

EnvironmentReading::EnvironmentReading() : lock_(EnvironmentLock()) {}

void SetEnvironmentDefault(const char* name, const char* value) {
    const std::unique_lock writing(EnvironmentLock());
    setenv(name, value, 0);
}

}  // namespace vellmora
