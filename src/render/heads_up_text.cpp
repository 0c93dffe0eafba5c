/*
 * Creates the overlay font once and draws one block of text with it in each frame that calls for
 * it. The block is either the constant help text or a status text formatted afresh from the scene
 * and device globals, so a changed switch shows up in the next frame drawn. RenderText uses
 * g_pFont without checking it, so InitFont must have succeeded first.
 */
#include "render/heads_up_text.h"

#include <cstdio>

#include <windows.h>

#include "app/app_window.h"
#include "device/device_globals.h"
#include "render/content_objects.h"
#include "scene/frame_update.h"
#include "scene/scene_state.h"

ID3DXFont* g_pFont = nullptr;

namespace {

constexpr D3DCOLOR TEXT_COLOR = 0xFFFFFF00;

constexpr char HELP_TEXT[] =
    "Left mouse click and drag to track camera\n"
    "Middle mouse click and drag to dolly camera\n"
    "Right mouse click and drag to orbit camera\n"
    "Mouse wheel to dolly camera\n"
    "\n"
    "Press +/- to increase/decrease light radius\n"
    "Press SPACE to start/stop light animation\n"
    "Press L to enable/disable rendering of lights\n"
    "Press M to enable/disable multi pass lighting [Shader Model 2.0]\n"
    "Press S to toggle between Shader Model 2.0 and 3.0\n"
    "Press T to enable/disable textures\n"
    "Press ALT + ENTER to toggle full screen\n"
    "Press ESC to exit\n"
    "\n"
    "Press H to hide help";

// Formatted into a fixed buffer so that the per-frame path allocates nothing and cannot throw.
void ComposeStatusText(char* text, std::size_t size) {
    // The active effect is recognised by comparing pointers, so g_pBlinnPhongEffect must stay
    // equal to one of the per-model variables; PutEffectInPlace keeps that true when it swaps an
    // effect.
    const bool shaderModel30 = g_pBlinnPhongEffect == g_pBlinnPhongEffectSM30;
    const bool multiPass = !shaderModel30 && g_enableMultiPassLighting;
    char multisampleLine[64] = "";
    // With one sample or none the line stays an empty string and leaves no blank line in the
    // block.
    if (g_msaaSamples > 1) {
        std::snprintf(multisampleLine, sizeof(multisampleLine), "Multisample anti-aliasing: %ux\n",
                      static_cast<unsigned>(g_msaaSamples));
    }
    // snprintf cuts off what does not fit and still terminates the text. The radius shown is that
    // of light 0 alone.
    std::snprintf(text, size,
                  "FPS: %d\n"
                  "%s"
                  "Anisotropic filtering: %ux\n"
                  "%s\n"
                  "Technique: %s\n"
                  "Light radius: %g\n"
                  "\n"
                  "Press H to display help",
                  g_framesPerSecond, multisampleLine, static_cast<unsigned>(g_maxAnisotropy),
                  shaderModel30 ? "Shader Model 3.0" : "Shader Model 2.0",
                  multiPass ? "Multi pass lighting" : "Single pass lighting", static_cast<double>(g_lights[0].radius));
}

}  // namespace

bool InitFont() {
    static DWORD fontQuality = 0;
    // Zero is DEFAULT_QUALITY, which is neither of the two results, so it can mark the quality as
    // not chosen yet.
    if (fontQuality == 0) {
        const DWORD version = GetVersion();
        const DWORD major = LOBYTE(version);
        const DWORD minor = HIBYTE(version);
        // ClearType from Windows XP (5.1) on, but not on Server 2003 (5.2).
        fontQuality = major >= 6 || (major == 5 && minor == 1) ? CLEARTYPE_QUALITY : ANTIALIASED_QUALITY;
    }

    // At 96 pixels per inch the height below becomes 960 / -72 = -13, as integer division drops
    // the fraction.
    int logPixelsY = 0;
    if (HDC dc = GetDC(nullptr); dc != nullptr) {
        logPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
    }
    // Negative: select by character height, 10 points.
    const int height = (logPixelsY * 10) / -72;

    return SUCCEEDED(D3DXCreateFontA(g_pDevice, height, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                     fontQuality, DEFAULT_PITCH | FF_DONTCARE, "Arial", &g_pFont));
}

void RenderText() {
    char statusText[512];
    const char* text = HELP_TEXT;
    if (!g_displayHelp) {
        ComposeStatusText(statusText, sizeof(statusText));
        text = statusText;
    }

    RECT rect{};
    GetClientRect(g_hWnd, &rect);
    rect.left += 4;
    rect.top += 2;

    g_pFont->DrawTextA(nullptr, text, -1, &rect, DT_EXPANDTABS, TEXT_COLOR);
}
