// Reading a whole file that someone may change while it is read (an editor saving in place, a
// second process, a damaged disk): one descriptor, plain reads into memory, never a mapping,
// so a file that shrinks, grows or vanishes meanwhile gives other bytes, never a signal.
#pragma once

#include <cstddef>
#include <string>

namespace vellmora {

enum class FileRead {
    Ok,
    Missing,     // absent, unreadable, or not a regular file (a folder, a pipe, a device)
    TooLarge,    // more than the limit, when opened or while read
};

// The file's bytes as they are while read, at most maxBytes of them.
FileRead ReadBoundedFile(const char* path, std::size_t maxBytes, std::string& bytes);
// Its first count bytes (fewer if it is shorter): to tell what a file is before reading it all.
FileRead ReadFileStart(const char* path, std::size_t count, std::string& bytes);

}  // namespace vellmora
