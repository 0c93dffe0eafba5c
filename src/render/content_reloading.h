// The loader thread behind live content: it waits for the kernel's notifications on the
// content files and the files the effects include, and loads each changed file again as far as
// that goes without the device (effects compiled, images decoded), for the frame loop to pick up.
#pragma once

#include <d3dx9.h>

#include <cstddef>
#include <string>
#include <vector>

// One content file the loader thread watches.
struct ReloadableFile {
    const char* path;
    bool isEffect;  // otherwise a colour map
};

// A new version of one file, loaded as far as the device is not needed.
struct ReloadedFile {
    std::size_t file;      // index into the list given to StartContentReloading
    HRESULT result;
    ID3DXBuffer* product;  // owned: the compiled effect or the decoded image; null when loading failed
    std::string errors;    // the compiler's text, in the file's own line numbers, when it gave one
};

// Watches the files (and what the effects include) and starts the loader thread, which decodes
// images within the limits of the device with these capabilities; false when the kernel gives
// no notifications, and then nothing is watched.
bool StartContentReloading(const std::vector<ReloadableFile>& files, const D3DCAPS9& caps);
// Moves what the loader thread has finished into reloaded (empty before), oldest first, never
// waiting for the thread: when it is handing something over just now, that comes with the next
// call. Allocates nothing.
void TakeReloadedFiles(std::vector<ReloadedFile>& reloaded);
// Stops and joins the loader thread, releases what it had not handed over, closes the watcher.
void StopContentReloading();
