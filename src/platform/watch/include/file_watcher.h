// Kernel file notifications (inotify) for a set of files. The folders that hold them are
// watched rather than the files themselves, so a file that an editor replaces by renaming a
// new one over it is still seen, as is one that does not exist yet.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vellmora::platform {

class FileWatcher {
public:
    // Opens the notification descriptor; Valid() tells whether the kernel gave one.
    FileWatcher();
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    bool Valid() const { return fd_ >= 0; }
    // Reports path (as given) whenever a complete new version of it lands: written and closed,
    // or renamed into place. False when its folder cannot be watched.
    bool Watch(const std::string& path);
    // Waits up to timeoutMs (0: not at all) until a notification is waiting to be read.
    bool Wait(int timeoutMs) const;
    // The watched paths changed since the last call, each once, in the order first seen.
    // Never blocks. After an overflow of the kernel's queue every watched path is reported.
    std::vector<std::string> TakeChanges();

private:
    void Add(std::vector<std::string>& changes, const std::string& path) const;

    int fd_ = -1;
    // (watch descriptor of the folder, file name) -> the path as given to Watch.
    std::map<std::pair<int, std::string>, std::string> files_;
};

}  // namespace vellmora::platform
