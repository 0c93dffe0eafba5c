// Every process-wide variable of the program, as bytes by name, so that a test can show that a
// call changed nothing but what it should: the scene, the camera, the window, the options, the
// device and the content objects. A new process-wide variable of the program belongs here too.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/app_window.h"
#include "app/command_line.h"
#include "camera/orbit_camera.h"
#include "device/device_globals.h"
#include "render/content_loading.h"
#include "render/content_objects.h"
#include "render/heads_up_text.h"
#include "render/live_content.h"
#include "render/screenshot.h"
#include "scene/frame_update.h"
#include "scene/scene_state.h"

namespace vellmora::test {

// Copies the program's globals into a list of name and bytes, so that two moments can be compared
// without knowing the types. Current() fills the list in a fixed order through Add, and that order
// matters: equality and Differences pair the entries of two snapshots by position. A snapshot is
// detached from the globals once taken, so a test takes one before a call and another after it.
// What lies behind a recorded pointer is not followed.
class ProgramValues {
public:
    // The values the globals hold now.
    static ProgramValues Current() {
        ProgramValues v;
        // The array is passed by reference, so T is the whole array type and sizeof covers every
        // light, not just the first.
        v.Add("g_lights", g_lights);
        v.Add("g_numLights", g_numLights);
        v.Add("g_globalAmbient", g_globalAmbient);
        v.Add("g_wallMaterial", g_wallMaterial);
        v.Add("g_floorCeilingMaterial", g_floorCeilingMaterial);
        v.Add("g_animateLights", g_animateLights);
        v.Add("g_renderLights", g_renderLights);
        v.Add("g_displayHelp", g_displayHelp);
        v.Add("g_enableMultiPassLighting", g_enableMultiPassLighting);
        v.Add("g_disableColorMapTextures", g_disableColorMapTextures);
        v.Add("g_enableVerticalSync", g_enableVerticalSync);
        v.Add("g_isFullScreen", g_isFullScreen);
        v.Add("g_hasFocus", g_hasFocus);
        v.Add("g_supportsShaderModel30", g_supportsShaderModel30);
        v.Add("g_framesPerSecond", g_framesPerSecond);

        v.Add("g_cameraTarget", g_cameraTarget);
        v.Add("g_cameraDistance", g_cameraDistance);
        v.Add("g_cameraOrientation", g_cameraOrientation);
        v.Add("g_cameraPitch", g_cameraPitch);
        v.Add("g_cameraXAxis", g_cameraXAxis);
        v.Add("g_cameraYAxis", g_cameraYAxis);
        v.Add("g_cameraZAxis", g_cameraZAxis);
        v.Add("g_cameraPos", g_cameraPos);
        v.Add("g_viewMatrix", g_viewMatrix);
        v.Add("g_projMatrix", g_projMatrix);
        v.Add("g_viewProjMatrix", g_viewProjMatrix);

        v.Add("g_hWnd", g_hWnd);
        v.Add("g_windowWidth", g_windowWidth);
        v.Add("g_windowHeight", g_windowHeight);
        // The options go in member by member, so a difference names the member. The test of the
        // list only asks for some entry that begins with "g_options.", so a new member has to be
        // added here by hand.
        v.Add("g_options.help", g_options.help);
        v.Add("g_options.version", g_options.version);
        v.Add("g_options.benchmark", g_options.benchmark);
        v.Add("g_options.benchmarkSeconds", g_options.benchmarkSeconds);
        v.Add("g_options.benchmarkWarmupSeconds", g_options.benchmarkWarmupSeconds);
        v.Add("g_options.benchmarkCsvPath", g_options.benchmarkCsvPath);
        v.Add("g_options.watch", g_options.watch);
        v.Add("g_options.fullScreen", g_options.fullScreen);
        v.Add("g_options.verticalSync", g_options.verticalSync);

        v.Add("g_pDirect3D", g_pDirect3D);
        v.Add("g_pDevice", g_pDevice);
        v.Add("g_params", g_params);
        v.Add("g_caps", g_caps);
        v.Add("g_msaaSamples", g_msaaSamples);
        v.Add("g_maxAnisotropy", g_maxAnisotropy);

        // A pointer is recorded as its address: pointing g_pBlinnPhongEffect at another effect
        // shows as a difference, a change inside the effect does not.
        v.Add("g_pAmbientEffect", g_pAmbientEffect);
        v.Add("g_pBlinnPhongEffectSM20", g_pBlinnPhongEffectSM20);
        v.Add("g_pBlinnPhongEffectSM30", g_pBlinnPhongEffectSM30);
        v.Add("g_pBlinnPhongEffect", g_pBlinnPhongEffect);
        v.Add("g_pNullTexture", g_pNullTexture);
        v.Add("g_pBrickTexture", g_pBrickTexture);
        v.Add("g_pWoodTexture", g_pWoodTexture);
        v.Add("g_pStoneTexture", g_pStoneTexture);
        v.Add("g_pRoomVertexDecl", g_pRoomVertexDecl);
        v.Add("g_pRoomVertexBuffer", g_pRoomVertexBuffer);
        v.Add("g_pLightMesh", g_pLightMesh);
        v.Add("g_pFont", g_pFont);
        v.Add("g_liveContentErrors", g_liveContentErrors);
        v.Add("g_contentPathTried", g_contentPathTried);
        v.Add("g_screenshotRequested", g_screenshotRequested);
        return v;
    }

    // Compares names and bytes in order. For floats this is stricter than ==, since 0.0f and -0.0f
    // have different bytes.
    bool operator==(const ProgramValues& other) const { return values_ == other.values_; }

    // The variables' names, a member of a structure as "g_options.watch".
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& value : values_) names.push_back(value.first);
        return names;
    }

    // The names of the variables whose values differ, one per line; empty when none does.
    std::string Differences(const ProgramValues& other) const {
        std::string names;
        // Stops at the end of the shorter list, so neither index can run past its vector.
        for (std::size_t i = 0; i < values_.size() && i < other.values_.size(); ++i) {
            if (values_[i] != other.values_[i]) names += values_[i].first + "\n";
        }
        return names;
    }

private:
    // Keeps the object representation, for example four bytes for a float. That suits types whose
    // whole value lies inside the object; one that owns memory would be recorded by its pointers,
    // and equal contents could then look different.
    template <class T>
    void Add(const char* name, const T& value) {
        std::string bytes(sizeof(T), '\0');
        std::memcpy(bytes.data(), &value, sizeof(T));
        values_.emplace_back(name, std::move(bytes));
    }
    // Overload resolution prefers this to the template for a std::string, so the text is kept and
    // not the string object's internal pointers.
    void Add(const char* name, const std::string& value) { values_.emplace_back(name, value); }

    std::vector<std::pair<std::string, std::string>> values_;
};

}  // namespace vellmora::test
