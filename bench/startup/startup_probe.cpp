// Preloaded into the demo by the start-up benchmark: notes when start-up reaches its phases,
// as seen at the shared libraries the demo calls, and ends the process at the first presented
// frame. Each event is one line "name milliseconds" (CLOCK_MONOTONIC) on the descriptor named
// by VELLMORA_STARTUP_FD.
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

int FT_New_Face(void* library, const char* path, long index, void** face) {
    static const auto next = Next<int (*)(void*, const char*, long, void**)>("FT_New_Face");
    Note("font");
    return next(library, path, index, face);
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

void SDL_GL_SwapWindow(SDL_Window* window) {
    static const auto next = Next<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
    next(window);
    Note("first-frame");
    _exit(0);
}

}
