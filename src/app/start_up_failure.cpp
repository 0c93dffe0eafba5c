/*
 * Reports start-up failures without ending the program: ShowError picks stderr or a message box
 * from g_options, which must be filled in first, and DescribeContentFailure checks
 * g_contentPathTried against the disk.
 */
#include "app/start_up_failure.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <windows.h>

#include "app/command_line.h"
#include "render/content_loading.h"

void ShowError(const char* text) {
    if (g_options.benchmark) {
        std::fprintf(stderr, "Error: %s\n", text);
        return;
    }
    MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONERROR);
}

void DescribeContentFailure() {
    if (g_contentPathTried == nullptr) {
        return;
    }
    // With an error_code nothing throws here: if the working directory cannot be read, folder is
    // empty and tried stays as given.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    const std::filesystem::path tried = folder / g_contentPathTried;
    // Also false when the lookup itself fails, such as under a folder without search permission.
    const bool there = std::filesystem::exists(tried, error);
    std::fprintf(stderr, "vellmora-demo: %s %s (working directory %s)\n", tried.c_str(),
                 there ? "is there but did not load" : "was not found", folder.c_str());
    if (!there) {
        std::fputs("vellmora-demo: the demo reads Content/ from its working directory: start it from the folder\n"
                   "that holds Content/ (./run does; the installed vellmora-demo does it itself)\n",
                   stderr);
    }
}
