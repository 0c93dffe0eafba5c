// The floor of the start-up benchmark: the least a program can do to present a first frame in
// the demo's window. It initialises SDL's video, opens a window of half the screen, centred,
// with a GL context, shows it, waits for the focus as the demo's ShowWindow does, clears and
// presents. The probe the benchmark preloads ends it at that present.
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Rect screen{};
    SDL_GetDisplayBounds(0, &screen);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* window = SDL_CreateWindow("Vellmora Demo", screen.w / 4, screen.h / 4, screen.w / 2, screen.h / 2,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_ShowWindow(window);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while ((SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        SDL_PumpEvents();
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
