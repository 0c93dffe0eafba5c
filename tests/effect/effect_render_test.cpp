// Effects compiled from files and drawn on a headless device; results are read back as pixels.
#include <d3d9_frame_statistics.h>
#include <d3dx9.h>
#include <d3dx9_deferred.h>

#include <gtest/gtest.h>

#include "d3d9_test_support.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// Width and height of the target. It is small enough to check pixel by pixel, and as a power of
// two it keeps whole-pixel clip coordinates exact: one pixel is 2 / 16 = 0.125 wide.
constexpr UINT kSize = 16;
constexpr DWORD kCompileFlags = D3DXSHADER_NO_PRESHADER | D3DXFX_NOT_CLONEABLE;

std::string DataPath(const char* name) { return std::string(VELLMORA_EFFECT_TEST_DATA) + "/" + name; }

// Takes null as empty text, so that it can be streamed into a failure message even when a call
// gave no error buffer. Otherwise the buffer has to hold zero-terminated text.
std::string BufferText(ID3DXBuffer* buffer) {
    return buffer == nullptr ? "" : static_cast<const char*>(buffer->GetBufferPointer());
}

// Channels from 0 to 1, which ExpectColour scales to bytes.
struct Colour {
    float r, g, b;
};

// Holds a headless device, one quad and at most one effect in raw pointers that TearDown releases.
// Load puts the effect into effect_, which Draw and DrawAll use, so a test that loads a second one
// first has to release the old effect and null the pointer.
class EffectOnDevice : public ::testing::Test {
protected:
    void SetUp() override {
        vellmora::d3d9::test::DeviceOptions options;
        options.width = kSize;
        options.height = kSize;
        vellmora::d3d9::test::HeadlessDevice headless(options);
        ASSERT_NE(headless.device, nullptr);
        // Kept because Reset needs the presentation parameters again.
        params_ = headless.params;
        // Ownership moves to the fixture here, since headless goes out of scope at the end of
        // SetUp.
        d3d_ = headless.d3d.release();
        device_ = headless.device.release();
        // One position of three floats, 12 bytes in all, which is the stride that the draws pass
        // to SetStreamSource.
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                              D3DDECL_END()};
        ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration_), D3D_OK);
        MakeQuad(-1, 1, 1, -1);
        // Without culling, the winding of the quad's two triangles cannot make them vanish.
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    // The quad drawn by Draw, corners in clip space.
    void MakeQuad(float left, float top, float right, float bottom) {
        // CreateVertexBuffer overwrites quad_, so the earlier buffer has to be released first. A
        // test may call this as often as it needs another shape.
        if (quad_ != nullptr) quad_->Release();
        // Two triangles that share the diagonal from bottom left to top right. The depth of 0.5
        // lies in the middle of the range, in front of the cleared depth of 1.
        const float quad[] = {left, bottom, 0.5f, left, top, 0.5f, right, top, 0.5f,
                              left, bottom, 0.5f, right, top, 0.5f, right, bottom, 0.5f};
        ASSERT_EQ(device_->CreateVertexBuffer(sizeof(quad), 0, 0, D3DPOOL_MANAGED, &quad_, nullptr), D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(quad_->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, quad, sizeof(quad));
        quad_->Unlock();
    }

    void TearDown() override {
        // The order is the reverse of creation: what the device made goes before the device, and
        // the device before d3d_. Pointers that are still null, as after a SetUp that stopped
        // early, are skipped.
        for (IUnknown* object : std::initializer_list<IUnknown*>{effect_, quad_, declaration_, device_, d3d_}) {
            if (object != nullptr) object->Release();
        }
    }

    // Returns the pointer kept in effect_ without an extra reference, so the caller must not
    // release it on its own. A failed compile is reported with the compiler's text; tests compare
    // the result with null to stop before they use it.
    ID3DXEffect* Load(const char* name, const D3DXMACRO* macros = nullptr) {
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXCreateEffectFromFileA(device_, DataPath(name).c_str(), macros, nullptr, kCompileFlags,
                                                     nullptr, &effect_, &errors);
        EXPECT_EQ(hr, D3D_OK) << BufferText(errors);
        if (errors != nullptr) errors->Release();
        return effect_;
    }

    // Draws every pass of the technique over a black target and returns the centre pixel.
    DWORD Draw(const char* technique, UINT* passCount = nullptr) {
        const std::vector<DWORD> pixels = DrawAll(technique, passCount);
        // The pixels are stored row by row, so row 8, column 8 is index 8 * 16 + 8 = 136. A
        // readback of another size gives 0 instead of an index out of range.
        return pixels.size() == kSize * kSize ? pixels[kSize / 2 * kSize + kSize / 2] : 0;
    }

    // Draws the quad once per pass and reads the target back after EndScene. The clear to 0
    // matters twice: uncovered pixels stay black, and additive passes start their sum from
    // nothing. passCount, when given, receives the number Begin reported.
    std::vector<DWORD> DrawAll(const char* technique, UINT* passCount = nullptr) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        EXPECT_EQ(device_->BeginScene(), D3D_OK);
        EXPECT_EQ(effect_->SetTechnique(effect_->GetTechniqueByName(technique)), D3D_OK);
        device_->SetVertexDeclaration(declaration_);
        device_->SetStreamSource(0, quad_, 0, 12);
        UINT passes = 0;
        EXPECT_EQ(effect_->Begin(&passes, 0), D3D_OK);
        for (UINT p = 0; p < passes; ++p) {
            EXPECT_EQ(effect_->BeginPass(p), D3D_OK);
            EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
            effect_->EndPass();
        }
        effect_->End();
        device_->EndScene();
        if (passCount != nullptr) *passCount = passes;
        return vellmora::d3d9::test::Read(device_).argb;
    }

    // Red lies in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; alpha is not looked at. Two
    // steps of tolerance cover rounding: 0.25 asks for 63.75, so the bytes 62 to 65 pass.
    static void ExpectColour(DWORD pixel, Colour expected) {
        const float channels[3] = {static_cast<float>((pixel >> 16) & 0xFF), static_cast<float>((pixel >> 8) & 0xFF),
                                   static_cast<float>(pixel & 0xFF)};
        const float wanted[3] = {expected.r * 255, expected.g * 255, expected.b * 255};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(channels[i], wanted[i], 2.0f) << "channel " << i << std::hex << " pixel " << pixel;
    }

    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
    IDirect3DVertexBuffer9* quad_ = nullptr;
    ID3DXEffect* effect_ = nullptr;
    D3DPRESENT_PARAMETERS params_{};
};

TEST_F(EffectOnDevice, CompileErrorsNameTheFileAndLine) {
    struct Case {
        const char* file;
        std::string expected;
    };
    // Each expected text is the beginning of the message: the path, then line and column. The
    // first case stops after the line, which leaves the column and the wording open.
    const Case cases[] = {
        {"syntax_error.fx", DataPath("syntax_error.fx") + "(7,"},
        {"undeclared.fx", DataPath("undeclared.fx") + "(7,21): error: 'brightness' : unknown variable"},
        {"fx_syntax_error.fx", DataPath("fx_syntax_error.fx") + "(8,19): error: unknown state value 'maybe'"},
    };
    for (const Case& c : cases) {
        ID3DXBuffer* errors = nullptr;
        // Failing HRESULTs are negative, so this accepts any error code; the text is what the test
        // pins down.
        EXPECT_LT(D3DXCreateEffectFromFileA(device_, DataPath(c.file).c_str(), nullptr, nullptr, kCompileFlags, nullptr,
                                            &effect_, &errors),
                  0);
        EXPECT_EQ(effect_, nullptr);
        ASSERT_NE(errors, nullptr) << c.file;
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means that the message begins with the expected text.
        EXPECT_EQ(BufferText(errors).rfind(c.expected, 0), 0u) << BufferText(errors);
        errors->Release();
    }
}

// A crash while compiling has to come back as an ordinary failed call, with the test process still
// running to check it. The whole text is compared here, from the path to the closing line feed.
TEST_F(EffectOnDevice, CrashOfTheHlslFrontEndComesBackAsCompilerText) {
    ID3DXBuffer* errors = nullptr;
    const std::string path = DataPath("hostile/front_end_crashes/empty_struct.fx");
    EXPECT_EQ(D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, kCompileFlags, nullptr, &effect_,
                                        &errors),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(effect_, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(BufferText(errors), path + "(4,39): error: the HLSL compiler crashed (signal 11, Segmentation fault)\n");
    errors->Release();
}

// Without a file there is nothing to report a line of, so errors has to stay null; a file that
// exists but is broken has to give text instead.
TEST_F(EffectOnDevice, MissingFileFailsWithoutErrorBuffer) {
    ID3DXBuffer* errors = nullptr;
    EXPECT_LT(D3DXCreateEffectFromFileA(device_, DataPath("absent.fx").c_str(), nullptr, nullptr, kCompileFlags,
                                        nullptr, &effect_, &errors),
              0);
    EXPECT_EQ(effect_, nullptr);
    EXPECT_EQ(errors, nullptr);
}

TEST_F(EffectOnDevice, BrokenFilesFailWithAnErrorBuffer) {
    std::ifstream original(DataPath("values.fx"), std::ios::binary);
    const std::string valid((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    // The third input starts with a zero byte, which would end a plain C string at once, so its
    // length of 16 is passed explicitly.
    std::vector<std::string> inputs = {"", " \n\t\n", std::string("\0\x01\xff\xfe garbage {{{", 16),
                                       "technique { pass { VertexShader = compile vs_2_0 ; } }"};
    // Cuts the valid file after 101, 502, 903 and so on bytes, so that the text stops at many
    // different places. Each cut has to fail like the other inputs.
    for (std::size_t length = 101; length < valid.size(); length += 401) inputs.push_back(valid.substr(0, length));
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "vellmora_effect_broken.fx";
    for (const std::string& input : inputs) {
        // The temporary stream closes with this statement, so the compile below reads the finished
        // file; trunc removes what a longer input left behind.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << input;
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXCreateEffectFromFileA(device_, file.string().c_str(), nullptr, nullptr, kCompileFlags,
                                                     nullptr, &effect_, &errors);
        EXPECT_LT(hr, 0) << input;
        EXPECT_EQ(effect_, nullptr);
        ASSERT_NE(errors, nullptr) << input;
        // Even an empty file has to give a message that starts with its path and an opening
        // parenthesis.
        EXPECT_EQ(BufferText(errors).rfind(file.string() + "(", 0), 0u) << BufferText(errors);
        errors->Release();
    }
    std::filesystem::remove(file);
}

TEST_F(EffectOnDevice, ContentEffectsCompileWithTheirTechniquesAndParameters) {
    struct Case {
        const char* file;
        std::vector<const char*> techniques;
        std::vector<const char*> parameters;
    };
    // Shared by both Blinn-Phong files. The last entry is a member path, so the lookup has to
    // reach into the structure and not only find top-level names.
    const std::vector<const char*> lighting = {"worldMatrix", "worldInverseTransposeMatrix", "worldViewProjectionMatrix",
                                               "cameraPos", "globalAmbient", "lights", "material", "colorMapTexture",
                                               "material.shininess"};
    const Case cases[] = {
        {"ambient.fx", {"AmbientLighting"}, {"worldViewProjectionMatrix", "ambientIntensity", "ambientColor"}},
        {"blinn_phong_sm20.fx", {"PerPixelPointLightingSinglePass", "PerPixelPointLightingMultiPass"}, lighting},
        {"blinn_phong_sm30.fx", {"PerPixelPointLighting"}, lighting},
    };
    const char* source = std::getenv("VELLMORA_SOURCE_DIR");
    // The environment decides where the repository lies; without it the root is taken as three
    // folders above the test data.
    const std::string root = source != nullptr ? source : VELLMORA_EFFECT_TEST_DATA "/../../..";
    for (const Case& c : cases) {
        ID3DXBuffer* errors = nullptr;
        const std::string path = root + "/Content/Shaders/" + c.file;
        ASSERT_EQ(D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, kCompileFlags, nullptr, &effect_,
                                            &errors),
                  D3D_OK)
            << BufferText(errors);
        if (errors != nullptr) errors->Release();
        for (const char* t : c.techniques) EXPECT_NE(effect_->GetTechniqueByName(t), nullptr) << c.file << " " << t;
        for (const char* p : c.parameters) EXPECT_NE(effect_->GetParameterByName(nullptr, p), nullptr) << c.file << " " << p;
        // effect_ is used again for the next file, so the reference is dropped here; the null also
        // keeps TearDown from releasing the last effect twice.
        effect_->Release();
        effect_ = nullptr;
    }
}

TEST_F(EffectOnDevice, NonSymmetricMatrixGivesRowVectorTimesMatrix) {
    ASSERT_NE(Load("values.fx"), nullptr);
    // Row r, column c; v * M with v = (1, 0.5, 0.25, 1) from the file's initial value.
    D3DXMATRIX m(0.1f, 0.0f, 0.3f, 0.0f,  //
                 0.0f, 0.8f, 0.2f, 0.0f,  //
                 0.4f, 0.0f, 0.0f, 0.0f,  //
                 0.2f, 0.1f, 0.05f, 1.0f);
    ASSERT_EQ(effect_->SetMatrix("probeMatrix", &m), D3D_OK);
    const float v[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    Colour expected{};
    float* out[3] = {&expected.r, &expected.g, &expected.b};
    for (int c = 0; c < 3; ++c) {
        // Column c of the result is the sum over r of v[r] * m[r][c]. Red is 1 * 0.1 + 0.5 * 0 +
        // 0.25 * 0.4 + 1 * 0.2 = 0.4, and green and blue come to 0.5 and 0.45. A transposed matrix
        // would give a red of 0.175, far outside the tolerance.
        for (int r = 0; r < 4; ++r) *out[c] += v[r] * m.m[r][c];
    }
    ExpectColour(Draw("MatrixInVertexShader"), expected);
    ExpectColour(Draw("MatrixInPixelShader"), expected);
    D3DXMATRIX back;
    ASSERT_EQ(effect_->GetMatrix("probeMatrix", &back), D3D_OK);
    // The two mirrored elements hold different numbers, so a getter that transposed the matrix
    // would be caught here.
    EXPECT_EQ(back._13, 0.3f);
    EXPECT_EQ(back._31, 0.4f);
}

TEST_F(EffectOnDevice, StructMemberArrayElementAndInitialValueReachTheShader) {
    ASSERT_NE(Load("values.fx"), nullptr);
    const float diffuse[4] = {0.2f, 0.6f, 0.4f, 1.0f};
    ASSERT_EQ(effect_->SetValue("material.diffuse", diffuse, sizeof(diffuse)), D3D_OK);
    ExpectColour(Draw("StructMember"), {0.2f, 0.6f, 0.4f});

    const D3DXHANDLE element = effect_->GetParameterElement("lights", 1);
    ASSERT_NE(element, nullptr);
    const D3DXHANDLE colour = effect_->GetParameterByName(element, "colour");
    ASSERT_NE(colour, nullptr);
    const float light[4] = {0.9f, 0.3f, 0.1f, 1.0f};
    ASSERT_EQ(effect_->SetValue(colour, light, sizeof(light)), D3D_OK);
    const float other[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    // The neighbouring element gets a clearly different colour: a shader that read element 0
    // instead of 1 would draw (0, 1, 1).
    effect_->SetValue(effect_->GetParameterByName(effect_->GetParameterElement("lights", 0), "colour"), other, 16);
    // The radius is another member of the same element; writing it must leave the colour set above
    // as it is.
    ASSERT_EQ(effect_->SetFloat(effect_->GetParameterByName(element, "radius"), 7.0f), D3D_OK);
    ExpectColour(Draw("ArrayElement"), {0.9f, 0.3f, 0.1f});

    // Nothing in this test sets the colour drawn here, so it has to come from the initial value in
    // the effect file.
    ExpectColour(Draw("InitialValue"), {0.25f, 0.5f, 0.75f});
}

TEST_F(EffectOnDevice, TexturesAndEdgesFollowDirect3D9Conventions) {
    ASSERT_NE(Load("values.fx"), nullptr);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const DWORD texels[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
    for (int row = 0; row < 2; ++row) {
        // Rows are copied one at a time because Pitch, the distance between rows in memory, may be
        // larger than the 8 bytes of two texels.
        std::memcpy(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch, texels[row], sizeof(texels[row]));
    }
    texture->UnlockRect(0);
    ASSERT_EQ(effect_->SetTexture("colourTexture", texture), D3D_OK);
    texture->Release();  // the effect holds its own reference
    const std::vector<DWORD> pixels = DrawAll("Textured");
    ASSERT_EQ(pixels.size(), kSize * kSize);
    // The four samples lie well inside the four quarters of the target, away from the texel
    // borders in its middle: red and green above, blue and white below. The mask drops alpha.
    EXPECT_EQ(pixels[2 * kSize + 2] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[2 * kSize + 13] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixels[13 * kSize + 2] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixels[13 * kSize + 13] & 0xFFFFFF, 0xFFFFFFu);

    // Screen x and y from -0.3 to 3.3 in Direct3D 9 pixels: the centres 0..3 are inside (GL's
    // own half-integer centres would give three rows and columns, not four).
    auto clipX = [](float x) { return x / (kSize / 2.0f) - 1.0f; };
    // Screen y runs down while clip y runs up, hence the opposite sign. A screen coordinate of 3.3
    // becomes 3.3 / 8 - 1 = -0.5875 in x and 0.5875 in y.
    auto clipY = [](float y) { return 1.0f - y / (kSize / 2.0f); };
    MakeQuad(clipX(-0.3f), clipY(-0.3f), clipX(3.3f), clipY(3.3f));
    const std::vector<DWORD> edges = DrawAll("InitialValue");
    ASSERT_EQ(edges.size(), kSize * kSize);
    // Only the first row and the first column are checked: pixels 0 to 3 have to be lit, 4 and 5
    // dark. The drawn colour is not black, so anything but zero means covered.
    for (UINT i = 0; i < 6; ++i) {
        const bool inside = i < 4;
        EXPECT_EQ((edges[i] & 0xFFFFFF) != 0, inside) << "column " << i;
        EXPECT_EQ((edges[i * kSize] & 0xFFFFFF) != 0, inside) << "row " << i;
    }
}

TEST_F(EffectOnDevice, GreyscaleJpegIsAnL8TextureThatSamplesGreyInEveryChannel) {
    ASSERT_NE(Load("values.fx"), nullptr);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device_, DataPath("grey_halves.jpg").c_str(), &texture), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    // The file has one channel, and the loader has to keep it as a luminance format instead of
    // widening it to colour.
    EXPECT_EQ(desc.Format, D3DFMT_L8);
    ASSERT_EQ(effect_->SetTexture("colourTexture", texture), D3D_OK);
    texture->Release();
    // Left half grey 64, right half grey 192, opaque.
    const std::vector<DWORD> pixels = DrawAll("Textured");
    ASSERT_EQ(pixels.size(), kSize * kSize);
    // Columns 3 and 12 lie in the middle of the halves, away from the seam at column 8. JPEG is
    // lossy, so the level may be off by 3; the three channels have to agree exactly, since one
    // stored value feeds them all.
    for (const auto& [x, grey] : {std::pair<UINT, int>{3, 64}, std::pair<UINT, int>{12, 192}}) {
        const DWORD pixel = pixels[8 * kSize + x];
        EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), grey, 3) << std::hex << pixel;
        EXPECT_EQ((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF) << std::hex << pixel;
        EXPECT_EQ((pixel >> 16) & 0xFF, pixel & 0xFF) << std::hex << pixel;
    }
}

// Direct3D 9's top-left rule with pixel centres on integers: a centre on a top or left edge is
// inside, one on a bottom or right edge is not, so a quad [x0, x1) x [y0, y1) in pixels lights
// exactly those pixels.
TEST_F(EffectOnDevice, QuadsOnIntegerEdgesLightExactlyTheirPixels) {
    ASSERT_NE(Load("values.fx"), nullptr);
    // Rectangles in pixels, right and bottom exclusive. Between them they touch all four borders
    // of the target, where a coverage error of one pixel would otherwise stay hidden off screen.
    const struct {
        const char* what;
        int left, top, right, bottom;
    } cases[] = {
        {"one pixel", 7, 3, 8, 4},
        {"the last row", 0, kSize - 1, kSize, kSize},
        {"a full-height column", 5, 0, 6, kSize},
        {"the first row", 0, 0, kSize, 1},
        {"the last column", kSize - 1, 0, kSize, kSize},
        {"a block", 2, 4, 6, 9},
    };
    // Dividing by 8, a power of two, keeps these edges exact, so the quad's edges fall right on
    // the pixel centres: x = 7 gives -0.125 and x = 8 gives 0.
    auto clipX = [](int x) { return static_cast<float>(x) / (kSize / 2.0f) - 1.0f; };
    auto clipY = [](int y) { return 1.0f - static_cast<float>(y) / (kSize / 2.0f); };
    for (const auto& c : cases) {
        MakeQuad(clipX(c.left), clipY(c.top), clipX(c.right), clipY(c.bottom));
        const std::vector<DWORD> pixels = DrawAll("InitialValue");
        ASSERT_EQ(pixels.size(), kSize * kSize);
        for (int y = 0; y < static_cast<int>(kSize); ++y) {
            for (int x = 0; x < static_cast<int>(kSize); ++x) {
                // Every pixel of the target is compared, not only those of the rectangle, so light
                // that spills over an edge fails as surely as a missing pixel.
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                EXPECT_EQ((pixels[static_cast<std::size_t>(y) * kSize + x] & 0xFFFFFF) != 0, inside)
                    << c.what << ": pixel " << x << "," << y;
            }
        }
    }
}

TEST_F(EffectOnDevice, TwoPassAdditiveTechniqueRendersTheSum) {
    ASSERT_NE(Load("values.fx"), nullptr);
    const D3DXVECTOR4 first(0.25f, 0.5f, 0.0f, 1.0f);
    const D3DXVECTOR4 second(0.5f, 0.25f, 0.5f, 1.0f);
    ASSERT_EQ(effect_->SetVector("firstColour", &first), D3D_OK);
    ASSERT_EQ(effect_->SetVector("secondColour", &second), D3D_OK);
    UINT passes = 0;
    // The passes add up to 0.25 + 0.5, 0.5 + 0.25 and 0 + 0.5. No sum goes beyond 1, so clamping
    // cannot hide a pass that was drawn twice or lost.
    ExpectColour(Draw("Additive", &passes), {0.75f, 0.75f, 0.5f});
    EXPECT_EQ(passes, 2u);
}

TEST_F(EffectOnDevice, EndRestoresTheStatesThePassesChanged) {
    ASSERT_NE(Load("values.fx"), nullptr);
    // Known values for the states checked after End. The destination blend differs from the
    // D3DBLEND_ONE that the pass sets, so a restore that did not happen shows.
    const std::pair<D3DRENDERSTATETYPE, DWORD> before[] = {{D3DRS_ZENABLE, D3DZB_TRUE},
                                                           {D3DRS_ZWRITEENABLE, TRUE},
                                                           {D3DRS_ALPHABLENDENABLE, FALSE},
                                                           {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                                           {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                                           {D3DRS_BLENDOP, D3DBLENDOP_ADD}};
    for (const auto& [state, value] : before) device_->SetRenderState(state, value);
    ASSERT_EQ(effect_->SetTechnique("Additive"), D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect_->BeginPass(1), D3D_OK);
    DWORD value = 0;
    // Reading the state inside the pass shows that the pass did change it; otherwise the
    // comparison after End would also hold for passes that set nothing.
    device_->GetRenderState(D3DRS_DESTBLEND, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ONE));
    effect_->EndPass();
    // The passes run in the order 1, 0, so End has to return to the states from before Begin,
    // whichever pass was the last one.
    ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
    effect_->EndPass();
    // No pass sets the fill mode: what the program sets between Begin and End stays.
    ASSERT_EQ(device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME), D3D_OK);
    ASSERT_EQ(effect_->End(), D3D_OK);
    for (const auto& [state, expected] : before) {
        device_->GetRenderState(state, &value);
        EXPECT_EQ(value, expected) << "state " << state;
    }
    device_->GetRenderState(D3DRS_FILLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DFILL_WIREFRAME)) << "End put back a state no pass set";
}

// The sampler's states are the device's between Begin and End; End puts the earlier ones back
// unless Begin was told not to save them.
TEST_F(EffectOnDevice, EndRestoresTheSamplerStatesUnlessToldNotToSaveThem) {
    ASSERT_NE(Load("values.fx"), nullptr);
    // The flags handed to Begin, and whether End is then expected to put the earlier sampler
    // states back.
    const struct {
        DWORD flags;
        bool restored;
    } cases[] = {{0, true}, {D3DXFX_DONOTSAVESAMPLERSTATE, false}, {D3DXFX_DONOTSAVESTATE, false}};
    // Each value here differs from the one at the same index in effect, so the two outcomes after
    // End can be told apart. The last loop pairs the arrays by index, so their order has to stay
    // the same.
    const std::pair<D3DSAMPLERSTATETYPE, DWORD> before[] = {{D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},
                                                            {D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR},
                                                            {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                                                            {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                                                            {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR}};
    const std::pair<D3DSAMPLERSTATETYPE, DWORD> effect[] = {{D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
                                                            {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
                                                            {D3DSAMP_MINFILTER, D3DTEXF_POINT},
                                                            {D3DSAMP_MAGFILTER, D3DTEXF_POINT},
                                                            {D3DSAMP_MIPFILTER, D3DTEXF_NONE}};
    ASSERT_EQ(effect_->SetTechnique("Textured"), D3D_OK);
    for (const auto& c : cases) {
        // Set anew for each row, because a row that does not restore leaves the effect's states on
        // the device.
        for (const auto& [state, value] : before) ASSERT_EQ(device_->SetSamplerState(0, state, value), D3D_OK);
        UINT passes = 0;
        ASSERT_EQ(effect_->Begin(&passes, c.flags), D3D_OK);
        ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
        DWORD value = 0;
        for (const auto& [state, expected] : effect) {
            device_->GetSamplerState(0, state, &value);
            EXPECT_EQ(value, expected) << "flags " << c.flags << ", state " << state << " in the pass";
        }
        effect_->EndPass();
        ASSERT_EQ(effect_->End(), D3D_OK);
        for (std::size_t i = 0; i < std::size(before); ++i) {
            device_->GetSamplerState(0, before[i].first, &value);
            EXPECT_EQ(value, c.restored ? before[i].second : effect[i].second)
                << "flags " << c.flags << ", state " << before[i].first << " after End";
        }
    }
}

// Names reach the same parameter whichever way they are given: full names, member paths under
// a parent, handles; and a name buffer reused for another name finds the other parameter.
TEST_F(EffectOnDevice, NamesPathsAndReusedNameBuffersFindTheirOwnParameters) {
    ASSERT_NE(Load("values.fx"), nullptr);
    const D3DXHANDLE lights = effect_->GetParameterByName(nullptr, "lights");
    const D3DXHANDLE second = effect_->GetParameterElement(lights, 1);
    ASSERT_NE(second, nullptr);
    // Each row names one parameter twice, by its full path and by a parent with the rest of the
    // path. A null parent starts at the top level.
    const struct {
        const char* full;
        D3DXHANDLE parent;
        const char* member;
    } paths[] = {
        {"lights[1].colour", second, "colour"},
        {"lights[2].radius", effect_->GetParameterElement(lights, 2), "radius"},
        {"material.shininess", nullptr, "material.shininess"},
        {"material.diffuse", effect_->GetParameterByName(nullptr, "material"), "diffuse"},
    };
    for (const auto& p : paths) {
        const D3DXHANDLE byPath = effect_->GetParameterByName(p.parent, p.member);
        EXPECT_NE(byPath, nullptr) << p.full;
        // Handles are compared, not values: both ways have to end at the same parameter.
        EXPECT_EQ(byPath, effect_->GetParameterByName(nullptr, p.full)) << p.full;
    }
    EXPECT_EQ(effect_->GetParameterByName(second, "colour.x"), nullptr) << "components are no parameters";

    // All three names below are written into this one buffer, so their address is the same each
    // time. A lookup that trusted the address alone would send the second colour to the first
    // parameter.
    char name[32] = "firstColour";
    const D3DXVECTOR4 first(0.25f, 0.5f, 0.75f, 1.0f), other(1.0f, 0.0f, 0.5f, 1.0f);
    ASSERT_EQ(effect_->SetVector(name, &first), D3D_OK);
    std::strcpy(name, "secondColour");
    ASSERT_EQ(effect_->SetVector(name, &other), D3D_OK);
    std::strcpy(name, "noSuchColour");
    // The unknown name has to fail although the buffer named a valid parameter just before; the
    // reads below show that both colours kept their values.
    EXPECT_LT(effect_->SetVector(name, &other), 0);
    D3DXVECTOR4 read;
    ASSERT_EQ(effect_->GetVector("firstColour", &read), D3D_OK);
    EXPECT_EQ(read, first);
    ASSERT_EQ(effect_->GetVector("secondColour", &read), D3D_OK);
    EXPECT_EQ(read, other);

    // One member-name buffer, rewritten and passed with parents of both structures in turn.
    const D3DXHANDLE material = effect_->GetParameterByName(nullptr, "material");
    // Names come back under parents that lack them: "diffuse" belongs to material but not to a
    // light, "colour" to a light but not to material. An answer remembered without its parent
    // would be wrong in these rows.
    const struct {
        D3DXHANDLE parent;
        const char* member;
        const char* full;  // null: the parent has no such member
    } members[] = {
        {material, "diffuse", "material.diffuse"},
        {effect_->GetParameterElement(lights, 0), "diffuse", nullptr},
        {effect_->GetParameterElement(lights, 0), "colour", "lights[0].colour"},
        {effect_->GetParameterElement(lights, 2), "colour", "lights[2].colour"},
        {material, "colour", nullptr},
        {material, "shininess", "material.shininess"},
        {effect_->GetParameterElement(lights, 1), "radius", "lights[1].radius"},
        {effect_->GetParameterElement(lights, 1), "pos", "lights[1].pos"},
    };
    char member[32];
    // In the second round every name has been looked up before, so remembered answers are tested
    // as well as first ones.
    for (int round = 0; round < 2; ++round) {
        for (const auto& m : members) {
            std::strcpy(member, m.member);
            const D3DXHANDLE expected = m.full != nullptr ? effect_->GetParameterByName(nullptr, m.full) : nullptr;
            EXPECT_EQ(effect_->GetParameterByName(m.parent, member), expected) << m.member << " round " << round;
            // Two failed lookups would also compare equal, so a row with a full name has to find
            // something.
            if (m.full != nullptr) {
                EXPECT_NE(expected, nullptr) << m.full;
            }
        }
    }

    // The same literals passed as they are: after the first lookup each is known by its
    // address, and still checked against the members of the parent it comes with.
    for (int round = 0; round < 2; ++round) {
        for (const auto& m : members) {
            const D3DXHANDLE expected = m.full != nullptr ? effect_->GetParameterByName(nullptr, m.full) : nullptr;
            EXPECT_EQ(effect_->GetParameterByName(m.parent, m.member), expected) << m.member << " literal, round " << round;
        }
    }

    // Likewise one technique-name buffer; the technique expected is found by its description.
    const auto techniqueNamed = [&](const char* wanted) -> D3DXHANDLE {
        // Goes through the techniques by index and compares their descriptions, so it does not
        // depend on the name lookup it is there to check.
        D3DXEFFECT_DESC effectDesc{};
        effect_->GetDesc(&effectDesc);
        for (UINT i = 0; i < effectDesc.Techniques; ++i) {
            D3DXTECHNIQUE_DESC desc{};
            effect_->GetTechniqueDesc(effect_->GetTechnique(i), &desc);
            if (std::strcmp(desc.Name, wanted) == 0) return effect_->GetTechnique(i);
        }
        return nullptr;
    };
    char technique[32];
    // "Textured" comes a second time right after a name that does not exist, so a failed lookup
    // must not spoil the next one in the same buffer.
    for (const char* t : {"Textured", "Additive", "NoSuchTechnique", "Textured", "StructMember"}) {
        std::strcpy(technique, t);
        EXPECT_EQ(effect_->GetTechniqueByName(technique), techniqueNamed(t)) << t;
    }
    // If the helper found nothing, each comparison above could pass as null against null; this
    // rules that out.
    EXPECT_NE(techniqueNamed("Additive"), nullptr);
}

TEST_F(EffectOnDevice, PassWithAStateTheDeviceRefusesFailsAndLeavesTheStateAlone) {
    ASSERT_NE(Load("refused_state.fx"), nullptr);
    ASSERT_EQ(effect_->SetTechnique("RefusedCullMode"), D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    // The refused state has to show here and not at the draw. EndPass is left out because the pass
    // never began, yet End still has to succeed.
    EXPECT_EQ(effect_->BeginPass(0), D3DERR_INVALIDCALL);
    DWORD cull = 0;
    device_->GetRenderState(D3DRS_CULLMODE, &cull);
    // SetUp turned culling off, so this is the value that the refused pass must leave in place.
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(effect_->End(), D3D_OK);
}

TEST_F(EffectOnDevice, UnknownNamesGiveNullHandlesAndFailingCalls) {
    ASSERT_NE(Load("values.fx"), nullptr);
    EXPECT_EQ(effect_->GetTechniqueByName("NoSuchTechnique"), nullptr);
    // The null handle from the failed lookup is passed straight on and has to be refused, as is
    // the unknown name itself in the next call.
    EXPECT_LT(effect_->SetTechnique(effect_->GetTechniqueByName("NoSuchTechnique")), 0);
    EXPECT_LT(effect_->SetTechnique("NoSuchTechnique"), 0);
    EXPECT_EQ(effect_->GetParameterByName(nullptr, "noSuchParameter"), nullptr);
    // lights has three elements, 0 to 2, so index 3 is the first one past the end.
    EXPECT_EQ(effect_->GetParameterElement("lights", 3), nullptr);
    EXPECT_EQ(effect_->GetParameterByName(effect_->GetParameterElement("lights", 0), "nope"), nullptr);
    const float four[4] = {1, 1, 1, 1};
    EXPECT_LT(effect_->SetValue(nullptr, four, 16), 0);
    EXPECT_LT(effect_->SetFloat(nullptr, 1.0f), 0);
    EXPECT_LT(effect_->SetMatrix("material", nullptr), 0);
    EXPECT_LT(effect_->SetFloat("material", 1.0f), 0);  // a structure is no scalar
    // The failed calls changed nothing.
    float colour[4] = {};
    ASSERT_EQ(effect_->GetValue("initialColour", colour, 16), D3D_OK);
    EXPECT_EQ(colour[2], 0.75f);
    LPCSTR uiName = nullptr;
    ASSERT_EQ(effect_->GetString(effect_->GetAnnotationByName("probeMatrix", "UIName"), &uiName), D3D_OK);
    EXPECT_STREQ(uiName, "Probe matrix");
    // A technique's annotation is a parameter like a parameter's.
    const D3DXHANDLE purpose = effect_->GetAnnotationByName(effect_->GetTechniqueByName("Additive"), "Purpose");
    ASSERT_NE(purpose, nullptr);
    LPCSTR purposeText = nullptr;
    ASSERT_EQ(effect_->GetString(purpose, &purposeText), D3D_OK);
    EXPECT_STREQ(purposeText, "sum of two passes");
    D3DXPARAMETER_DESC purposeDesc{};
    ASSERT_EQ(effect_->GetParameterDesc(purpose, &purposeDesc), D3D_OK);
    EXPECT_STREQ(purposeDesc.Name, "Purpose");
}

// SetValue as D3DX has it: fewer bytes than the parameter holds fail and change nothing, more
// are accepted and only the parameter's own bytes are taken.
TEST_F(EffectOnDevice, SetValueRefusesTooFewBytesAndTakesTheParametersSizeOfMore) {
    ASSERT_NE(Load("values.fx"), nullptr);
    // bytes is the full size of the parameter. One light takes 32 bytes, so the array of three
    // takes 96; material is nine floats, 36 bytes.
    const struct {
        const char* what;
        const char* name;
        UINT bytes;
    } cases[] = {
        {"scalar", "material.shininess", 4},  {"vector", "firstColour", 16},
        {"matrix", "probeMatrix", 64},        {"array of structures", "lights", 3 * 32},
        {"structure", "material", 9 * 4},
    };
    for (const auto& c : cases) {
        // All three buffers are four floats longer than the parameter, so the calls with 16 extra
        // bytes stay inside them.
        std::vector<float> before(c.bytes / 4 + 4, -1.0f), value(c.bytes / 4 + 4), back(c.bytes / 4 + 4, 0.0f);
        // Multiples of 0.125 are exact in a float, so the values can be compared for equality
        // after the round trip. None of them is -1 or 0, the two marks used for old and untouched
        // content.
        for (std::size_t i = 0; i < value.size(); ++i) value[i] = 0.125f * static_cast<float>(i + 1);
        ASSERT_EQ(effect_->SetValue(c.name, before.data(), c.bytes), D3D_OK) << c.what;

        // Four bytes short is one float too few. The first float would fit, so finding -1 there
        // afterwards shows that nothing was copied before the refusal.
        EXPECT_EQ(effect_->SetValue(c.name, value.data(), c.bytes - 4), D3DERR_INVALIDCALL) << c.what;
        ASSERT_EQ(effect_->GetValue(c.name, back.data(), c.bytes), D3D_OK) << c.what;
        EXPECT_EQ(back[0], -1.0f) << c.what << ": a refused value was written";

        EXPECT_EQ(effect_->SetValue(c.name, value.data(), c.bytes + 16), D3D_OK) << c.what;
        // The buffer is offered as larger than the parameter; the floats behind the parameter's
        // own bytes have to keep the 0 they started with.
        ASSERT_EQ(effect_->GetValue(c.name, back.data(), c.bytes + 16), D3D_OK) << c.what;
        for (std::size_t i = 0; i < c.bytes / 4; ++i) EXPECT_EQ(back[i], value[i]) << c.what << " float " << i;
        for (std::size_t i = c.bytes / 4; i < back.size(); ++i) {
            EXPECT_EQ(back[i], 0.0f) << c.what << ": GetValue wrote past the parameter at float " << i;
        }
    }
    // The bytes after the vector did not spill into the parameter declared after it.
    float second[4] = {};
    ASSERT_EQ(effect_->GetValue("secondColour", second, sizeof(second)), D3D_OK);
    EXPECT_EQ(second[0], 0.0f);
}

// SetFloat sets scalars only: on a vector it fails and leaves the value as it was.
TEST_F(EffectOnDevice, SetFloatOnAVectorFailsAndChangesNothing) {
    ASSERT_NE(Load("values.fx"), nullptr);
    const D3DXHANDLE firstPos = effect_->GetParameterByName(effect_->GetParameterElement("lights", 0), "pos");
    // D3DXHANDLE is a string pointer type, so names and handles can stand in one array. The three
    // parameters have two, three and four components, so no width of vector passes as a scalar.
    const D3DXHANDLE vectors[] = {"probeOffset", firstPos, "probeVector"};
    for (const D3DXHANDLE vector : vectors) {
        D3DXVECTOR4 before;
        ASSERT_EQ(effect_->GetVector(vector, &before), D3D_OK);
        EXPECT_EQ(effect_->SetFloat(vector, 9.0f), D3DERR_INVALIDCALL);
        D3DXVECTOR4 after;
        ASSERT_EQ(effect_->GetVector(vector, &after), D3D_OK);
        EXPECT_EQ(after, before);
    }
    EXPECT_EQ(effect_->SetFloat("probeMatrix", 9.0f), D3DERR_INVALIDCALL);
    // The same call succeeds on a real scalar, so the refusals above come from the kind of
    // parameter and not from SetFloat itself.
    EXPECT_EQ(effect_->SetFloat("material.shininess", 9.0f), D3D_OK);
    FLOAT shininess = 0;
    ASSERT_EQ(effect_->GetFloat("material.shininess", &shininess), D3D_OK);
    EXPECT_EQ(shininess, 9.0f);
}

TEST_F(EffectOnDevice, EndWithoutBeginSucceeds) {
    ASSERT_NE(Load("values.fx"), nullptr);
    EXPECT_EQ(effect_->End(), D3D_OK);
    // Begin is paired with End twice from here on, to show that an End without a Begin leaves the
    // effect ready for use.
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(effect_->End(), D3D_OK);
    EXPECT_EQ(effect_->End(), D3D_OK);  // a second End is one without a Begin
    // The effect still begins afterwards.
    EXPECT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(effect_->End(), D3D_OK);
}

// Serves every #include from memory and counts what it opened and closed.
// The device-free half on a thread of its own, the device half here: the same effect, and the
// same compiler text as the one call gives.
TEST_F(EffectOnDevice, TwoHalvesMakeTheSameEffectAndTheSameErrors) {
    // Compiles on a thread of its own and joins it before returning, so the captured references
    // stay valid and nothing runs beside the device's thread. The thread cannot return a value, so
    // it writes hr instead.
    const auto compileElsewhere = [](const std::string& path, ID3DXBuffer*& compiled, ID3DXBuffer*& errors) {
        HRESULT hr = E_FAIL;
        std::thread([&] {
            hr = vellmora::d3dx::CompileEffectFromFileA(path.c_str(), nullptr, nullptr, kCompileFlags, &compiled, &errors);
        }).join();
        return hr;
    };
    ID3DXBuffer* compiled = nullptr;
    ID3DXBuffer* errors = nullptr;
    ASSERT_EQ(compileElsewhere(DataPath("values.fx"), compiled, errors), D3D_OK);
    EXPECT_EQ(errors, nullptr);
    ASSERT_NE(compiled, nullptr);
    ASSERT_EQ(vellmora::d3dx::CreateEffectFromCompiled(device_, compiled, &effect_, &errors), D3D_OK);
    // Drawing shows that the effect made from the compiled half works, which a successful HRESULT
    // alone would not.
    ExpectColour(Draw("InitialValue"), {0.25f, 0.5f, 0.75f});
    // One compiled effect makes one effect.
    ID3DXEffect* second = nullptr;
    EXPECT_EQ(vellmora::d3dx::CreateEffectFromCompiled(device_, compiled, &second, &errors), D3DERR_INVALIDCALL);
    EXPECT_EQ(second, nullptr);
    compiled->Release();

    for (const char* file : {"syntax_error.fx", "undeclared.fx", "fx_syntax_error.fx"}) {
        ID3DXBuffer* whole = nullptr;
        ID3DXEffect* none = nullptr;
        // The single call sets the standard: the two-step way has to give the same HRESULT and the
        // same text for each broken file.
        const HRESULT expected = D3DXCreateEffectFromFileA(device_, DataPath(file).c_str(), nullptr, nullptr,
                                                           kCompileFlags, nullptr, &none, &whole);
        ASSERT_NE(whole, nullptr) << file;
        // An address that is not null, so the check below can tell whether the failed compile
        // really wrote null. It is compared and overwritten, never read through.
        compiled = reinterpret_cast<ID3DXBuffer*>(std::uintptr_t{0x1});
        EXPECT_EQ(compileElsewhere(DataPath(file), compiled, errors), expected) << file;
        EXPECT_EQ(compiled, nullptr) << file;
        ASSERT_NE(errors, nullptr) << file;
        EXPECT_EQ(BufferText(errors), BufferText(whole)) << file;
        errors->Release();
        whole->Release();
    }
    // A missing file has a code of its own and gives no text, as it does with the single call.
    EXPECT_EQ(compileElsewhere(DataPath("absent.fx"), compiled, errors), D3DERR_NOTFOUND);
    EXPECT_EQ(errors, nullptr);

    // A buffer of any other kind is refused.
    ASSERT_EQ(D3DXCreateBuffer(64, &errors), D3D_OK);
    ID3DXEffect* foreign = nullptr;
    // errors is used here as a plain 64-byte buffer that no compile produced, so creating an
    // effect from it has to fail.
    EXPECT_EQ(vellmora::d3dx::CreateEffectFromCompiled(device_, errors, &foreign, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(foreign, nullptr);
    errors->Release();
}

// Answers for one include name only and fails for others, so a compile that succeeds must have
// asked for exactly that name. The text is static: Open allocates nothing and Close has nothing to
// free.
class MemoryInclude final : public ID3DXInclude {
public:
    HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR fileName, LPCVOID, LPCVOID* data, UINT* bytes) override {
        if (std::string(fileName) != "shared/colour.fxh") return E_FAIL;
        *data = kText;
        *bytes = static_cast<UINT>(std::strlen(kText));
        ++opened;
        return S_OK;
    }
    HRESULT Close(LPCVOID data) override {
        // Counts only when the very pointer handed out by Open comes back, so closed also checks
        // what the caller passed.
        closed += data == kText ? 1 : 0;
        return S_OK;
    }
    int opened = 0;
    int closed = 0;

private:
    // The text uses SCALE, so the colour it yields also shows that macros from the caller reach
    // included text.
    static constexpr const char* kText = "#define INCLUDED_COLOUR float4(0.0, 1.0, SCALE, 1.0)\n";
};

TEST_F(EffectOnDevice, IncludesAndMacrosArePreprocessed) {
    // The list has no count; the pair of nulls marks its end and has to stay last.
    const D3DXMACRO macros[] = {{"SCALE", "0.5"}, {nullptr, nullptr}};
    ASSERT_NE(Load("with_include.fx", macros), nullptr);
    ExpectColour(Draw("T"), {0.25f, 0.125f, 0.5f});
    // The second compile stores into the same effect_, so the first effect has to go before it.
    effect_->Release();
    effect_ = nullptr;

    MemoryInclude include;
    ASSERT_EQ(D3DXCreateEffectFromFileA(device_, DataPath("with_include.fx").c_str(), macros, &include, kCompileFlags,
                                        nullptr, &effect_, nullptr),
              D3D_OK);
    EXPECT_EQ(include.opened, 1);
    EXPECT_EQ(include.closed, 1);
    // The blue of 0.5 is SCALE, and the green of 1 comes from the text in memory; the include on
    // disk gave 0.125 there, so the two sources cannot be mixed up.
    ExpectColour(Draw("T"), {0.0f, 1.0f, 0.5f});
}

TEST_F(EffectOnDevice, EffectKeepsWorkingAcrossDeviceReset) {
    ASSERT_NE(Load("values.fx"), nullptr);
    const D3DXVECTOR4 first(0.5f, 0.0f, 0.25f, 1.0f);
    const D3DXVECTOR4 black(0, 0, 0, 1);
    effect_->SetVector("firstColour", &first);
    // Black as the second colour makes the sum of both passes equal the first colour alone.
    effect_->SetVector("secondColour", &black);
    ExpectColour(Draw("Additive"), {0.5f, 0.0f, 0.25f});
    // The order is the one Direct3D 9 asks for: the effect lets go of its device resources, the
    // device is reset, then the effect takes them up again. Reset fails while default-pool
    // resources are still held.
    ASSERT_EQ(effect_->OnLostDevice(), D3D_OK);
    ASSERT_EQ(device_->Reset(&params_), D3D_OK);
    ASSERT_EQ(effect_->OnResetDevice(), D3D_OK);
    // Reset puts render states back to their defaults, which include culling, so what SetUp chose
    // has to be set again.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // No colour was set since the reset, so this draw shows that the effect itself kept the
    // values.
    ExpectColour(Draw("Additive"), {0.5f, 0.0f, 0.25f});
    const D3DXVECTOR4 second(0.25f, 0.5f, 0.0f, 1.0f);
    effect_->SetVector("secondColour", &second);
    // New values still reach the shader after the reset: 0.5 + 0.25, 0 + 0.5 and 0.25 + 0.
    ExpectColour(Draw("Additive"), {0.75f, 0.5f, 0.25f});
}

// Whole values of every size, set by name and by handle, read back as set; setting the same
// values again leaves the parameter block as it was.
TEST_F(EffectOnDevice, ValuesOfEverySizeReadBackAndUnchangedOnesAreNotUploaded) {
    ASSERT_NE(Load("values.fx"), nullptr);
    const struct {
        const char* name;
        UINT bytes;
    } cases[] = {{"probeMatrix", 64},      {"probeVector", 16},      {"probeOffset", 8}, {"lights[1].pos", 12},
                 {"lights[1].radius", 4}, {"material.shininess", 4}, {"secondColour", 16}};
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const auto& c = cases[i];
            float values[16] = {};
            // Each float written in this test is a different number, so a value that landed in
            // another parameter shows. Round 1, case 2, component 1 gives 100 + 32 + 1 + 0.5 =
            // 133.5, which a float holds exactly.
            for (UINT k = 0; k < c.bytes / 4; ++k) values[k] = float(round * 100 + i * 16 + k) + 0.5f;
            const D3DXHANDLE handle = effect_->GetParameterByName(nullptr, c.name);
            ASSERT_NE(handle, nullptr) << c.name;
            // Round 0 sets by name and round 1 by handle, with other numbers, so the handle cannot
            // pass on what the name has left.
            ASSERT_EQ(effect_->SetValue(round == 0 ? c.name : handle, values, c.bytes), D3D_OK) << c.name;
            float read[16] = {};
            ASSERT_EQ(effect_->GetValue(handle, read, c.bytes), D3D_OK) << c.name;
            EXPECT_EQ(std::memcmp(read, values, c.bytes), 0) << c.name << " round " << round;
        }
    }
    // Sends everything changed so far, so that the counters reset below start with nothing
    // pending.
    Draw("Additive");
    vellmora::d3d9::ResetFrameStatistics(device_);
    for (const auto& c : cases) {
        float same[16] = {};
        // The value is read and written back unchanged, so each of these calls sets exactly what
        // is already there.
        ASSERT_EQ(effect_->GetValue(c.name, same, c.bytes), D3D_OK) << c.name;
        ASSERT_EQ(effect_->SetValue(c.name, same, c.bytes), D3D_OK) << c.name;
    }
    Draw("Additive");
    EXPECT_EQ(vellmora::d3d9::GetFrameStatistics(device_).parameterBlockUploads, 0u);
    const D3DXVECTOR4 changed(0.75f, 0.5f, 0.25f, 1.0f);
    ASSERT_EQ(effect_->SetValue("secondColour", &changed, sizeof(changed)), D3D_OK);
    Draw("Additive");
    EXPECT_EQ(vellmora::d3d9::GetFrameStatistics(device_).parameterBlockUploads, 1u) << "a changed colour is sent";
}

TEST_F(EffectOnDevice, UnchangedParametersAreNotUploadedAgain) {
    using vellmora::d3d9::FrameStatistics;
    ASSERT_NE(Load("values.fx"), nullptr);
    const D3DXVECTOR4 first(0.25f, 0.5f, 0.0f, 1.0f);
    effect_->SetVector("firstColour", &first);
    effect_->SetVector("secondColour", &first);
    vellmora::d3d9::ResetFrameStatistics(device_);
    Draw("Additive");
    const FrameStatistics changed = vellmora::d3d9::GetFrameStatistics(device_);
    // The technique has two passes and the block is shared between them, so passes and uploads are
    // counted separately.
    EXPECT_EQ(changed.effectBeginPasses, 2u);
    EXPECT_EQ(changed.parameterBlockUploads, 1u) << "the first pass uploads the changed block, the second nothing";
    EXPECT_GT(changed.parameterBlockBytes, 0u);

    // The counters are cleared before the same draw is repeated with no value touched in between.
    vellmora::d3d9::ResetFrameStatistics(device_);
    Draw("Additive");
    const FrameStatistics unchanged = vellmora::d3d9::GetFrameStatistics(device_);
    EXPECT_EQ(unchanged.effectBeginPasses, 2u);
    EXPECT_EQ(unchanged.drawCalls, 2u);
    EXPECT_EQ(unchanged.parameterBlockUploads, 0u) << "BeginPass uploaded the parameter block though no parameter changed";
    EXPECT_EQ(unchanged.parameterBlockBytes, 0u);

    // A changed value is sent at BeginPass and again at CommitChanges, each time as a whole
    // new block, so that the draws before it keep reading the values they were issued with.
    vellmora::d3d9::ResetFrameStatistics(device_);
    const D3DXVECTOR4 second(0.5f, 0.25f, 0.5f, 1.0f);
    effect_->SetVector("secondColour", &second);
    ASSERT_EQ(effect_->Begin(nullptr, 0), D3D_OK);
    ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
    // BeginPass has just sent the change, so this commit is counted but uploads nothing.
    ASSERT_EQ(effect_->CommitChanges(), D3D_OK);
    // first differs from the second colour sent at BeginPass, so the next commit has something to
    // upload.
    effect_->SetVector("secondColour", &first);
    ASSERT_EQ(effect_->CommitChanges(), D3D_OK);
    effect_->EndPass();
    effect_->End();
    const FrameStatistics committed = vellmora::d3d9::GetFrameStatistics(device_);
    EXPECT_EQ(committed.effectBeginPasses, 1u);
    EXPECT_EQ(committed.effectCommits, 2u);
    EXPECT_EQ(committed.parameterBlockUploads, 2u) << "BeginPass and the second CommitChanges";
    // Each upload carries the whole block whatever part of it changed, so two of them take twice
    // the bytes of the single upload measured above.
    EXPECT_EQ(committed.parameterBlockBytes, 2 * changed.parameterBlockBytes);
}

TEST_F(EffectOnDevice, EveryDrawShowsTheValuesCommittedBeforeItAcrossFramesAndRingWraps) {
    ASSERT_NE(Load("values.fx"), nullptr);
    // One quad per pixel, drawn one after the other with its own colour committed before it;
    // enough draws over the frames that the parameter block's ring is written round more than once.
    std::vector<float> quads;
    for (UINT y = 0; y < kSize; ++y) {
        for (UINT x = 0; x < kSize; ++x) {
            // Pixel x spans 2 / 16 = 0.125 in clip space, so pixel 0 runs from -1 to -0.875. The
            // edges are exact, so each quad lights its own pixel and no neighbour.
            const float left = -1.0f + 2.0f * float(x) / kSize, right = -1.0f + 2.0f * float(x + 1) / kSize;
            const float top = 1.0f - 2.0f * float(y) / kSize, bottom = 1.0f - 2.0f * float(y + 1) / kSize;
            // Six vertices for each quad, so the quad of pixel i starts at vertex i * 6, which the
            // draw below relies on.
            quads.insert(quads.end(), {left, bottom, 0.5f, left, top, 0.5f, right, top, 0.5f,
                                       left, bottom, 0.5f, right, top, 0.5f, right, bottom, 0.5f});
        }
    }
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(UINT(quads.size() * sizeof(float)), 0, 0, D3DPOOL_MANAGED, &buffer, nullptr),
              D3D_OK);
    // A failing ASSERT returns from the test at once; the reference held here still releases the
    // buffer then.
    const vellmora::d3d9::test::Ref<IDirect3DVertexBuffer9> owned(buffer);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, quads.data(), quads.size() * sizeof(float));
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    // Red follows the column, green the row and blue the frame. One column is 255 / 15 = 17 steps
    // of red and one frame about 36 of blue, so a value from a neighbouring draw or an earlier
    // frame is far outside the tolerance of 2.
    const auto colour = [](UINT x, UINT y, int frame) {
        return D3DXVECTOR4(float(x) / (kSize - 1), float(y) / (kSize - 1), float(frame) / 7.0f, 1.0f);
    };

    // Eight frames of 256 draws make 2048 commits, each with a colour that differs from the one
    // before.
    for (int frame = 0; frame < 8; ++frame) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        ASSERT_EQ(effect_->SetTechnique(effect_->GetTechniqueByName("InitialValue")), D3D_OK);
        device_->SetVertexDeclaration(declaration_);
        device_->SetStreamSource(0, buffer, 0, 12);
        ASSERT_EQ(effect_->Begin(nullptr, 0), D3D_OK);
        ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
        for (UINT i = 0; i < kSize * kSize; ++i) {
            const D3DXVECTOR4 c = colour(i % kSize, i / kSize, frame);
            // Value, commit and draw have to come in this order inside one open pass: the commit
            // hands the new value over, and the draw after it has to use that one, even though
            // later commits follow before anything is read back.
            ASSERT_EQ(effect_->SetVector("initialColour", &c), D3D_OK);
            ASSERT_EQ(effect_->CommitChanges(), D3D_OK);
            ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, i * 6, 2), D3D_OK);
        }
        effect_->EndPass();
        effect_->End();
        device_->EndScene();
        // Read back only after all 256 draws of the frame, so a draw that picked up a later value
        // would show here.
        const std::vector<DWORD> pixels = vellmora::d3d9::test::Read(device_).argb;
        ASSERT_EQ(pixels.size(), kSize * kSize);
        int wrong = 0;
        for (UINT i = 0; i < kSize * kSize; ++i) {
            const D3DXVECTOR4 c = colour(i % kSize, i / kSize, frame);
            // Packs the expected bytes as the target stores them, red above green above blue;
            // lround gives the nearest byte.
            const DWORD want = (DWORD(std::lround(c.x * 255)) << 16) | (DWORD(std::lround(c.y * 255)) << 8) |
                               DWORD(std::lround(c.z * 255));
            for (int shift : {16, 8, 0}) {
                // Both channels are cast to int before subtracting, because the difference of two
                // unsigned values would wrap below zero.
                if (std::abs(int((pixels[i] >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 2) {
                    ++wrong;
                    ADD_FAILURE() << "frame " << frame << " pixel " << i << std::hex << ": " << pixels[i] << " not " << want;
                    // One wrong channel is enough; leaving the loop here counts each pixel once.
                    break;
                }
            }
            // Stops the frame at the sixth wrong pixel, so that a general failure does not print
            // 256 messages.
            if (wrong > 5) break;
        }
        EXPECT_EQ(wrong, 0) << "frame " << frame;
    }
}

}  // namespace
