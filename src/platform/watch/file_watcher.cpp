/*
 * Maps inotify events on folders back to the file paths a caller registered. Watch fills the map
 * under the folder's descriptor and the file name, Wait polls without consuming anything, and
 * TakeChanges drains the descriptor and looks each event up in that map.
 */
#include "file_watcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace vellmora::platform {
namespace {

// A save is complete when the writer closes the file or renames it into place; a change
// seen earlier would read a half-written file.
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO;

}  // namespace

FileWatcher::FileWatcher() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileWatcher::~FileWatcher() {
    if (fd_ >= 0) close(fd_);
}

bool FileWatcher::Watch(const std::string& path) {
    if (fd_ < 0) return false;
    const std::filesystem::path file(path);
    const std::string name = file.filename().string();
    if (name.empty()) return false;
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    // The same folder gives the same descriptor again.
    const int wd = inotify_add_watch(fd_, folder.c_str(), kEvents);
    if (wd < 0) return false;
    // Two spellings of one file, such as "a" and "./a", share this key, so the later one is the
    // path reported.
    files_[{wd, name}] = path;
    return true;
}

bool FileWatcher::Wait(int timeoutMs) const {
    if (fd_ < 0) return false;
    pollfd entry{fd_, POLLIN, 0};
    int ready = 0;
    do {
        // A signal restarts the wait with the full timeout, so the total can exceed timeoutMs.
        ready = poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (entry.revents & POLLIN) != 0;
}

void FileWatcher::Add(std::vector<std::string>& changes, const std::string& path) const {
    if (std::find(changes.begin(), changes.end(), path) == changes.end()) changes.push_back(path);
}

std::vector<std::string> FileWatcher::TakeChanges() {
    std::vector<std::string> changes;
    if (fd_ < 0) return changes;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t bytes = read(fd_, buffer, sizeof(buffer));
        if (bytes < 0 && errno == EINTR) continue;
        // The descriptor is non-blocking, so an empty queue ends the loop here with an error
        // instead of waiting.
        if (bytes <= 0) break;
        for (ssize_t at = 0; at < bytes;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Advance before any continue below, or the loop would stay on the same event. Records
            // vary in length because the name follows the header.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                for (const auto& [key, path] : files_) Add(changes, path);
                continue;
            }
            // Events about the folder itself carry no name.
            if (event->len == 0) continue;
            // The name is padded with NULs; building the string from the pointer stops at the
            // first, so it matches the key.
            const auto it = files_.find({event->wd, std::string(event->name)});
            if (it != files_.end()) Add(changes, it->second);
        }
    }
    return changes;
}

}  // namespace vellmora::platform
