#include "render/content_reloading.h"

#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <d3dx9_deferred.h>
#include <file_watcher.h>

namespace {

// How often the loader thread looks at the stop flag while no file changes.
constexpr int STOP_CHECK_MS = 100;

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

// Watches what the effect includes now; what it no longer includes stays watched, harmlessly.
void WatchIncludes(std::size_t file) {
    std::vector<std::string> included;
    if (FAILED(vellmora::d3dx::ListEffectIncludesA(g_reloadableFiles[file].path, &included))) {
        return;
    }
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
