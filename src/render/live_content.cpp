/*
 * Replaces content objects with reloaded versions between frames and keeps the error text for
 * those that failed. StartLiveContent passes the loaded files to the loader thread, and
 * ApplyLiveContent later collects its results. PutInPlace turns each result into a device object,
 * swaps it into the global that owns the old one, or records an error in g_fileErrors.
 * ComposeErrors then builds the text that RenderLiveContentErrors draws. The loader thread touches
 * none of the variables here, so they need no lock.
 */
#include "render/live_content.h"

#include <cstddef>
#include <cstdio>
#include <exception>
#include <iterator>
#include <vector>

#include <d3dx9.h>
#include <d3dx9_deferred.h>
#include <windows.h>

#include "app/application.h"
#include "device/device_globals.h"
#include "render/content_objects.h"
#include "render/content_reloading.h"
#include "render/heads_up_text.h"

std::string g_liveContentErrors;

namespace {

// Orange-red: apart from the overlay's yellow and from every light's colour.
constexpr D3DCOLOR ERROR_TEXT_COLOR = 0xFFFF5A28;
// The compiler's first lines say what is wrong; the rest would cover the room.
constexpr std::size_t ERROR_LINES_PER_FILE = 6;

// A content file and the variable that owns what is made from it.
struct LiveFile {
    // The loader thread keeps this pointer rather than a copy, so it must stay valid while
    // watching; the table uses literals.
    const char* path;
    const char* name;  // as the start-up messages name it
    // One of effect and texture is set and the other null, and a non-null effect marks the file as
    // a shader. Both point at the global variable, not at the object, so a swap reaches everyone
    // who reads that global.
    ID3DXEffect** effect;
    IDirect3DTexture9** texture;
};

// The position in this table is the file's index throughout, in g_fileErrors as well as in
// g_watchedFiles.
const LiveFile LIVE_FILES[] = {
    {"Content/Shaders/ambient.fx", "ambient.fx", &g_pAmbientEffect, nullptr},
    {"Content/Shaders/blinn_phong_sm20.fx", "blinn_phong_sm20.fx", &g_pBlinnPhongEffectSM20, nullptr},
    {"Content/Shaders/blinn_phong_sm30.fx", "blinn_phong_sm30.fx", &g_pBlinnPhongEffectSM30, nullptr},
    {"Content/Textures/brick_color_map.jpg", "brick_color_map.jpg", nullptr, &g_pBrickTexture},
    {"Content/Textures/wood_color_map.jpg", "wood_color_map.jpg", nullptr, &g_pWoodTexture},
    {"Content/Textures/stone_color_map.jpg", "stone_color_map.jpg", nullptr, &g_pStoneTexture},
};

// Indices into LIVE_FILES of the files watched, in the order given to the loader thread.
std::vector<std::size_t> g_watchedFiles;
// The current error of each file; empty while its last version loaded.
std::string g_fileErrors[std::size(LIVE_FILES)];
bool g_liveContentStarted = false;

// Used for colour maps only, both for decoding on the loader thread and for creating the texture
// on the device.
const char* Reason(HRESULT hr) {
    switch (hr) {
        case D3DERR_NOTFOUND:
            return "the file cannot be read";
        case D3DXERR_INVALIDDATA:
            return "not an image the loader reads";
        case E_OUTOFMEMORY:
            return "out of memory";
        default:
            return "the device refused it";
    }
}

// Every parameter the new effect has under the same name, type and size takes the old
// effect's value, textures included; the technique too, by name.
void CopyEffectState(ID3DXEffect* from, ID3DXEffect* to) {
    // A new effect starts with the defaults from its source. Without this copy, a parameter that
    // is not set again every frame would fall back to them after a reload.
    D3DXEFFECT_DESC effect{};
    if (FAILED(from->GetDesc(&effect))) {
        return;
    }
    std::vector<unsigned char> value;
    for (UINT i = 0; i < effect.Parameters; ++i) {
        // Only top-level parameters are listed, so a struct is compared and copied as one block.
        // Adding a float to it raises Bytes by 4, the sizes differ, and the new effect keeps its
        // own defaults for the whole struct.
        const D3DXHANDLE source = from->GetParameter(nullptr, i);
        D3DXPARAMETER_DESC have{};
        if (FAILED(from->GetParameterDesc(source, &have))) {
            continue;
        }
        const D3DXHANDLE target = to->GetParameterByName(nullptr, have.Name);
        D3DXPARAMETER_DESC want{};
        if (target == nullptr || FAILED(to->GetParameterDesc(target, &want)) || want.Class != have.Class ||
            want.Type != have.Type || want.Bytes != have.Bytes || want.Elements != have.Elements) {
            continue;
        }
        // The texture types are consecutive in the enumeration, so a range test covers them all.
        // They need their own branch because they are objects; other objects, such as samplers and
        // shaders, are not copied.
        if (have.Type >= D3DXPT_TEXTURE && have.Type <= D3DXPT_TEXTURECUBE) {
            IDirect3DBaseTexture9* texture = nullptr;
            if (SUCCEEDED(from->GetTexture(source, &texture))) {
                to->SetTexture(target, texture);
                // GetTexture added a reference for this function, and the new effect holds its
                // own.
                if (texture != nullptr) {
                    texture->Release();
                }
            }
        } else if (have.Class != D3DXPC_OBJECT) {
            value.resize(have.Bytes);
            if (SUCCEEDED(from->GetValue(source, value.data(), have.Bytes))) {
                to->SetValue(target, value.data(), have.Bytes);
            }
        }
    }
    // A handle belongs to one effect, so the technique is carried over by name. If the name is
    // gone, the new effect keeps the technique it started with.
    D3DXTECHNIQUE_DESC technique{};
    if (SUCCEEDED(from->GetTechniqueDesc(from->GetCurrentTechnique(), &technique))) {
        const D3DXHANDLE same = to->GetTechniqueByName(technique.Name);
        if (same != nullptr) {
            to->SetTechnique(same);
        }
    }
}

// The old effect stays in use until the new one exists, so a failure only records an error. The
// compiled buffer remains the caller's to release.
void PutEffectInPlace(std::size_t file, ID3DXBuffer* compiled) {
    const LiveFile& live = LIVE_FILES[file];
    ID3DXEffect* created = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = vellmora::d3dx::CreateEffectFromCompiled(g_pDevice, compiled, &created, &errors);
    if (FAILED(hr)) {
        // The message is copied into the string here, before the buffer that holds it is released.
        g_fileErrors[file] = errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer())
                                               : std::string("Failed to load shader: ") + live.name + ".";
    }
    if (errors != nullptr) {
        errors->Release();
    }
    if (created == nullptr) {
        return;
    }
    ID3DXEffect*& owner = *live.effect;
    CopyEffectState(owner, created);
    // Must come before the Release and the assignment below: the comparison needs the old pointer,
    // and the selected effect would otherwise go on pointing at a released object. An effect that
    // is not selected leaves the selection alone.
    if (g_pBlinnPhongEffect == owner) {
        g_pBlinnPhongEffect = created;
    }
    owner->Release();
    owner = created;
    g_fileErrors[file].clear();
}

void PutColorMapInPlace(std::size_t file, ID3DXBuffer* decoded) {
    const LiveFile& live = LIVE_FILES[file];
    IDirect3DTexture9* created = nullptr;
    const HRESULT hr = vellmora::d3dx::CreateTextureFromDecoded(g_pDevice, decoded, &created);
    if (FAILED(hr)) {
        g_fileErrors[file] = std::string("Failed to load texture: ") + live.name + " (" + Reason(hr) + ").";
        return;
    }
    IDirect3DTexture9*& owner = *live.texture;
    // Gives up only this variable's reference; an effect that still has the old texture set holds
    // its own. RenderRoom sets the textures from these variables every frame, so the new map shows
    // as soon as colour maps are drawn.
    owner->Release();
    owner = created;
    g_fileErrors[file].clear();
}

void PutInPlace(const ReloadedFile& reloaded) {
    // The loader counts positions in the list it was given, not in LIVE_FILES. If the 3.0 effect
    // was not loaded, g_watchedFiles is 0, 1, 3, 4, 5, and the loader's file 2 is entry 3, the
    // brick map.
    const std::size_t file = g_watchedFiles[reloaded.file];
    const LiveFile& live = LIVE_FILES[file];
    // A product wins, then the compiler's own text, then a fixed message for a failure that
    // brought neither.
    if (reloaded.product != nullptr) {
        if (live.effect != nullptr) {
            PutEffectInPlace(file, reloaded.product);
        } else {
            PutColorMapInPlace(file, reloaded.product);
        }
    } else if (!reloaded.errors.empty()) {
        g_fileErrors[file] = reloaded.errors;
    } else if (live.effect != nullptr) {
        g_fileErrors[file] = std::string("Failed to load shader: ") + live.name + ".";
    } else {
        g_fileErrors[file] = std::string("Failed to load texture: ") + live.name + " (" + Reason(reloaded.result) + ").";
    }
}

// On stderr too, where a terminal or a script looks: each new error of a file once, and its
// going away.
void ReportErrorChange(std::size_t file, const std::string& before) {
    const std::string& now = g_fileErrors[file];
    if (now == before) {
        return;
    }
    const char* path = LIVE_FILES[file].path;
    if (now.empty()) {
        std::fprintf(stderr, "vellmora-demo: %s loads again\n", path);
    } else {
        // The newline is added only when the error does not end in one. The text is not empty
        // here, so back() is valid.
        std::fprintf(stderr, "vellmora-demo: %s did not load; the last good version stays in use:\n%s%s", path,
                     now.c_str(), now.back() == '\n' ? "" : "\n");
    }
    std::fflush(stderr);
}

// The first lines of every file's error, one file after the other.
void ComposeErrors() {
    g_liveContentErrors.clear();
    for (const std::string& errors : g_fileErrors) {
        std::size_t lines = 0;
        for (std::size_t at = 0; at < errors.size() && lines < ERROR_LINES_PER_FILE; ++lines) {
            // Without a further newline find returns npos, which min cuts to the string's length.
            // For "a\nb" the lines end at 1 and 3, and at moves from 0 to 2 to 4, which ends the
            // loop. A trailing newline adds no empty line.
            const std::size_t end = std::min(errors.find('\n', at), errors.size());
            if (!g_liveContentErrors.empty()) {
                g_liveContentErrors += '\n';
            }
            g_liveContentErrors.append(errors, at, end - at);
            at = end + 1;
        }
    }
}

}  // namespace

bool StartLiveContent() {
    std::vector<ReloadableFile> files;
    for (std::size_t file = 0; file < std::size(LIVE_FILES); ++file) {
        const LiveFile& live = LIVE_FILES[file];
        // What start-up did not load (the 3.0 effect on a 2.0 device) is not watched either.
        const bool loaded = live.effect != nullptr ? *live.effect != nullptr : *live.texture != nullptr;
        if (loaded) {
            // Both lists grow together, so a position in files is the same position in
            // g_watchedFiles.
            g_watchedFiles.push_back(file);
            files.push_back({live.path, live.effect != nullptr});
        }
    }
    g_liveContentStarted = StartContentReloading(files, g_caps);
    if (!g_liveContentStarted) {
        g_watchedFiles.clear();
    }
    return g_liveContentStarted;
}

void ApplyLiveContent() {
    if (!g_liveContentStarted) {
        return;
    }
    std::vector<ReloadedFile> reloaded;
    TakeReloadedFiles(reloaded);
    if (reloaded.empty()) {
        return;
    }
    try {
        for (const ReloadedFile& file : reloaded) {
            const std::size_t index = g_watchedFiles[file.file];
            // A copy, because PutInPlace overwrites the entry and ReportErrorChange needs the old
            // text to tell whether anything changed.
            const std::string before = g_fileErrors[index];
            PutInPlace(file);
            ReportErrorChange(index, before);
        }
        ComposeErrors();
    } catch (const std::exception&) {
        // Out of memory for a message: the frame goes on, the next reload tries again.
    }
    // Outside the try block, so the buffers taken from the loader are released even when placing
    // one of them threw.
    for (const ReloadedFile& file : reloaded) {
        if (file.product != nullptr) {
            file.product->Release();
        }
    }
}

void RenderLiveContentErrors() {
    if (g_liveContentErrors.empty()) {
        return;
    }
    RECT rect{};
    // Read every frame, so the text follows a resized window. A client area 600 pixels high gives
    // a bottom edge of 598.
    GetClientRect(g_hWnd, &rect);
    rect.left += 4;
    rect.bottom -= 2;
    g_pFont->DrawTextA(nullptr, g_liveContentErrors.c_str(), -1, &rect, DT_EXPANDTABS | DT_BOTTOM, ERROR_TEXT_COLOR);
}

void StopLiveContent() {
    // Joins the thread and releases results not yet collected. Clearing g_watchedFiles afterwards
    // matters for another start: StartLiveContent appends, and leftover entries would shift every
    // index.
    StopContentReloading();
    g_liveContentStarted = false;
    g_watchedFiles.clear();
    for (std::string& errors : g_fileErrors) {
        errors.clear();
    }
    g_liveContentErrors.clear();
}
