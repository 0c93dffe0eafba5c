/*
 * Draws one wall view or floor view of the room off screen with a given effect and hands the
 * pixels back for checking. Create has to succeed first, since it makes the device, the room's
 * vertex buffer and the white texture that the rest uses. Render and RenderAmbient fill in an
 * effect's parameters and both end in Draw, which runs the technique's passes and reads the back
 * buffer. SurfacePoint and PixelOf convert between pixels and room positions under the same
 * one-unit-per-pixel projection. Failures come back as false, or a null effect, with a text for
 * the test to print.
 */
#include "room_renderer.h"

#include <d3d9_headless.h>

#include "gl_error_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "scene/room_geometry.h"

namespace vellmora::content_tests {
namespace {

constexpr float HALF = RoomRenderer::SIZE / 2.0f;

// Orthographic, left-handed, depth 1 .. 300 mapped to 0 .. 1, one unit per pixel.
D3DXMATRIX Projection() {
    D3DXMATRIX m;
    const float nearZ = 1.0f;
    const float farZ = 300.0f;
    // With SIZE at 256 this is 1/128, so x = -128 maps to -1 and x = 128 to 1, which makes one
    // unit one pixel.
    m.m[0][0] = 1.0f / HALF;
    m.m[1][1] = 1.0f / HALF;
    // Depth becomes (z - 1) / 299: z = 1 gives 0, z = 300 gives 1, and the wall at z = 128 gives
    // about 0.42. Geometry outside 1 to 300 is clipped.
    m.m[2][2] = 1.0f / (farZ - nearZ);
    // Vectors are rows here, so the offset belongs in the fourth row. Moved to the fourth column
    // it would change w instead.
    m.m[3][2] = -nearZ / (farZ - nearZ);
    m.m[3][3] = 1.0f;
    return m;
}

// Row-vector view matrices from the room's centre: the wall view is the identity (looking
// along +z); the floor view looks along -y with +z up on screen.
D3DXMATRIX ViewMatrix(View view) {
    D3DXMATRIX m;
    m.m[3][3] = 1.0f;
    if (view == View::Wall) {
        m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
    } else {
        // The first index is the input axis and the second the output axis. Since z' = -y, the
        // floor below the centre gets a positive depth and lies in front of the camera.
        m.m[0][0] = 1.0f;  // x' = x
        m.m[2][1] = 1.0f;  // y' = z
        m.m[1][2] = -1.0f; // z' = -y
    }
    return m;
}

// With row vectors the left matrix is applied first, so callers pass the view matrix as a and the
// projection as b.
D3DXMATRIX Multiply(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

D3DXMATRIX Identity() {
    D3DXMATRIX m;
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

}  // namespace

std::string ContentPath(const std::string& relative) { return std::string(VELLMORA_CONTENT_DIR) + "/" + relative; }

int Image::At(int x, int y, int channel) const {
    // The row offset is computed as size_t. x and y are not range-checked, so callers must stay
    // inside the picture.
    const DWORD pixel = argb[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
    // Channel 0 is red (shift 16), 1 is green (shift 8) and 2 is blue (shift 0). For 0x00FF8040,
    // channel 1 gives 0x80, or 128.
    return static_cast<int>((pixel >> (16 - 8 * channel)) & 0xFF);
}

ImageDifference Compare(const Image& a, const Image& b) {
    ImageDifference result;
    if (a.width != b.width || a.height != b.height) {
        // Two channels can differ by 255 at most, so 256 marks a size mismatch and exceeds any
        // tolerance a test can sensibly allow.
        result.maximum = 256;
        return result;
    }
    for (UINT y = 0; y < a.height; ++y) {
        for (UINT x = 0; x < a.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(a.At(static_cast<int>(x), static_cast<int>(y), c) -
                                       b.At(static_cast<int>(x), static_cast<int>(y), c));
                // The strict comparison keeps the first pixel, in row order, that shows the
                // largest difference. Alpha is not compared.
                if (d > result.maximum) result = {d, static_cast<int>(x), static_cast<int>(y)};
            }
        }
    }
    return result;
}

// Direct3D 9 puts pixel centres at integer screen coordinates, so pixel x sees x - 128.
D3DXVECTOR3 SurfacePoint(View view, int x, int y) {
    const float sx = static_cast<float>(x) - HALF;
    // Screen rows run downwards while room coordinates run upwards, hence the subtraction. On the
    // wall, pixel (148, 128) gives (20, 0); on the floor the same value becomes z.
    const float sy = HALF - static_cast<float>(y);
    if (view == View::Wall) return {sx, sy, ROOM_HALF_DEPTH};
    return {sx, -ROOM_HALF_HEIGHT, sy};
}

// The inverse of SurfacePoint, rounding to the nearest pixel. The coordinate along the view
// direction is ignored and nothing is clamped, so a point outside the view gives a pixel outside
// the picture.
void PixelOf(View view, const D3DXVECTOR3& point, int& x, int& y) {
    const float screenY = view == View::Wall ? point.y : point.z;
    x = static_cast<int>(std::lround(point.x + HALF));
    y = static_cast<int>(std::lround(HALF - screenY));
}

bool RoomRenderer::Create(std::string& error) {
    *d3d_.Out() = vellmora::d3d9::CreateHeadlessDirect3D9(SIZE, SIZE);
    if (!d3d_) {
        error = "no headless Direct3D object (EGL unavailable)";
        return false;
    }
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    // Draw clears the depth buffer together with the colour, so the device needs one attached.
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  &params, device_.Out()))) {
        error = "CreateDevice failed";
        return false;
    }
    vellmora::test::FailOnGlErrors(device_.Get());
    // The vertex format argument is 0 because the declaration describes the layout. The buffer is
    // sized in bytes for the whole vertex array, and the copy below uses the same size.
    if (FAILED(device_->CreateVertexDeclaration(g_roomVertexElements, declaration_.Out())) ||
        FAILED(device_->CreateVertexBuffer(sizeof(g_roomVertices), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                           vertices_.Out(), nullptr))) {
        error = "cannot create the room's vertex buffer";
        return false;
    }
    void* data = nullptr;
    // Offset and size of 0 lock the entire buffer, which must be unlocked again before it is drawn
    // from.
    if (FAILED(vertices_->Lock(0, 0, &data, 0))) {
        error = "cannot lock the room's vertex buffer";
        return false;
    }
    std::memcpy(data, g_roomVertices.data(), sizeof(g_roomVertices));
    vertices_->Unlock();

    D3DLOCKED_RECT locked{};
    // The lock is tried only if the texture was created, so white_ is never used empty. One white
    // texel leaves a material's colours unchanged when multiplied in.
    if (FAILED(device_->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, white_.Out(), nullptr)) ||
        FAILED(white_->LockRect(0, &locked, nullptr, 0))) {
        error = "cannot create the white texture";
        return false;
    }
    *static_cast<DWORD*>(locked.pBits) = 0xFFFFFFFFu;
    white_->UnlockRect(0);
    return true;
}

// The caller owns the returned effect and must release it. errors is overwritten only when the
// compiler has something to say, which can include warnings on success.
ID3DXEffect* RoomRenderer::LoadEffect(const std::string& relativePath, std::string& errors) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* messages = nullptr;
    const HRESULT hr = D3DXCreateEffectFromFileA(device_.Get(), ContentPath(relativePath).c_str(), nullptr, nullptr,
                                                 0, nullptr, &effect, &messages);
    if (messages) {
        errors.assign(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize());
        messages->Release();
    }
    if (FAILED(hr)) {
        if (effect) effect->Release();
        return nullptr;
    }
    return effect;
}

bool RoomRenderer::Render(const Shot& shot, Image& image, std::string& error) {
    ID3DXEffect* effect = shot.effect;
    // The room stands at the world origin without rotation. The inverse transpose of the identity
    // is the identity, so one matrix serves both parameters, and view times projection is already
    // the full transform.
    const D3DXMATRIX world = Identity();
    const D3DXMATRIX viewProjection = Multiply(ViewMatrix(shot.view), Projection());
    effect->SetMatrix("worldMatrix", &world);
    effect->SetMatrix("worldInverseTransposeMatrix", &world);
    effect->SetMatrix("worldViewProjectionMatrix", &viewProjection);
    // Sizes are in bytes: 12 for three floats and 16 for four.
    effect->SetValue("cameraPos", &shot.cameraPos, 12);
    effect->SetValue("globalAmbient", g_globalAmbient, 16);
    // A negative count means the effect has no such parameter. Zero is a real value that asks for
    // no lights, so the test is >= 0.
    if (shot.numLights >= 0 && FAILED(effect->SetValue("numLights", &shot.numLights, 4))) {
        error = "numLights cannot be set";
        return false;
    }
    // A shot with more lights than the effect has elements fails here with the index in the error.
    // One with fewer leaves the remaining elements at the values they already held.
    for (std::size_t i = 0; i < shot.lights.size(); ++i) {
        const Light& light = shot.lights[i];
        D3DXHANDLE element = effect->GetParameterElement("lights", static_cast<UINT>(i));
        const bool ok = element && SUCCEEDED(effect->SetValue(effect->GetParameterByName(element, "pos"), &light.pos, 12)) &&
                        SUCCEEDED(effect->SetValue(effect->GetParameterByName(element, "ambient"), light.color, 16)) &&
                        SUCCEEDED(effect->SetValue(effect->GetParameterByName(element, "diffuse"), light.color, 16)) &&
                        SUCCEEDED(effect->SetValue(effect->GetParameterByName(element, "specular"), light.color, 16)) &&
                        SUCCEEDED(effect->SetFloat(effect->GetParameterByName(element, "radius"), light.radius));
        if (!ok) {
            error = "light " + std::to_string(i) + " cannot be set";
            return false;
        }
    }
    const std::pair<const char*, const float*> materialColors[] = {{"material.ambient", shot.material.ambient},
                                                                    {"material.diffuse", shot.material.diffuse},
                                                                    {"material.emissive", shot.material.emissive},
                                                                    {"material.specular", shot.material.specular}};
    for (const auto& [name, value] : materialColors) {
        if (FAILED(effect->SetValue(name, value, 16))) {
            error = std::string(name) + " cannot be set";
            return false;
        }
    }
    if (FAILED(effect->SetFloat("material.shininess", shot.material.shininess))) {
        error = "material.shininess cannot be set";
        return false;
    }
    if (FAILED(effect->SetTexture("colorMapTexture", shot.texture))) {
        error = "colorMapTexture cannot be set";
        return false;
    }
    // The parameters are set before Draw calls Begin and BeginPass. Changed inside a pass they
    // would need CommitChanges to take effect.
    return Draw(effect, shot.technique, shot.view, image, error);
}

// The ambient effect has just these three parameters, so it does not go through Render, which
// would fail on the lights and material it lacks.
bool RoomRenderer::RenderAmbient(ID3DXEffect* effect, View view, const float color[4], float intensity, Image& image,
                                 std::string& error) {
    const D3DXMATRIX viewProjection = Multiply(ViewMatrix(view), Projection());
    if (FAILED(effect->SetMatrix("worldViewProjectionMatrix", &viewProjection)) ||
        FAILED(effect->SetFloat("ambientIntensity", intensity)) || FAILED(effect->SetValue("ambientColor", color, 16))) {
        error = "ambient parameters cannot be set";
        return false;
    }
    return Draw(effect, "AmbientLighting", view, image, error);
}

bool RoomRenderer::Draw(ID3DXEffect* effect, const char* technique, View view, Image& image, std::string& error) {
    if (FAILED(effect->SetTechnique(effect->GetTechniqueByName(technique)))) {
        error = std::string("no technique ") + technique;
        return false;
    }
    IDirect3DDevice9* device = device_.Get();
    // Black and the far depth are the starting state that tests rely on: pixels outside the drawn
    // surface read as 0, and nothing from the previous shot remains.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
    if (FAILED(device->BeginScene())) {
        error = "BeginScene failed";
        return false;
    }
    device->SetVertexDeclaration(declaration_.Get());
    device->SetStreamSource(0, vertices_.Get(), 0, sizeof(Vertex));
    const UINT start = view == View::Wall ? ROOM_WALLS_START_VERTEX : ROOM_FLOOR_START_VERTEX;
    const UINT triangles = view == View::Wall ? ROOM_WALLS_TRIANGLES : ROOM_FLOOR_TRIANGLES;
    UINT passes = 0;
    // With flags of 0 the effect saves the device state in Begin and restores it in End, so
    // blending set by one technique does not leak into the next shot.
    bool drawn = SUCCEEDED(effect->Begin(&passes, 0));
    if (drawn) {
        for (UINT pass = 0; pass < passes; ++pass) {
            if (FAILED(effect->BeginPass(pass))) {
                drawn = false;
                // A pass that did not begin must not be ended, so EndPass is skipped. The loop
                // goes on rather than returning, so End and EndScene below are still reached.
                continue;
            }
            // The draw call stands to the left of &&, so it is made even after an earlier pass
            // failed, while that failure stays recorded in drawn.
            drawn = SUCCEEDED(device->DrawPrimitive(D3DPT_TRIANGLELIST, start, triangles)) && drawn;
            effect->EndPass();
        }
        effect->End();
    }
    device->EndScene();
    if (!drawn) {
        error = "drawing failed";
        return false;
    }
    // The pixels are read without a Present in between, because the discard swap effect leaves the
    // back buffer undefined after one.
    if (FAILED(vellmora::d3d9::ReadBackBuffer(device, image.argb, image.width, image.height))) {
        error = "ReadBackBuffer failed";
        return false;
    }
    return true;
}

}  // namespace vellmora::content_tests
