#include "driver_shader_cache.h"

#include "process_environment.h"

#include <sys/statvfs.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

namespace vellmora {
namespace {

// Where Mesa puts its cache, by the same rules as Mesa.
std::filesystem::path MesaCacheFolder() {
    for (const char* variable : {"MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR"}) {
        if (const char* folder = std::getenv(variable); folder != nullptr && *folder != '\0') return folder;
    }
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/') {
        return std::filesystem::path(cache) / "mesa_shader_cache";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        return std::filesystem::path(home) / ".cache" / "mesa_shader_cache";
    }
    return {};
}

// Free bytes on the file system that holds folder, or would once it is made.
bool FreeBytes(std::filesystem::path folder, unsigned long long& bytes) {
    for (; !folder.empty(); folder = folder.parent_path()) {
        struct statvfs info {};
        if (statvfs(folder.c_str(), &info) == 0) {
            bytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
            return true;
        }
        if (folder == folder.root_path()) break;
    }
    return false;
}

}  // namespace

void KeepDriverShaderCacheSafe() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (std::getenv("MESA_SHADER_CACHE_DISABLE") != nullptr || std::getenv("MESA_GLSL_CACHE_DISABLE") != nullptr) {
            return;
        }
        const std::filesystem::path folder = MesaCacheFolder();
        unsigned long long free = 0;
        if (folder.empty() || !FreeBytes(folder, free) || free >= kDriverShaderCacheMinFreeBytes) return;
        // Before any GL context exists, so before Mesa reads them.
        SetEnvironmentDefault("MESA_SHADER_CACHE_DISABLE", "true");
        SetEnvironmentDefault("MESA_GLSL_CACHE_DISABLE", "true");
    });
}

}  // namespace vellmora
