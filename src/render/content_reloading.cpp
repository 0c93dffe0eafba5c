#include "render/content_reloading.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include <d3dx9_deferred.h>
#include <file_watcher.h>

namespace {

namespace fs = std::filesystem;

// How often the loader thread looks at the stop flag while no file changes.
constexpr int STOP_CHECK_MS = 100;
// Bounds on the include scan, for files that include themselves or each other.
constexpr int MAX_INCLUDE_DEPTH = 16;
constexpr std::size_t MAX_INCLUDED_FILES = 64;
// No effect source the compiler takes is larger.
constexpr std::uintmax_t MAX_SCANNED_BYTES = 16u << 20;

std::vector<ReloadableFile> g_reloadableFiles;
// The device's capabilities, which bound the size of a decoded image.
D3DCAPS9 g_reloadCaps{};
std::unique_ptr<vellmora::platform::FileWatcher> g_pContentWatcher;
// Included file -> the effect files that include it; the loader thread's alone.
std::map<std::string, std::set<std::size_t>> g_includers;
std::thread g_loaderThread;
std::atomic<bool> g_stopLoader{false};
std::mutex g_reloadedFilesLock;
std::vector<ReloadedFile> g_reloadedFiles;

// The quoted or bracketed name of an #include line; empty for any other line.
std::string IncludedName(const std::string& line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') {
        return {};
    }
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) {
        return {};
    }
    at = line.find_first_of("\"<", at + 7);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t end = line.find(line[at] == '"' ? '"' : '>', at + 1);
    return end == std::string::npos ? std::string() : line.substr(at + 1, end - at - 1);
}

// Every file reached through #include from file, resolved as the effect compiler resolves
// them: relative to the including file's folder.
void CollectIncludes(const fs::path& file, int depth, std::set<std::string>& found) {
    std::error_code error;
    if (depth > MAX_INCLUDE_DEPTH || fs::file_size(file, error) > MAX_SCANNED_BYTES || error) {
        return;
    }
    std::ifstream in(file);
    for (std::string line; std::getline(in, line) && found.size() < MAX_INCLUDED_FILES;) {
        const std::string name = IncludedName(line);
        if (name.empty()) {
            continue;
        }
        const fs::path included = (file.parent_path() / name).lexically_normal();
        if (found.insert(included.generic_string()).second) {
            CollectIncludes(included, depth + 1, found);
        }
    }
}

// Watches what the effect includes now; what it no longer includes stays watched, harmlessly.
void WatchIncludes(std::size_t file) {
    std::set<std::string> included;
    CollectIncludes(g_reloadableFiles[file].path, 0, included);
    for (const std::string& path : included) {
        if (g_includers[path].insert(file).second) {
            g_pContentWatcher->Watch(path);
        }
    }
}

ReloadedFile Load(std::size_t file) {
    ReloadedFile loaded{file, S_OK, nullptr, {}};
    const ReloadableFile& source = g_reloadableFiles[file];
    if (source.isEffect) {
        ID3DXBuffer* errors = nullptr;
        loaded.result = vellmora::d3dx::CompileEffectFromFileA(source.path, nullptr, nullptr, 0, &loaded.product, &errors);
        if (FAILED(loaded.result) && errors != nullptr) {
            loaded.errors = static_cast<const char*>(errors->GetBufferPointer());
        }
        if (errors != nullptr) {
            errors->Release();
        }
        WatchIncludes(file);
    } else {
        loaded.result = vellmora::d3dx::DecodeTextureFromFileA(source.path, &g_reloadCaps, &loaded.product);
    }
    return loaded;
}

// A newer version replaces one not yet picked up.
void HandOver(ReloadedFile loaded) {
    const std::lock_guard<std::mutex> lock(g_reloadedFilesLock);
    for (ReloadedFile& waiting : g_reloadedFiles) {
        if (waiting.file == loaded.file) {
            if (waiting.product != nullptr) {
                waiting.product->Release();
            }
            waiting = std::move(loaded);
            return;
        }
    }
    g_reloadedFiles.push_back(std::move(loaded));
}

// Loads every file that changed, and every effect that includes one that did.
void ReloadChangedFiles() {
    std::set<std::size_t> changed;
    for (const std::string& path : g_pContentWatcher->TakeChanges()) {
        for (std::size_t file = 0; file < g_reloadableFiles.size(); ++file) {
            if (path == g_reloadableFiles[file].path) {
                changed.insert(file);
            }
        }
        const auto includers = g_includers.find(path);
        if (includers != g_includers.end()) {
            changed.insert(includers->second.begin(), includers->second.end());
        }
    }
    for (const std::size_t file : changed) {
        HandOver(Load(file));
    }
}

void RunLoader() {
    try {
        for (std::size_t file = 0; file < g_reloadableFiles.size(); ++file) {
            if (g_reloadableFiles[file].isEffect) {
                WatchIncludes(file);
            }
        }
    } catch (const std::exception&) {
        // Out of memory for the include scan: the effect files themselves are still watched.
    }
    while (!g_stopLoader.load()) {
        if (!g_pContentWatcher->Wait(STOP_CHECK_MS)) {
            continue;
        }
        try {
            ReloadChangedFiles();
        } catch (const std::exception&) {
            // Out of memory: this change is lost, the next save of the file is loaded again.
        }
    }
}

}  // namespace

bool StartContentReloading(const std::vector<ReloadableFile>& files, const D3DCAPS9& caps) {
    g_pContentWatcher = std::make_unique<vellmora::platform::FileWatcher>();
    bool watching = g_pContentWatcher->Valid();
    for (const ReloadableFile& file : files) {
        watching = watching && g_pContentWatcher->Watch(file.path);
    }
    if (!watching) {
        g_pContentWatcher.reset();
        return false;
    }
    g_reloadableFiles = files;
    g_reloadCaps = caps;
    g_stopLoader = false;
    g_loaderThread = std::thread(RunLoader);
    return true;
}

void TakeReloadedFiles(std::vector<ReloadedFile>& reloaded) {
    const std::unique_lock<std::mutex> lock(g_reloadedFilesLock, std::try_to_lock);
    if (lock.owns_lock()) {
        reloaded.swap(g_reloadedFiles);
    }
}

void StopContentReloading() {
    if (g_loaderThread.joinable()) {
        g_stopLoader = true;
        g_loaderThread.join();
    }
    for (ReloadedFile& loaded : g_reloadedFiles) {
        if (loaded.product != nullptr) {
            loaded.product->Release();
        }
    }
    g_reloadedFiles.clear();
    g_includers.clear();
    g_reloadableFiles.clear();
    g_pContentWatcher.reset();
}
