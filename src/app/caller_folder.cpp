/*
 * Places relative paths under the folder an environment variable names; without that variable they
 * stay as given.
 */
#include "app/caller_folder.h"

#include <cstdlib>

std::string InCallerFolder(const std::string& path) {
    const char* callerDir = std::getenv("VELLMORA_DEMO_CALLER_DIR");
    if ((!path.empty() && path.front() == '/') || callerDir == nullptr || *callerDir == '\0') {
        return path;
    }
    return std::string(callerDir) + "/" + path;
}
