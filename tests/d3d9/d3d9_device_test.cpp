// The Direct3D object and the device: creation, capabilities, multisampling, scenes, state
// defaults and Reset, on headless devices.
#include "d3d9_test_support.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace vellmora::d3d9::test {
namespace {

// Checks the Direct3D object and the device through their public calls, mostly by return codes,
// values read back and a few drawn pixels. Params supplies valid windowed parameters, which the
// tests then spoil or vary one field at a time, so that a refusal can be traced to that field.
// Failing calls are followed by a look at what they left behind: a null device pointer, an
// unchanged state, or a device waiting for Reset. Tests that lose the device on purpose must bring
// it back with a good Reset before going on. The tests share no device, so their order does not
// matter.
D3DPRESENT_PARAMETERS Params(UINT width = 64, UINT height = 48)
{
    DeviceOptions options;
    options.width = width;
    options.height = height;
    return WindowedParameters(options);
}

TEST(D3d9Direct3D, CreateDeviceChecksItsArguments)
{
    Ref<IDirect3D9> d3d(CreateHeadlessDirect3D9(64, 48));
    ASSERT_TRUE(d3d);
    struct Case {
        const char* what;
        UINT adapter;
        D3DDEVTYPE type;
        DWORD flags;
        HRESULT expected;
    };
    // Exactly one vertex processing flag is required, and a pure device needs the hardware one. A
    // bad adapter or flag set is an invalid call, while the reference rasterizer is a valid
    // request that is merely not available.
    const Case cases[] = {
        {"hardware pure", 0, D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, D3D_OK},
        {"software", 0, D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3D_OK},
        {"no processing flag", 0, D3DDEVTYPE_HAL, 0, D3DERR_INVALIDCALL},
        {"two processing flags", 0, D3DDEVTYPE_HAL,
         D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
        {"pure software", 0, D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE,
         D3DERR_INVALIDCALL},
        {"second adapter", 1, D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
        {"reference rasterizer", 0, D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_NOTAVAILABLE},
    };
    for (const Case& c : cases) {
        // Made anew for each case, because CreateDevice may write the chosen size and format back
        // into it.
        D3DPRESENT_PARAMETERS params = Params();
        IDirect3DDevice9* device = nullptr;
        EXPECT_EQ(d3d->CreateDevice(c.adapter, c.type, nullptr, c.flags, &params, &device), c.expected) << c.what;
        // The pointer starts null, so this also shows that a refused call hands out no device.
        EXPECT_EQ(device != nullptr, c.expected == D3D_OK) << c.what;
        if (device != nullptr) {
            device->Release();
        }
    }
    // A missing output pointer and missing parameters are each tried with all other arguments
    // valid.
    D3DPRESENT_PARAMETERS params = Params();
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, nullptr),
              D3DERR_INVALIDCALL);
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, nullptr, &device),
              D3DERR_INVALIDCALL);
}

TEST(D3d9Direct3D, PresentParametersAreValidated)
{
    Ref<IDirect3D9> d3d(CreateHeadlessDirect3D9(64, 48));
    ASSERT_TRUE(d3d);
    // Starts from valid parameters and spoils a single field. Lambdas without captures convert to
    // the plain function pointer it takes.
    const auto change = [](void (*edit)(D3DPRESENT_PARAMETERS&)) {
        D3DPRESENT_PARAMETERS p = Params();
        edit(p);
        return p;
    };
    const D3DPRESENT_PARAMETERS bad[] = {
        change([](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = D3DFMT_R5G6B5; }),
        change([](D3DPRESENT_PARAMETERS& p) { p.AutoDepthStencilFormat = D3DFMT_A8R8G8B8; }),
        change([](D3DPRESENT_PARAMETERS& p) { p.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE; }),
        change([](D3DPRESENT_PARAMETERS& p) { p.MultiSampleQuality = 1; }),
        change([](D3DPRESENT_PARAMETERS& p) { p.PresentationInterval = 7; }),
        change([](D3DPRESENT_PARAMETERS& p) { p.SwapEffect = static_cast<D3DSWAPEFFECT>(9); }),
        change([](D3DPRESENT_PARAMETERS& p) { p.BackBufferWidth = 1u << 20; }),
    };
    for (const D3DPRESENT_PARAMETERS& p : bad) {
        // CreateDevice wants parameters it can write to, and the table is const.
        D3DPRESENT_PARAMETERS params = p;
        IDirect3DDevice9* device = nullptr;
        // Any failure code will do here; what counts is that no device comes out.
        EXPECT_TRUE(FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                             &device)));
        EXPECT_EQ(device, nullptr);
    }
}

TEST(D3d9Direct3D, ZeroSizedBackBufferTakesTheHeadlessSize)
{
    Ref<IDirect3D9> d3d(CreateHeadlessDirect3D9(50, 40));
    ASSERT_TRUE(d3d);
    // Zero width and height ask the device to choose. The 50 x 40 given to the headless Direct3D
    // object differs on each axis, so swapped values would show.
    D3DPRESENT_PARAMETERS params = Params(0, 0);
    params.BackBufferFormat = D3DFMT_UNKNOWN;
    IDirect3DDevice9* created = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &created),
              D3D_OK);
    Ref<IDirect3DDevice9> device(created);
    // The chosen size and format are written back, as Direct3D does.
    EXPECT_EQ(params.BackBufferWidth, 50u);
    EXPECT_EQ(params.BackBufferHeight, 40u);
    EXPECT_EQ(params.BackBufferFormat, D3DFMT_X8R8G8B8);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
    const Picture p = Read(device.get());
    EXPECT_EQ(p.width, 50u);
    EXPECT_EQ(p.height, 40u);
    // The last pixel of the last row proves that the clear covered the full chosen size.
    EXPECT_EQ(p.at(49, 39), 0xFF00FF00u);
}

TEST(D3d9Direct3D, DisplayModeAndMultisampleChecks)
{
    Ref<IDirect3D9> d3d(CreateHeadlessDirect3D9(320, 200));
    ASSERT_TRUE(d3d);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 320u);
    EXPECT_EQ(mode.Height, 200u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetAdapterDisplayMode(0, nullptr), D3DERR_INVALIDCALL);

    // No call should report 99, so a call that leaves the output untouched is noticed.
    DWORD levels = 99;
    ASSERT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_NONE, &levels),
              D3D_OK);
    EXPECT_EQ(levels, 1u);
    // L8 cannot be a render target, so this is an invalid call and not a sample count that is
    // unavailable.
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_L8, TRUE, D3DMULTISAMPLE_2_SAMPLES, &levels),
              D3DERR_INVALIDCALL);
    // Every count reported for colour must also make a working device.
    GLint maxSamples = 0;
    int accepted = 0;
    // Tries all 15 counts from 2 to 16. Those offered for both colour and depth go on to make a
    // real device, which ties the answer of the check to what creation does.
    for (DWORD n = 2; n <= 16; ++n) {
        const auto type = static_cast<D3DMULTISAMPLE_TYPE>(n);
        const HRESULT color = d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, type, &levels);
        // Compared before the depth check below overwrites levels. A refused count must report 0
        // levels, not keep the earlier value.
        EXPECT_EQ(levels, SUCCEEDED(color) ? 1u : 0u);
        const HRESULT depth = d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_D24S8, TRUE, type, &levels);
        if (FAILED(color)) {
            EXPECT_EQ(color, D3DERR_NOTAVAILABLE);
            continue;
        }
        // The parameters ask for a depth buffer too, so a count that works for colour alone cannot
        // make this device.
        if (FAILED(depth)) {
            continue;
        }
        ++accepted;
        D3DPRESENT_PARAMETERS params = Params();
        params.MultiSampleType = type;
        IDirect3DDevice9* device = nullptr;
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK)
            << n << " samples";
        if (device != nullptr) {
            // The GL limit can be queried only while a context is current, so this has to come
            // before glGetIntegerv.
            MakeDeviceCurrent(device);
            glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
            EXPECT_LE(static_cast<GLint>(n), maxSamples);
            device->Release();
        }
    }
    // Counts GL cannot do are refused: 16 is beyond what llvmpipe and most GPUs do for both.
    EXPECT_LT(accepted, 15);
}

TEST(D3d9Device, CapabilitiesReportShaderModelThree)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    D3DCAPS9 caps{};
    ASSERT_EQ(h.device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_GE(caps.VertexShaderVersion, D3DVS_VERSION(3, 0));
    EXPECT_GE(caps.PixelShaderVersion, D3DPS_VERSION(3, 0));
    EXPECT_GE(caps.MaxTextureWidth, 2048u);
    // The capability bit and the number must agree: a device that claims anisotropic filtering has
    // to offer more than 1.
    if (caps.RasterCaps & D3DPRASTERCAPS_ANISOTROPY) {
        EXPECT_GT(caps.MaxAnisotropy, 1u);
    }
    GLfloat glMax = 0;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &glMax);
    // Above 1 the device must pass on GL's own limit as a whole number, for example 16.0 as 16.
    if (glMax > 1.0f) {
        EXPECT_EQ(caps.MaxAnisotropy, static_cast<DWORD>(glMax));
    }
    EXPECT_EQ(h.device->GetDeviceCaps(nullptr), D3DERR_INVALIDCALL);
}

// A new device's viewport starts at the left edge, has the back buffer's size and spans the full
// depth range from 0 to 1.
TEST(D3d9Device, ViewportCoversTheBackBuffer)
{
    HeadlessDevice h(DeviceOptions{40, 30});
    ASSERT_TRUE(h.device);
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(h.device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.X, 0u);
    EXPECT_EQ(viewport.Width, 40u);
    EXPECT_EQ(viewport.Height, 30u);
    EXPECT_EQ(viewport.MinZ, 0.0f);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
}

// Follows one scene through its states: EndScene needs an open scene, BeginScene needs a closed
// one, and Present is refused in between. The refused calls must not close the scene, or the
// EndScene after them would fail.
TEST(D3d9Device, ScenesNestOnlyOnce)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    EXPECT_EQ(h.device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(h.device->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(h.device->BeginScene(), D3D_OK);
    EXPECT_EQ(h.device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(h.device->EndScene(), D3D_OK);
    EXPECT_EQ(h.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST(D3d9Device, RenderAndSamplerStatesStartAtDirect3DDefaults)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    const std::pair<D3DRENDERSTATETYPE, DWORD> renderDefaults[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},       {D3DRS_FILLMODE, D3DFILL_SOLID},     {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},    {D3DRS_DESTBLEND, D3DBLEND_ZERO},    {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},   {D3DRS_ALPHABLENDENABLE, FALSE},     {D3DRS_SCISSORTESTENABLE, FALSE},
        {D3DRS_COLORWRITEENABLE, 0xFu},    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    };
    for (const auto& [state, value] : renderDefaults) {
        // Set before each query to a value that is no default in either table, so a getter that
        // succeeds without writing is caught.
        DWORD got = 0xDEAD;
        ASSERT_EQ(h.device->GetRenderState(state, &got), D3D_OK);
        EXPECT_EQ(got, value) << "render state " << state;
    }
    const std::pair<D3DSAMPLERSTATETYPE, DWORD> samplerDefaults[] = {
        {D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP}, {D3DSAMP_MAGFILTER, D3DTEXF_POINT},
        {D3DSAMP_MINFILTER, D3DTEXF_POINT},   {D3DSAMP_MIPFILTER, D3DTEXF_NONE},    {D3DSAMP_MAXANISOTROPY, 1},
        {D3DSAMP_MAXMIPLEVEL, 0},             {D3DSAMP_SRGBTEXTURE, FALSE},
    };
    // The first and the last of the 16 sampler stages stand for the ones between them.
    for (DWORD stage : {0u, 15u}) {
        for (const auto& [type, value] : samplerDefaults) {
            DWORD got = 0xDEAD;
            ASSERT_EQ(h.device->GetSamplerState(stage, type, &got), D3D_OK);
            EXPECT_EQ(got, value) << "sampler state " << type;
        }
    }
    // A device without a depth buffer starts with depth testing off, unlike the first device,
    // whose default is D3DZB_TRUE.
    DeviceOptions noDepth;
    noDepth.depth = FALSE;
    HeadlessDevice d(noDepth);
    DWORD z = 0xDEAD;
    ASSERT_EQ(d.device->GetRenderState(D3DRS_ZENABLE, &z), D3D_OK);
    EXPECT_EQ(z, DWORD{D3DZB_FALSE});
}

TEST(D3d9Device, StatesRoundTripAndRejectBadValues)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    ASSERT_EQ(h.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
    DWORD value = 0;
    ASSERT_EQ(h.device->GetRenderState(D3DRS_SRCBLEND, &value), D3D_OK);
    EXPECT_EQ(value, DWORD{D3DBLEND_SRCALPHA});
    // Stage 3 rather than 0, so that a stage index ignored by the setter and getter alike is the
    // one thing left unseen.
    ASSERT_EQ(h.device->SetSamplerState(3, D3DSAMP_MAXANISOTROPY, 8), D3D_OK);
    ASSERT_EQ(h.device->GetSamplerState(3, D3DSAMP_MAXANISOTROPY, &value), D3D_OK);
    EXPECT_EQ(value, 8u);

    // Values just outside the enumerations: cull modes start at 1 and comparison functions end at
    // 8. Render state 3 is not a Direct3D 9 state at all.
    EXPECT_EQ(h.device->SetRenderState(D3DRS_CULLMODE, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->SetRenderState(D3DRS_ZFUNC, 9), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->SetRenderState(D3DRS_SRCBLEND, 99), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(3), 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->GetRenderState(D3DRS_ZFUNC, nullptr), D3DERR_INVALIDCALL);
    // Stages run from 0 to 15, so 16 is the first bad one. The next two pass a valid stage with a
    // value its state does not take: address modes start at 1, and mip filtering has no
    // anisotropic mode.
    EXPECT_EQ(h.device->SetSamplerState(16, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->SetSamplerState(0, D3DSAMP_ADDRESSU, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_ANISOTROPIC), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(0), &value), D3DERR_INVALIDCALL);
    // Failed sets leave the old value.
    ASSERT_EQ(h.device->GetRenderState(D3DRS_CULLMODE, &value), D3D_OK);
    EXPECT_EQ(value, DWORD{D3DCULL_CCW});
}

// World, view and projection start as the identity, hold what is set, and Reset makes them the
// identity again; other transforms and null matrices are refused.
TEST(D3d9Device, TransformsStartAsIdentityRoundTripAndRefuseWhatTheyCannotHold)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    // D3DTS_WORLD and D3DTS_WORLDMATRIX(0) are the same value, so these four entries name three
    // transforms. The loops that set and read use kept[i + 1] to visit each of the three once.
    const D3DTRANSFORMSTATETYPE kept[] = {D3DTS_WORLD, D3DTS_WORLDMATRIX(0), D3DTS_VIEW, D3DTS_PROJECTION};
    const auto identity = [](const D3DMATRIX& m) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                // An exact comparison is right here, because 0 and 1 are stored in a float without
                // rounding.
                if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) {
                    return false;
                }
            }
        }
        return true;
    };
    for (const D3DTRANSFORMSTATETYPE state : kept) {
        D3DMATRIX got{};
        ASSERT_EQ(h.device->GetTransform(state, &got), D3D_OK) << state;
        EXPECT_TRUE(identity(got)) << state;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        D3DMATRIX m{};
        for (int k = 0; k < 16; ++k) {
            // Numbers the elements row by row with a different range for each transform: for i =
            // 1, element [0][1] is 17 and [3][2] is 30.
            m.m[k / 4][k % 4] = static_cast<float>(i * 16 + k);
        }
        ASSERT_EQ(h.device->SetTransform(kept[i + 1], &m), D3D_OK);
    }
    // Reads back after all three are set, so a set that lands in another transform's place is
    // found.
    for (std::size_t i = 0; i < 3; ++i) {
        D3DMATRIX got{};
        ASSERT_EQ(h.device->GetTransform(kept[i + 1], &got), D3D_OK);
        // Two elements off the diagonal are enough to catch a transposed matrix: for i = 0, [0][1]
        // holds 1 while [1][0] holds 4.
        EXPECT_EQ(got.m[0][1], static_cast<float>(i * 16 + 1)) << kept[i + 1];
        EXPECT_EQ(got.m[3][2], static_cast<float>(i * 16 + 14)) << kept[i + 1];
    }
    D3DMATRIX m{};
    // Texture transforms and world matrices beyond the first belong to fixed-function features
    // this device refuses, and 0 names no transform.
    const D3DTRANSFORMSTATETYPE refused[] = {D3DTS_TEXTURE0, D3DTS_WORLDMATRIX(1),
                                             static_cast<D3DTRANSFORMSTATETYPE>(0)};
    for (const D3DTRANSFORMSTATETYPE state : refused) {
        EXPECT_EQ(h.device->SetTransform(state, &m), D3DERR_INVALIDCALL) << state;
        EXPECT_EQ(h.device->GetTransform(state, &m), D3DERR_INVALIDCALL) << state;
    }
    EXPECT_EQ(h.device->SetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->GetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);

    // Works on a copy, because Reset may write into the parameters it gets.
    D3DPRESENT_PARAMETERS params = h.params;
    ASSERT_EQ(h.device->Reset(&params), D3D_OK);
    for (const D3DTRANSFORMSTATETYPE state : kept) {
        D3DMATRIX got{};
        ASSERT_EQ(h.device->GetTransform(state, &got), D3D_OK);
        EXPECT_TRUE(identity(got)) << "after Reset: " << state;
    }
}

TEST(D3d9Device, RefusedCallsSayWhyWhenAsked)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    // Set after the device exists, so the variable has to take effect on a running device.
    setenv("VELLMORA_LOG_REFUSED", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(h.device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(3), 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->SetRenderState(D3DRS_CULLMODE, 0), D3DERR_INVALIDCALL);
    // Capturing stops here, before the checks, so that their own messages reach the real error
    // stream.
    const std::string said = testing::internal::GetCapturedStderr();
    // The environment belongs to the whole process; left set, the refusals that later tests
    // provoke would be logged as well.
    unsetenv("VELLMORA_LOG_REFUSED");
    // The two messages differ in how they name the state: an unsupported one by its number, a
    // supported one by name together with the value it refused.
    EXPECT_NE(said.find("IDirect3DDevice9::SetRenderState: refused: render state 3 is not supported\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("IDirect3DDevice9::SetRenderState: refused: CullMode does not take 0\n"), std::string::npos)
        << said;
}

// Changes a texture and a render state, resets to a smaller size, and checks that the texture
// survived while the state went back to its default. The second half loses the device through bad
// parameters and recovers it.
TEST(D3d9Device, ResetResizesKeepsManagedContentsAndRestoresDefaults)
{
    HeadlessDevice h(DeviceOptions{64, 48});
    ASSERT_TRUE(h.device);
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(h.device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    Ref<IDirect3DTexture9> texture(t);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y) {
        // Rows are Pitch bytes apart, which may be more than the 8 bytes that two pixels need, so
        // the row address is computed in bytes.
        auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        row[0] = row[1] = 0xFF10E020u;
    }
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    // Moved away from its default, so that reading D3DCULL_CCW later proves that Reset restored
    // it.
    ASSERT_EQ(h.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);

    D3DPRESENT_PARAMETERS params = h.params;
    params.BackBufferWidth = 30;
    params.BackBufferHeight = 20;
    ASSERT_EQ(h.device->Reset(&params), D3D_OK);
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(h.device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 30u);
    EXPECT_EQ(viewport.Height, 20u);
    DWORD cull = 0;
    ASSERT_EQ(h.device->GetRenderState(D3DRS_CULLMODE, &cull), D3D_OK);
    EXPECT_EQ(cull, DWORD{D3DCULL_CCW});

    // The texture still samples its colour after the reset.
    TestProgram program(h.device.get(), TestProgram::Kind::Textured);
    auto declaration = MakeTestDeclaration(h.device.get());
    // The corners are placed for the new 30 x 20 size. They run clockwise on screen, which the
    // restored D3DCULL_CCW keeps; the other order would draw nothing.
    auto buffer = MakeVertexBuffer(h.device.get(), {ScreenVertex(0, 0, 0.5f, 30, 20), ScreenVertex(30, 0, 0.5f, 30, 20),
                                                    ScreenVertex(0, 20, 0.5f, 30, 20)});
    ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(h.device->BeginScene(), D3D_OK);
    program.Use();
    ASSERT_EQ(h.device->SetTexture(0, t), D3D_OK);
    ASSERT_EQ(h.device->SetVertexDeclaration(declaration.get()), D3D_OK);
    ASSERT_EQ(h.device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
    ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    ASSERT_EQ(h.device->EndScene(), D3D_OK);
    const Picture p = Read(h.device.get());
    ASSERT_EQ(p.width, 30u);
    ASSERT_EQ(p.height, 20u);
    // All texels hold this colour, so filtering and texture coordinates cannot change the result.
    // Pixel (3, 3) lies well inside the triangle and the background is black.
    EXPECT_EQ(p.at(3, 3), 0xFF10E020u);

    // Zero sizes take the headless size again; bad parameters fail and leave the device to be reset.
    params.BackBufferWidth = 0;
    params.BackBufferHeight = 0;
    ASSERT_EQ(h.device->Reset(&params), D3D_OK);
    EXPECT_EQ(params.BackBufferWidth, 64u);
    EXPECT_EQ(params.BackBufferHeight, 48u);
    // L8 is no back buffer format, so this Reset fails on purpose. From then on the device reports
    // that it needs a Reset and BeginScene refuses to start.
    params.BackBufferFormat = D3DFMT_L8;
    EXPECT_EQ(h.device->Reset(&params), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(h.device->BeginScene(), D3DERR_DEVICELOST);
    // The same parameters with the format put right bring the device back, so a failed Reset is
    // not final.
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    ASSERT_EQ(h.device->Reset(&params), D3D_OK);
    EXPECT_EQ(h.device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(h.device->Reset(nullptr), D3DERR_INVALIDCALL);
    ExpectNoGlError();
}

// Reset refuses while a D3DPOOL_DEFAULT resource lives, leaving the device to be reset; the
// other pools survive a reset.
TEST(D3d9Device, ResetRefusesWhileADefaultPoolResourceLives)
{
    HeadlessDevice h(DeviceOptions{64, 48});
    ASSERT_TRUE(h.device);
    IDirect3DDevice9* device = h.device.get();
    // The three helpers return IUnknown, so the table can hold them as one function type and the
    // loop can release any resource the same way.
    const auto texture = [device](D3DPOOL pool) {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, pool, &t, nullptr), D3D_OK);
        return static_cast<IUnknown*>(t);
    };
    const auto vertices = [device](D3DPOOL pool) {
        IDirect3DVertexBuffer9* b = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, pool, &b, nullptr), D3D_OK);
        return static_cast<IUnknown*>(b);
    };
    const auto indices = [device](D3DPOOL pool) {
        IDirect3DIndexBuffer9* b = nullptr;
        EXPECT_EQ(device->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, pool, &b, nullptr), D3D_OK);
        return static_cast<IUnknown*>(b);
    };
    const struct {
        const char* what;
        std::function<IUnknown*(D3DPOOL)> create;
        D3DPOOL pool;
        HRESULT reset;
    } cases[] = {
        {"default texture", texture, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
        {"default vertex buffer", vertices, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
        {"default index buffer", indices, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
        {"managed texture", texture, D3DPOOL_MANAGED, D3D_OK},
        {"system-memory texture", texture, D3DPOOL_SYSTEMMEM, D3D_OK},
        {"managed vertex buffer", vertices, D3DPOOL_MANAGED, D3D_OK},
        {"managed index buffer", indices, D3DPOOL_MANAGED, D3D_OK},
    };
    for (const auto& c : cases) {
        // Holds the one reference to the resource, so the Release further down is what ends its
        // life.
        IUnknown* resource = c.create(c.pool);
        ASSERT_NE(resource, nullptr) << c.what;
        D3DPRESENT_PARAMETERS params = h.params;
        EXPECT_EQ(device->Reset(&params), c.reset) << c.what;
        if (c.reset != D3D_OK) {
            EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET) << c.what;
            EXPECT_EQ(device->BeginScene(), D3DERR_DEVICELOST) << c.what;
            EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL) << c.what << ": a second Reset while it lives";
            EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET) << c.what;
        }
        resource->Release();
        // Runs for the surviving pools too, where it is simply a second Reset that must also
        // succeed.
        EXPECT_EQ(device->Reset(&params), D3D_OK) << c.what << ": once it is released";
        EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK) << c.what;
    }
    // Two of them: Reset waits for the last one.
    IUnknown* first = texture(D3DPOOL_DEFAULT);
    IUnknown* second = vertices(D3DPOOL_DEFAULT);
    D3DPRESENT_PARAMETERS params = h.params;
    first->Release();
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    second->Release();
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    ExpectNoGlError();
}

TEST(D3d9Device, FourTimesMultisamplingBlendsEdgesAfterPresent)
{
    Ref<IDirect3D9> probe(CreateHeadlessDirect3D9(64, 48));
    ASSERT_TRUE(probe);
    if (!OffersMultisampling(probe.get(), D3DMULTISAMPLE_4_SAMPLES)) {
        GTEST_SKIP() << "GL has no 4x multisampling here";
    }
    // The run without multisampling is the control. It must give no mixed pixels, so the mixed
    // ones in the second run can come only from resolving samples.
    for (const D3DMULTISAMPLE_TYPE type : {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES}) {
        DeviceOptions options;
        options.multiSample = type;
        HeadlessDevice h(options);
        ASSERT_TRUE(h.device);
        TestProgram program(h.device.get(), TestProgram::Kind::VertexColor);
        auto declaration = MakeTestDeclaration(h.device.get());
        // A white triangle with a long shallow diagonal edge on black.
        auto buffer = MakeVertexBuffer(h.device.get(), {ScreenVertex(0, 0, 0.5f, 64, 48), ScreenVertex(64, 0, 0.5f, 64, 48),
                                                        ScreenVertex(0, 41, 0.5f, 64, 48)});
        ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
        ASSERT_EQ(h.device->BeginScene(), D3D_OK);
        program.Use();
        ASSERT_EQ(h.device->SetVertexDeclaration(declaration.get()), D3D_OK);
        ASSERT_EQ(h.device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
        ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
        ASSERT_EQ(h.device->EndScene(), D3D_OK);
        // The picture is read after Present, so the resolved result must still be in the back
        // buffer at that point.
        ASSERT_EQ(h.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        const Picture p = Read(h.device.get());
        int intermediate = 0;
        for (const DWORD pixel : p.argb) {
            // Red alone is enough, because the picture is made of white, black and mixtures of the
            // two.
            const DWORD red = (pixel >> 16) & 0xFFu;
            intermediate += red != 0 && red != 0xFF ? 1 : 0;
        }
        if (type == D3DMULTISAMPLE_NONE) {
            EXPECT_EQ(intermediate, 0);
        } else {
            // The edge falls 41 rows over 64 columns and so touches about 100 pixels. The bound of
            // 20 leaves room for different sample positions between GL implementations.
            EXPECT_GT(intermediate, 20) << "edge pixels should mix white and black";
        }
        // One pixel well inside the triangle and one well outside: both must keep their pure
        // colour with and without multisampling.
        EXPECT_EQ(p.at(2, 2), 0xFFFFFFFFu);
        EXPECT_EQ(p.at(60, 44), 0xFF000000u);
    }
}

}  // namespace
}  // namespace vellmora::d3d9::test
