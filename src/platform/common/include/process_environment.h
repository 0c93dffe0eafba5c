// getenv is not safe against a setenv on another thread: setenv may move the array that getenv
// is walking. The layer writes the environment only to steer libraries that read it as they
// start (Mesa's shader cache, SDL's Wayland application id), while threads of its own may be
// starting other libraries that read it. Those threads hold an EnvironmentReading for as long
// as such a library runs; a write waits for them.
#pragma once

#include <shared_mutex>

namespace vellmora {

class EnvironmentReading {
public:
    EnvironmentReading();
    EnvironmentReading(const EnvironmentReading&) = delete;
    EnvironmentReading& operator=(const EnvironmentReading&) = delete;

private:
    std::shared_lock<std::shared_mutex> lock_;
};

// setenv(name, value, 0): a value the user set wins. Not to be called while this thread holds
// an EnvironmentReading.
void SetEnvironmentDefault(const char* name, const char* value);

}  // namespace vellmora
