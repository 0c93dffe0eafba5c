// Preloaded into the demo by the start-up benchmark: notes when start-up reaches its phases,
// as seen at the shared libraries the demo calls, and ends the process at the first presented
// frame. Each event is one line "name milliseconds" (CLOCK_MONOTONIC) on the descriptor named
// by VELLMORA_STARTUP_FD.
// A swap made inside an SDL event watch is the window painted at an exposure (black before the
// program's first Present); the first swap made outside one is the program's first frame.
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <jpeglib.h>

namespace {

int output = -1;
int insideWatch = 0;
bool painted = false;

// The event watches the demo adds, each run through Watch so that its swaps are known.
struct AddedWatch {
    SDL_EventFilter filter;
    void* userdata;
};
AddedWatch watches[16];

int SDLCALL Watch(void* added, SDL_Event* event) {
    const AddedWatch* watch = static_cast<AddedWatch*>(added);
    ++insideWatch;
    const int result = watch->filter(watch->userdata, event);
    --insideWatch;
    return result;
}

AddedWatch* Find(SDL_EventFilter filter, void* userdata) {
    for (AddedWatch& watch : watches) {
        if (watch.filter == filter && watch.userdata == userdata) return &watch;
    }
    return nullptr;
}

int Output() { return output; }

void Note(const char* event) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%s %.3f\n", event, double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6);
    if (Output() >= 0 && n > 0) {
        const ssize_t written = write(Output(), line, size_t(n));
        (void)written;
    }
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Only the demo itself reports: the processes it starts (the effect compiler) inherit neither
// the probe nor the descriptor.
[[gnu::constructor]] void Loaded() {
    if (const char* text = std::getenv("VELLMORA_STARTUP_FD")) {
        output = std::atoi(text);
        fcntl(output, F_SETFD, FD_CLOEXEC);
    }
    unsetenv("VELLMORA_STARTUP_FD");
    unsetenv("LD_PRELOAD");
    Note("loaded");
}

}  // namespace

extern "C" {

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    static const auto next = Next<SDL_Window* (*)(const char*, int, int, int, int, Uint32)>("SDL_CreateWindow");
    Note((flags & SDL_WINDOW_HIDDEN) != 0 ? "hidden-window" : "window");
    SDL_Window* window = next(title, x, y, w, h, flags);
    Note("window-made");
    return window;
}

SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
    static const auto next = Next<SDL_GLContext (*)(SDL_Window*)>("SDL_GL_CreateContext");
    Note("gl-context");
    SDL_GLContext context = next(window);
    Note("gl-context-made");
    return context;
}

int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions, const posix_spawnattr_t* attr,
                char* const argv[], char* const envp[]) {
    static const auto next = Next<int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*,
                                          const posix_spawnattr_t*, char* const[], char* const[])>("posix_spawn");
    Note("compiler-start");
    return next(pid, path, actions, attr, argv, envp);
}

pid_t waitpid(pid_t pid, int* status, int options) {
    static const auto next = Next<pid_t (*)(pid_t, int*, int)>("waitpid");
    const pid_t result = next(pid, status, options);
    if (result > 0) Note("compiler-end");
    return result;
}

int FT_New_Memory_Face(void* library, const unsigned char* bytes, long size, long index, void** face) {
    static const auto next = Next<int (*)(void*, const unsigned char*, long, long, void**)>("FT_New_Memory_Face");
    Note("font");
    return next(library, bytes, size, index, face);
}

int jpeg_read_header(j_decompress_ptr info, boolean image) {
    static const auto next = Next<int (*)(j_decompress_ptr, boolean)>("jpeg_read_header");
    Note("texture");
    return next(info, image);
}

void SDL_ShowWindow(SDL_Window* window) {
    static const auto next = Next<void (*)(SDL_Window*)>("SDL_ShowWindow");
    Note("show");
    next(window);
    Note("shown");
}

// The demo waits for the window manager's focus by asking for the window's flags.
Uint32 SDL_GetWindowFlags(SDL_Window* window) {
    static const auto next = Next<Uint32 (*)(SDL_Window*)>("SDL_GetWindowFlags");
    static bool focused = false;
    const Uint32 flags = next(window);
    if (!focused && (flags & SDL_WINDOW_INPUT_FOCUS) != 0) {
        focused = true;
        Note("focused");
    }
    return flags;
}

void SDL_AddEventWatch(SDL_EventFilter filter, void* userdata) {
    static const auto next = Next<void (*)(SDL_EventFilter, void*)>("SDL_AddEventWatch");
    AddedWatch* free = Find(nullptr, nullptr);
    if (free == nullptr) {
        next(filter, userdata);
        return;
    }
    *free = AddedWatch{filter, userdata};
    next(Watch, free);
}

void SDL_DelEventWatch(SDL_EventFilter filter, void* userdata) {
    static const auto next = Next<void (*)(SDL_EventFilter, void*)>("SDL_DelEventWatch");
    AddedWatch* watch = Find(filter, userdata);
    if (watch == nullptr) {
        next(filter, userdata);
        return;
    }
    next(Watch, watch);
    *watch = AddedWatch{nullptr, nullptr};
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    static const auto next = Next<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
    next(window);
    if (insideWatch > 0) {
        if (!painted) Note("first-paint");
        painted = true;
        return;
    }
    Note("first-frame");
    _exit(0);
}

}
