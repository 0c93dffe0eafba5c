// Textures: creation, levels, lock round trips, row order and sampling through stages.
#include "d3d9_test_support.h"

#include <cstring>

namespace vellmora::d3d9::test {
namespace {

// Creates Direct3D 9 textures, writes their texels through locks, draws them as a quad over the
// target and compares the pixels read back with known colours. MakeTexture, then FillRows or
// FillBytes, then DrawTexturedQuad form that path, and each test runs it on a HeadlessDevice of
// its own. Sampler states and bindings stay on the device between draws, so where a test draws
// several times the order of its calls matters. Other tests draw nothing and check format answers,
// level sizes, GL storage, lock contents and refused calls.
constexpr UINT kW = 64;
// Vertices are scaled to kW x kH, and pixels are read back as far down as kH - 1, so the target
// has to be at least this high. A four-row texture drawn over it gives each texel row 12 pixel
// rows.
constexpr UINT kH = 48;

// Asks for a managed texture with no usage flags; levels 0 means the full chain down to 1 x 1. A
// failed creation is recorded but doesn't stop the test, because an ASSERT_ macro can't be used in
// a function that returns a value.
Ref<IDirect3DTexture9> MakeTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels,
                                   D3DFORMAT format = D3DFMT_A8R8G8B8)
{
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, levels, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    return Ref<IDirect3DTexture9>(texture);
}

// Fills a level with one colour per row, through a surface as the program does.
void FillRows(IDirect3DTexture9* texture, UINT level, const std::vector<DWORD>& rowColors)
{
    // The ASSERT_ macros below return from this helper alone, so after a failure here the calling
    // test carries on with its next line.
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(level, &surface), D3D_OK);
    // Wrapped before the next assertion, so that its early return doesn't leave the surface
    // reference behind.
    Ref<IDirect3DSurface9> owned(surface);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    // The fill writes DWORDs, so it suits formats of four bytes per texel: a level 4 texels wide
    // needs a pitch of at least 16.
    ASSERT_GE(locked.Pitch, static_cast<INT>(desc.Width * 4));
    for (UINT y = 0; y < desc.Height; ++y) {
        // The step from row to row is Pitch bytes, which may exceed Width * 4, so the offset is
        // added to a BYTE pointer before the cast to DWORD.
        auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) {
            // rowColors needs at least desc.Height entries, since the index isn't checked: four
            // for a 4 x 4 level, one for the last level of a chain.
            row[x] = rowColors[y];
        }
    }
    ASSERT_EQ(surface->UnlockRect(), D3D_OK);
}

// Leaves the finished picture in the back buffer for Read to fetch. It sets stage 0 but no sampler
// state, so filter and address modes set by the caller before the call decide how the texture is
// sampled. The texture stays bound afterwards.
void DrawTexturedQuad(IDirect3DDevice9* device, IDirect3DTexture9* texture)
{
    TestProgram program(device, TestProgram::Kind::Textured);
    ASSERT_TRUE(program.ok());
    auto declaration = MakeTestDeclaration(device);
    // u, v = 0, 0 at the top-left corner of the screen, 1, 1 at the bottom-right.
    auto buffer = MakeVertexBuffer(device, {
        ScreenVertex(0, 0, 0.5f, kW, kH, 0, 0, 0), ScreenVertex(kW, 0, 0.5f, kW, kH, 0, 1, 0),
        ScreenVertex(0, kH, 0.5f, kW, kH, 0, 0, 1), ScreenVertex(kW, 0, 0.5f, kW, kH, 0, 1, 0),
        ScreenVertex(kW, kH, 0.5f, kW, kH, 0, 1, 1), ScreenVertex(0, kH, 0.5f, kW, kH, 0, 0, 1),
    });
    // Opaque black wipes the picture of an earlier draw, so a quad that fails to appear can't pass
    // on old pixels. Depth goes to 1.0, behind the quad at 0.5.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    program.Use();
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device->SetVertexDeclaration(declaration.get()), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
    // The count is in triangles, not vertices: two triangles use all six vertices, with the
    // top-right and bottom-left corners given twice along the shared diagonal.
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
}

// Red on top and blue at the bottom make a vertical flip visible, which a symmetrical picture
// would hide. Pixel row 2 falls in texel row 0 (rows 0 to 11) and pixel row 45 in texel row 3
// (rows 36 to 47).
TEST(D3d9Texture, TopRowInMemorySamplesAtVZero)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    auto texture = MakeTexture(h.device.get(), 4, 4, 1);
    FillRows(texture.get(), 0, {0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u, 0xFF0000FFu});
    DrawTexturedQuad(h.device.get(), texture.get());
    const Picture p = Read(h.device.get());
    EXPECT_EQ(p.at(32, 2), 0xFFFF0000u);   // v near 0: red, first row
    // Row 24 lies on the border between texel rows 1 and 2. Both are green, so it doesn't matter
    // to which side the sampler rounds.
    EXPECT_EQ(p.at(32, 24), 0xFF00FF00u);
    EXPECT_EQ(p.at(32, 45), 0xFF0000FFu);  // v near 1: blue, last row
    ExpectNoGlError();
}

// The X byte is written as 0, so a layer that passed it on as alpha would give 0x00336699 instead
// of 0xFF336699.
TEST(D3d9Texture, X8R8G8B8SamplesOpaqueWhateverTheXByte)
{
    // The target has an alpha channel of its own; without one the read-back couldn't tell a
    // sampled alpha of 0 from 0xFF.
    HeadlessDevice h(DeviceOptions{64, 48, D3DMULTISAMPLE_NONE, TRUE, D3DFMT_A8R8G8B8});
    ASSERT_TRUE(h.device);
    auto texture = MakeTexture(h.device.get(), 2, 2, 1, D3DFMT_X8R8G8B8);
    FillRows(texture.get(), 0, {0x00336699u, 0x00336699u});
    DrawTexturedQuad(h.device.get(), texture.get());
    EXPECT_EQ(Read(h.device.get()).at(10, 10), 0xFF336699u);
    // A level never written is black, and opaque too.
    auto unwritten = MakeTexture(h.device.get(), 2, 2, 1, D3DFMT_X8R8G8B8);
    DrawTexturedQuad(h.device.get(), unwritten.get());
    EXPECT_EQ(Read(h.device.get()).at(10, 10), 0xFF000000u);
}

TEST(D3d9Texture, SamplerAddressAndFilterStatesApply)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    auto texture = MakeTexture(h.device.get(), 2, 2, 1);
    // Two rows at the extremes, black above white, so any value in between can come from filtering
    // alone.
    FillRows(texture.get(), 0, {0xFF000000u, 0xFFFFFFFFu});
    // Default point filtering gives only the two texel colours.
    DrawTexturedQuad(h.device.get(), texture.get());
    Picture p = Read(h.device.get());
    // One column is enough, as each texel row has a single colour from left to right.
    for (UINT y = 0; y < kH; ++y) {
        const DWORD c = p.at(5, y);
        ASSERT_TRUE(c == 0xFF000000u || c == 0xFFFFFFFFu) << std::hex << c;
    }
    // Linear filtering with clamping blends between the rows and keeps the ends pure.
    ASSERT_EQ(h.device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(h.device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(h.device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP), D3D_OK);
    DrawTexturedQuad(h.device.get(), texture.get());
    p = Read(h.device.get());
    // Pixel row 0 samples above the centre of the first texel row, where clamping repeats black.
    // Wrapping would blend in nearly half of the white row from the other end.
    EXPECT_EQ(p.at(5, 0), 0xFF000000u);
    EXPECT_EQ(p.at(5, kH - 1), 0xFFFFFFFFu);
    // The blend is grey, so the lowest byte stands for all three colours. At row 24, v is about
    // 24.5 / 48 = 0.51, which weighs white at 0.51 * 2 - 0.5 = 0.52, or about 0x85, well inside
    // the bounds below.
    const DWORD middle = p.at(5, kH / 2) & 0xFFu;
    EXPECT_GT(middle, 0x40u);
    EXPECT_LT(middle, 0xC0u);
}

// Sets every byte of a level's texels to one value.
void FillBytes(IDirect3DTexture9* texture, UINT bytesPerTexel, BYTE value)
{
    // Level 0 is the one that gets filled. bytesPerTexel has to match the texture's format,
    // because it isn't derived from desc.Format.
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y) {
        // Writes the texels of a row and leaves any padding up to Pitch alone: 8 bytes for two
        // A8R8G8B8 texels, 2 for two L8 texels. With all bytes equal, the channel order plays no
        // part and alpha gets the value too.
        std::memset(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, value, desc.Width * bytesPerTexel);
    }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
}

// Any answer but D3D_OK counts as no, so a call refused as invalid looks the same here as a format
// without sRGB reading.
bool ReadsSrgb(IDirect3D9* d3d, D3DFORMAT format)
{
    return d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_QUERY_SRGBREAD,
                                  D3DRTYPE_TEXTURE, format) == D3D_OK;
}

// sRGB 0x80 is 0.2158 linear, 0x37 of 255; 0x40 is 0.0513, 0x0D. Alpha is never decoded.
TEST(D3d9Texture, SrgbTextureStateDecodesTheEightBitColourFormats)
{
    // An alpha target, so that the alpha column of the cases below can be read back.
    HeadlessDevice h(DeviceOptions{64, 48, D3DMULTISAMPLE_NONE, TRUE, D3DFMT_A8R8G8B8});
    ASSERT_TRUE(h.device);
    if (!ReadsSrgb(h.d3d.get(), D3DFMT_A8R8G8B8)) {
        GTEST_SKIP() << "the driver has no texture views (OpenGL 4.3 or ARB_texture_view), so no sRGB decoding";
    }
    // Starts from a value other than FALSE, so a call that succeeds without writing its result
    // fails the comparison.
    DWORD value = 0xDEAD;
    ASSERT_EQ(h.device->GetSamplerState(0, D3DSAMP_SRGBTEXTURE, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
    struct Layout {
        D3DFORMAT format;
        UINT bytesPerTexel;
    };
    // Case::texture indexes both this table and textures, which is filled in the same order, so a
    // new format belongs at the end.
    const Layout layouts[] = {{D3DFMT_A8R8G8B8, 4}, {D3DFMT_X8R8G8B8, 4}, {D3DFMT_L8, 1}};
    std::vector<Ref<IDirect3DTexture9>> textures;
    for (const Layout& l : layouts) {
        textures.push_back(MakeTexture(h.device.get(), 2, 2, 1, l.format));
        FillBytes(textures.back().get(), l.bytesPerTexel, 0x80);
    }
    // One draw with its expected result. rgb is a single number because FillBytes gives all the
    // colour channels the same value.
    struct Case {
        std::size_t texture;
        BYTE refill;  // 0: the texels stay as they are
        DWORD srgb;
        int rgb;
        int alpha;
    };
    // The cases share textures and run in this order. The refill leaves texture 0 at 0x40, so a
    // case added after it that uses texture 0 without a refill has to expect values for 0x40, not
    // 0x80.
    const Case cases[] = {
        {0, 0, FALSE, 0x80, 0x80},
        {0, 0, TRUE, 0x37, 0x80},
        {0, 0, FALSE, 0x80, 0x80},  // the texture itself again, not its view
        {0, 0x40, TRUE, 0x0D, 0x40},  // written after the view was made: the view shares the texels
        {1, 0, TRUE, 0x37, 0xFF},
        {2, 0, TRUE, 0x80, 0xFF},  // L8 has no sRGB reading: sampled as it is
    };
    // The last case expects L8 to come through undecoded, and this checks that the format query
    // gives the matching answer.
    EXPECT_FALSE(ReadsSrgb(h.d3d.get(), D3DFMT_L8));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "texture " << c.texture << " srgb " << c.srgb);
        if (c.refill != 0) {
            FillBytes(textures[c.texture].get(), layouts[c.texture].bytesPerTexel, c.refill);
        }
        // Set for each case, FALSE included, because the state would otherwise carry over from the
        // draw before.
        ASSERT_EQ(h.device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, c.srgb), D3D_OK);
        DrawTexturedQuad(h.device.get(), textures[c.texture].get());
        const Picture p = Read(h.device.get());
        for (int channel = 0; channel < 3; ++channel) {
            // One step either way allows for rounding in the decoding and in the 8-bit target:
            // 0.2158 * 255 is 55.03, stored as 0x37.
            EXPECT_NEAR(p.channel(10, 10, channel), c.rgb, 1) << "channel " << channel;
        }
        EXPECT_NEAR(static_cast<int>(p.at(10, 10) >> 24), c.alpha, 1);
    }
    ExpectNoGlError();
}

// Compares exact result codes, with accepted and refused combinations side by side: D24S8 passes
// as a depth surface but not as a texture, and A8R8G8B8 the other way round.
TEST(D3d9Texture, CheckDeviceFormatAnswersForWhatTheLayerMakes)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    struct Case {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        HRESULT expected;
    };
    const Case cases[] = {
        {0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_L8, D3D_OK},
        {D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, D3DFMT_L8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_TEXTURE, D3DFMT_D24S8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_X8R8G8B8, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_VERTEXBUFFER, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(h.d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type,
                                           c.format),
                  c.expected)
            << "usage " << c.usage << " type " << c.type << " format " << c.format;
    }
    // Adapter 1 is an invalid argument, as the default adapter is number 0, while the reference
    // device type in the next check is a valid question answered with not available. The two codes
    // have to stay distinct.
    EXPECT_EQ(h.d3d->CheckDeviceFormat(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(h.d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                       D3DFMT_A8R8G8B8),
              D3DERR_NOTAVAILABLE);
    // Where the driver has texture views, the eight-bit colour formats read as sRGB.
    EXPECT_EQ(ReadsSrgb(h.d3d.get(), D3DFMT_A8R8G8B8), ReadsSrgb(h.d3d.get(), D3DFMT_X8R8G8B8));
}

// Each level of a chain written through its own lock is what minified draws sample.
TEST(D3d9Texture, MinifiedDrawsSampleTheLowerLevels)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    auto texture = MakeTexture(h.device.get(), 64, 64, 0, D3DFMT_X8R8G8B8);
    // Levels 0 gave the full chain: sides of 64, 32, 16, 8, 4, 2 and 1 make seven.
    ASSERT_EQ(texture->GetLevelCount(), 7u);
    const DWORD levelColors[7] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                                  0xFF00FFFFu, 0xFFFF00FFu, 0xFFFFFFFFu};
    for (UINT level = 0; level < 7; ++level) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
        // FillRows needs one colour per row, so the vector shrinks with the level, from 64 entries
        // to 1.
        FillRows(texture.get(), level, std::vector<DWORD>(desc.Height, levelColors[level]));
    }
    // The Direct3D default for this state is no mip filter, which samples the largest level
    // however small the quad gets.
    ASSERT_EQ(h.device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT), D3D_OK);
    // Set up by hand, because DrawTexturedQuad stretches the texture over the whole target and
    // would give another ratio of texels to pixels.
    TestProgram program(h.device.get(), TestProgram::Kind::Textured);
    auto declaration = MakeTestDeclaration(h.device.get());
    // The 64-texel map squeezed onto 16 x 16 pixels: level 2 (16 x 16).
    auto buffer = MakeVertexBuffer(h.device.get(), {
        ScreenVertex(0, 0, 0.5f, kW, kH, 0, 0, 0), ScreenVertex(16, 0, 0.5f, kW, kH, 0, 1, 0),
        ScreenVertex(0, 16, 0.5f, kW, kH, 0, 0, 1), ScreenVertex(16, 0, 0.5f, kW, kH, 0, 1, 0),
        ScreenVertex(16, 16, 0.5f, kW, kH, 0, 1, 1), ScreenVertex(0, 16, 0.5f, kW, kH, 0, 0, 1),
    });
    ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(h.device->BeginScene(), D3D_OK);
    program.Use();
    ASSERT_EQ(h.device->SetTexture(0, texture.get()), D3D_OK);
    ASSERT_EQ(h.device->SetVertexDeclaration(declaration.get()), D3D_OK);
    ASSERT_EQ(h.device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
    ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    ASSERT_EQ(h.device->EndScene(), D3D_OK);
    // 64 texels over 16 pixels is 4 texels per pixel, and log2(4) = 2 picks the level. Pixel 8, 8
    // is the middle of the small quad.
    EXPECT_EQ(Read(h.device.get()).at(8, 8), levelColors[2]);
    // MAXMIPLEVEL 3 keeps the sampler at level 3 and below.
    ASSERT_EQ(h.device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 3), D3D_OK);
    // Program, texture, declaration and buffer still hold from the first scene; just the sampler
    // state has changed. Nothing is cleared, so the quad lands on its own earlier depth, which the
    // default less-or-equal test lets through.
    ASSERT_EQ(h.device->BeginScene(), D3D_OK);
    ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    ASSERT_EQ(h.device->EndScene(), D3D_OK);
    // Level 3 is 8 x 8, coarser than the quad's ratio asks for, so a match shows that the state
    // and not the ratio chose it.
    EXPECT_EQ(Read(h.device.get()).at(8, 8), levelColors[3]);
}

// Each side halves on its own and stops at 1, and the longer side sets the count: 8 x 2, 4 x 1, 2
// x 1 and 1 x 1 are four levels.
TEST(D3d9Texture, LevelsDescribeTheMipChain)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    auto full = MakeTexture(h.device.get(), 8, 2, 0, D3DFMT_X8R8G8B8);
    ASSERT_EQ(full->GetLevelCount(), 4u);
    const UINT widths[] = {8, 4, 2, 1};
    const UINT heights[] = {2, 1, 1, 1};
    for (UINT level = 0; level < 4; ++level) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(full->GetLevelDesc(level, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, widths[level]);
        EXPECT_EQ(desc.Height, heights[level]);
        EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    }
    D3DSURFACE_DESC desc{};
    // Level 4 is one past the last. Both ways of reaching a level have to refuse it, and the
    // surface pointer has to stay null.
    EXPECT_EQ(full->GetLevelDesc(4, &desc), D3DERR_INVALIDCALL);
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(full->GetSurfaceLevel(4, &surface), D3DERR_INVALIDCALL);
    EXPECT_EQ(surface, nullptr);
}

// A D3D9 texture never changes its size or levels, so where GL can store it immutable it is: the
// driver then lays texels out for sampling rather than for the first upload.
TEST(D3d9Texture, StorageIsImmutableWithEveryLevelWhereGLHasIt)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    // epoxy answers for the current GL context, so this comes after the device is made. Version 42
    // stands for OpenGL 4.2.
    if (epoxy_gl_version() < 42 && !epoxy_has_gl_extension("GL_ARB_texture_storage")) {
        GTEST_SKIP() << "the driver has no immutable texture storage";
    }
    for (const D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
        SCOPED_TRACE(format);
        auto texture = MakeTexture(h.device.get(), 16, 8, 0, format);
        // MakeTexture goes on after a failure, so the pointer is checked before its GL name is
        // asked for.
        ASSERT_TRUE(texture);
        glBindTexture(GL_TEXTURE_2D, GLTextureName(texture.get()));
        GLint immutable = GL_FALSE, levels = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_LEVELS, &levels);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The two direct glBindTexture calls changed a binding without the device knowing, so its
        // record of GL state has to be dropped before the layer is used again.
        InvalidateGLStateCache(h.device.get());
        EXPECT_EQ(immutable, GL_TRUE) << "the texture's storage is not immutable";
        // 16 x 8 has five levels, with widths of 16, 8, 4, 2 and 1, and all of them have to be
        // part of the immutable storage.
        EXPECT_EQ(GLuint(levels), texture->GetLevelCount());
    }
}

// Odd sides test the rounding down: 5 x 3, 2 x 1 and 1 x 1. The byte pattern differs by level, row
// and position, so swapped levels or shifted rows show up; level 1, row 0, byte 3 holds 50 + 0 + 3
// = 53.
TEST(D3d9Texture, LockRoundTripsBytesOnEveryLevel)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    auto texture = MakeTexture(h.device.get(), 5, 3, 0);
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y) {
            auto* row = static_cast<BYTE*>(locked.pBits) + y * locked.Pitch;
            for (UINT i = 0; i < desc.Width * 4; ++i) {
                row[i] = static_cast<BYTE>(level * 50 + y * 17 + i);
            }
        }
        ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
        // A second lock makes the bytes come from what the layer kept after the unlock. The unlock
        // has to come first, as a level that is already locked refuses another lock.
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y) {
            const auto* row = static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch;
            for (UINT i = 0; i < desc.Width * 4; ++i) {
                ASSERT_EQ(row[i], static_cast<BYTE>(level * 50 + y * 17 + i));
            }
        }
        ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
    }
}

TEST(D3d9Texture, SubRectangleLockUpdatesOnlyThatRectangle)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    auto texture = MakeTexture(h.device.get(), 4, 4, 1);
    FillRows(texture.get(), 0, {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu});
    // Right and bottom are exclusive: 0 to 4 across and 0 to 1 down is four texels in one row.
    const RECT rect{0, 0, 4, 1};  // the top row
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, &rect, 0), D3D_OK);
    // pBits points at the rectangle's top-left texel. With a single row there is no need to step
    // by Pitch.
    auto* row = static_cast<DWORD*>(locked.pBits);
    for (int x = 0; x < 4; ++x) {
        row[x] = 0xFFFF0000u;
    }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    DrawTexturedQuad(h.device.get(), texture.get());
    const Picture p = Read(h.device.get());
    EXPECT_EQ(p.at(32, 2), 0xFFFF0000u);
    // Pixel row 40 falls in texel row 3 (40 / 12), outside the rectangle, and has to keep the blue
    // of the first fill.
    EXPECT_EQ(p.at(32, 40), 0xFF0000FFu);
}

TEST(D3d9Texture, InvalidCallsAreRejected)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    // Shared by the refused creations below, which have to leave it null.
    IDirect3DTexture9* texture = nullptr;
    struct Case {
        UINT width, height, levels;
        DWORD usage;
        D3DFORMAT format;
    };
    // Each row departs from a valid creation in one respect. A 4 x 4 chain has three levels (4, 2,
    // 1), so asking for four is one too many.
    const Case cases[] = {
        {0, 4, 1, 0, D3DFMT_A8R8G8B8},          // empty
        {4, 4, 4, 0, D3DFMT_A8R8G8B8},          // more levels than the chain has
        {4, 4, 1, 0, D3DFMT_D24S8},             // not a texture format here
        {4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8},
        {4, 4, 1, D3DUSAGE_WRITEONLY, D3DFMT_A8R8G8B8},  // a buffer's usage
        {1u << 20, 4, 1, 0, D3DFMT_A8R8G8B8},   // larger than GL allows
    };
    for (const Case& c : cases) {
        EXPECT_EQ(h.device->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, D3DPOOL_MANAGED, &texture,
                                          nullptr),
                  D3DERR_INVALIDCALL);
        EXPECT_EQ(texture, nullptr);
    }
    EXPECT_EQ(h.device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    D3DCAPS9 caps{};
    ASSERT_EQ(h.device->GetDeviceCaps(&caps), D3D_OK);
    // The product is taken in 64 bits because it can reach 2^32: 32768 * 32768 * 4 would wrap to 0
    // in 32 bits. Where the largest texture takes 512 MiB or less, as 8192 x 8192 does with 256
    // MiB, the check is left out.
    if (static_cast<std::uint64_t>(caps.MaxTextureWidth) * caps.MaxTextureHeight * 4 > (512ull << 20)) {
        EXPECT_EQ(h.device->CreateTexture(caps.MaxTextureWidth, caps.MaxTextureHeight, 0, 0, D3DFMT_A8R8G8B8,
                                          D3DPOOL_MANAGED, &texture, nullptr),
                  D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_EQ(texture, nullptr);
    }

    auto valid = MakeTexture(h.device.get(), 4, 4, 1);
    D3DLOCKED_RECT locked{};
    // The right edge of 5 passes the width of 4, while the other edges fit, so that one side is
    // what makes the rectangle invalid.
    const RECT outside{2, 2, 5, 3};
    EXPECT_EQ(valid->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(valid->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(valid->UnlockRect(0), D3DERR_INVALIDCALL);  // not locked
    ASSERT_EQ(valid->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(valid->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
    // The refused second lock leaves the first in force, so one unlock still succeeds.
    EXPECT_EQ(valid->UnlockRect(0), D3D_OK);
    // The pixel samplers are numbered 0 to 15, so 16 is just past the end.
    EXPECT_EQ(h.device->SetTexture(16, valid.get()), D3DERR_INVALIDCALL);
}

TEST(D3d9Texture, ReleasingABoundTextureUnbindsIt)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    {
        auto texture = MakeTexture(h.device.get(), 2, 2, 1);
        FillRows(texture.get(), 0, {0xFFFF0000u, 0xFFFF0000u});
        ASSERT_NE(GLTextureName(texture.get()), 0u);
        // The texture is still set on stage 0 when the block ends and its Ref goes away.
        ASSERT_EQ(h.device->SetTexture(0, texture.get()), D3D_OK);
    }
    // A new texture may reuse the GL name; it must still be bound when set.
    auto other = MakeTexture(h.device.get(), 2, 2, 1);
    FillRows(other.get(), 0, {0xFF00FF00u, 0xFF00FF00u});
    DrawTexturedQuad(h.device.get(), other.get());
    EXPECT_EQ(Read(h.device.get()).at(10, 10), 0xFF00FF00u);
    // Without a texture the name is 0, which GL never hands out for a texture object.
    EXPECT_EQ(GLTextureName(nullptr), 0u);
    ExpectNoGlError();
}

}  // namespace
}  // namespace vellmora::d3d9::test
