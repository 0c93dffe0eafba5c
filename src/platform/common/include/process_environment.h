// getenv is not safe against a setenv on another thread: setenv may move the array that getenv
// is walking. The layer writes the environment only to steer libraries that read it as they
// start (Mesa's shader cache, SDL's Wayland application id), while threads of its own may be
// starting other libraries that read it. Such a thread is counted as a reader from before it
// starts until it ends, and a write waits until no reader is left.
#pragma once

namespace vellmora {

// Made by the code that starts a reading thread, before it starts; destroyed on that thread
// as it ends.
class EnvironmentReader {
public:
    EnvironmentReader();
    ~EnvironmentReader();
    EnvironmentReader(const EnvironmentReader&) = delete;
    EnvironmentReader& operator=(const EnvironmentReader&) = delete;
};

// setenv(name, value, 0), once no reader is left: a value the user set wins.
void SetEnvironmentDefault(const char* name, const char* value);

// For code that writes the environment itself (a test program's main): returns once no
// reader is left.
void AwaitEnvironmentReaders();

}  // namespace vellmora
