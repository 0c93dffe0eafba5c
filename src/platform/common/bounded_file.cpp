#include "bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vellmora {
namespace {

class OpenFile {
public:
    explicit OpenFile(const char* path) : fd_(open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd_ >= 0) close(fd_);
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

// Up to maxBytes; with whole, a file with more is TooLarge, else its start is read.
FileRead Read(const char* path, std::size_t maxBytes, bool whole, std::string& bytes) {
    bytes.clear();
    // O_NONBLOCK: opening a pipe put in the file's place must not wait for a writer.
    const OpenFile file(path);
    struct stat info {};
    if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return FileRead::Missing;
    const auto size = static_cast<unsigned long long>(info.st_size);
    if (whole && size > maxBytes) return FileRead::TooLarge;
    // One byte more than the size seen: a file growing past the limit while read is noticed.
    bytes.resize(static_cast<std::size_t>(std::min<unsigned long long>(size, maxBytes)) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > maxBytes) {
                if (!whole) break;
                bytes.clear();
                return FileRead::TooLarge;
            }
            bytes.resize(std::min(maxBytes + 1, bytes.size() * 2));
        }
        const ssize_t n = read(file.Get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            bytes.clear();
            return FileRead::Missing;
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(std::min(filled, maxBytes));
    return FileRead::Ok;
}

}  // namespace

FileRead ReadBoundedFile(const char* path, std::size_t maxBytes, std::string& bytes) {
    return Read(path, maxBytes, true, bytes);
}

FileRead ReadFileStart(const char* path, std::size_t count, std::string& bytes) {
    return Read(path, count, false, bytes);
}

}  // namespace vellmora
