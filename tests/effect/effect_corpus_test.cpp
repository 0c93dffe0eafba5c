// Effect files written the way effect libraries of games and samples write them (one construct
// per file, and a few larger ones), each created, counted and drawn on a headless device, with
// the picture read back where the construct changes it.
#include <d3dx9.h>
#include <d3dx9math.h>

#include <gtest/gtest.h>

#include "d3d9_test_support.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using vellmora::d3d9::test::Out;
using vellmora::d3d9::test::Ref;

// Creates effects from corpus files through the D3DX interface and checks what they draw on a
// headless Direct3D 9 device. The fixture owns the device, a vertex declaration, a quad and the
// current effect: Load replaces the effect, and Draw runs one technique's passes over the quad and
// reads the target back. Tests must load before they set parameters or draw. Those that need other
// vertex layouts, or changes inside a pass, issue the scene and pass calls themselves. Expected
// pixels are worked out for a target of 16 by 16.
constexpr UINT kSize = 16;
// The same flags serve Load and the tests that expect a refusal, so those differ only in the file
// they name.
constexpr DWORD kCompileFlags = D3DXSHADER_NO_PRESHADER | D3DXFX_NOT_CLONEABLE;

// Expected error messages are built from this path too, so its spelling has to be the one the
// compiler reports.
std::string CorpusPath(const std::string& name) { return std::string(VELLMORA_EFFECT_TEST_DATA) + "/corpus/" + name; }

// The declarations depend on this layout: position at 0, normal at 12, colour at 24, texture
// coordinates at 28, 36 bytes in all. A moved field needs the offsets in SetUp and in kPosition,
// kColour and kUv changed with it.
struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR color;
    float u, v;
};

class CorpusOnDevice : public ::testing::Test {
protected:
    void SetUp() override {
        vellmora::d3d9::test::DeviceOptions options;
        options.width = kSize;
        options.height = kSize;
        vellmora::d3d9::test::HeadlessDevice headless(options);
        ASSERT_NE(headless.device, nullptr);
        // The Direct3D object and the device are moved out of the helper, which is destroyed when
        // SetUp returns.
        d3d_ = std::move(headless.d3d);
        device_ = std::move(headless.device);
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
            {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
            {0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
            D3DDECL_END()};
        ASSERT_EQ(device_->CreateVertexDeclaration(elements, Out(declaration_)), D3D_OK);
        // Clip space from -1 to 1 covers the whole target, and a depth of 0.5 lies between the
        // near and far limits.
        MakeQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF);
        // Without culling the winding of the triangles does not matter, whatever transform a test
        // applies.
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    // Releases what the device made before the device, and the device before the Direct3D object
    // it came from.
    void TearDown() override {
        effect_.reset();
        quad_.reset();
        declaration_.reset();
        device_.reset();
        d3d_.reset();
    }

    // A quad with corners in clip space (or in whatever space the effect's transform expects),
    // texture coordinates 0..1 from its top-left corner.
    void MakeQuad(float left, float top, float right, float bottom, float z, D3DCOLOR color, float nx = 0) {
        // Six vertices form two triangles that share the diagonal from bottom left to top right.
        // nx directly follows z, so a declaration with a four-float position reads it as w.
        const Vertex quad[] = {{left, bottom, z, nx, 0, -1, color, 0, 1}, {left, top, z, nx, 0, -1, color, 0, 0},
                               {right, top, z, nx, 0, -1, color, 1, 0},   {left, bottom, z, nx, 0, -1, color, 0, 1},
                               {right, top, z, nx, 0, -1, color, 1, 0},   {right, bottom, z, nx, 0, -1, color, 1, 1}};
        quad_.reset();
        ASSERT_EQ(device_->CreateVertexBuffer(sizeof(quad), 0, 0, D3DPOOL_MANAGED, Out(quad_), nullptr), D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(quad_->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, quad, sizeof(quad));
        quad_->Unlock();
    }

    // Creates the effect; the compiler's text is the failure message.
    ID3DXEffect* Load(const std::string& file) {
        // Dropping the old effect first means that a failed creation leaves nothing from an
        // earlier file to draw with. The returned pointer is borrowed: effect_ owns the effect
        // until the next Load.
        effect_.reset();
        ID3DXBuffer* raw = nullptr;
        Ref<ID3DXBuffer> errors;
        const HRESULT hr = D3DXCreateEffectFromFileA(device_.get(), CorpusPath(file).c_str(), nullptr, nullptr,
                                                     kCompileFlags, nullptr, Out(effect_), &raw);
        // Takes over the reference handed back in raw, so the message buffer is released on every
        // path.
        errors.reset(raw);
        // A compile without messages may give no buffer, hence the test before its text is read.
        EXPECT_EQ(hr, D3D_OK) << file << ": " << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        return effect_.get();
    }

    // A 2 x 2 texture of one colour.
    Ref<IDirect3DTexture9> Solid(D3DCOLOR color) {
        Ref<IDirect3DTexture9> texture;
        EXPECT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, Out(texture), nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        // The expectation above has already recorded a failed creation. This return only avoids
        // writing through a null texture or an unlocked rectangle.
        if (texture == nullptr || texture->LockRect(0, &locked, nullptr, 0) != D3D_OK) return texture;
        for (int row = 0; row < 2; ++row) {
            const DWORD texels[2] = {color, color};
            // Rows are placed by Pitch, which may be larger than the 8 bytes that two texels take.
            std::memcpy(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch, texels, sizeof texels);
        }
        texture->UnlockRect(0);
        return texture;
    }

    // Draws every pass of the technique (a handle or a name) over a black target, or one of the
    // colour given, with the quad's declaration or the one given.
    vellmora::d3d9::test::Picture Draw(D3DXHANDLE technique, D3DCOLOR clear = 0,
                                       IDirect3DVertexDeclaration9* declaration = nullptr) {
        // Depth is cleared to 1 as well, so that the quad at 0.5 passes a depth test whatever was
        // drawn before.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
        EXPECT_EQ(device_->BeginScene(), D3D_OK);
        EXPECT_EQ(effect_->SetTechnique(technique), D3D_OK);
        device_->SetVertexDeclaration(declaration != nullptr ? declaration : declaration_.get());
        // The stride is that of Vertex, so a declaration passed in may leave elements out but has
        // to describe the same 36-byte vertices.
        device_->SetStreamSource(0, quad_.get(), 0, sizeof(Vertex));
        UINT passes = 0;
        // Begin with flags 0 saves the device state and End restores it; later tests read states
        // after Draw to check this.
        EXPECT_EQ(effect_->Begin(&passes, 0), D3D_OK);
        for (UINT p = 0; p < passes; ++p) {
            // The checks in the loop do not stop the function, so EndPass, End and EndScene still
            // run after a failure and the device is not left inside a scene. A fatal assertion
            // could not be used in a function that returns a value.
            EXPECT_EQ(effect_->BeginPass(p), D3D_OK) << "pass " << p;
            EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
            EXPECT_EQ(effect_->EndPass(), D3D_OK);
        }
        EXPECT_EQ(effect_->End(), D3D_OK);
        device_->EndScene();
        return vellmora::d3d9::test::Read(device_.get());
    }

    // Drops alpha, so that comparisons concern only the visible colour.
    static DWORD Rgb(DWORD pixel) { return pixel & 0xFFFFFF; }

    Ref<IDirect3D9> d3d_;
    Ref<IDirect3DDevice9> device_;
    Ref<IDirect3DVertexDeclaration9> declaration_;
    Ref<IDirect3DVertexBuffer9> quad_;
    Ref<ID3DXEffect> effect_;
};

// Every file of the corpus: created, its techniques and passes as written, each technique
// drawn without a failing call.
struct CorpusFile {
    const char* file;
    UINT techniques;
    UINT passes;  // of all techniques together
};

// The counts are part of the expectation. materials.fx has 4 passes in 3 techniques, so one of
// them must have more than one pass.
constexpr CorpusFile kCorpus[] = {
    {"underscore_samplers.fx", 3, 3},
    {"Effects/backslash_include.fx", 1, 1},
    {"Effects/case_include.fx", 1, 1},
    {"bom_utf8.fx", 1, 1},
    {"platform_branches.fx", 1, 1},
    {"string_escapes.fx", 1, 1},
    {"constant_expressions.fx", 3, 3},
    {"alpha_test.fx", 3, 3},
    {"sampler_states.fx", 1, 1},
    {"srgb_texture.fx", 2, 2},
    {"registers.fx", 1, 1},
    {"sv_semantics.fx", 2, 2},
    {"old_profiles.fx", 2, 2},
    {"inout_int.fx", 2, 2},
    {"matrix_input.fx", 1, 1},
    {"Library/materials.fx", 3, 4},
    {"Library/post_process.fx", 2, 3},
    {"one_stage_passes.fx", 8, 8},
    {"position1.fx", 2, 2},
    {"blendweight_matrix.fx", 1, 1},
    {"texcoord8.fx", 1, 1},
};

TEST_F(CorpusOnDevice, EveryFileIsCreatedWithItsTechniquesAndPassesAndDraws) {
    for (const CorpusFile& c : kCorpus) {
        SCOPED_TRACE(c.file);
        ID3DXEffect* effect = Load(c.file);
        // Load has already recorded the failure; going on lets the remaining files be checked in
        // the same run.
        if (effect == nullptr) continue;
        D3DXEFFECT_DESC desc{};
        ASSERT_EQ(effect->GetDesc(&desc), D3D_OK);
        EXPECT_EQ(desc.Techniques, c.techniques);
        UINT passes = 0;
        for (UINT t = 0; t < desc.Techniques; ++t) {
            const D3DXHANDLE technique = effect->GetTechnique(t);
            D3DXTECHNIQUE_DESC techniqueDesc{};
            ASSERT_EQ(effect->GetTechniqueDesc(technique, &techniqueDesc), D3D_OK);
            passes += techniqueDesc.Passes;
            // The picture is not looked at: what counts here are the checks on each call inside
            // Draw.
            Draw(technique);
        }
        EXPECT_EQ(passes, c.passes);
    }
}

TEST_F(CorpusOnDevice, SamplersNamedWithAnUnderscoreSampleTheirOwnTextures) {
    ASSERT_NE(Load("underscore_samplers.fx"), nullptr);
    const Ref<IDirect3DTexture9> red = Solid(0xFFFF0000);
    const Ref<IDirect3DTexture9> blue = Solid(0xFF0000FF);
    ASSERT_EQ(effect_->SetTexture("TexA", red.get()), D3D_OK);
    ASSERT_EQ(effect_->SetTexture("TexB", blue.get()), D3D_OK);
    EXPECT_EQ(Rgb(Draw("OnlyA").at(8, 8)), 0xFF0000u);
    EXPECT_EQ(Rgb(Draw("OnlyB").at(8, 8)), 0x0000FFu);
    // The two probes lie on either side of the middle of one picture, so both samplers have to
    // keep their own texture within a single technique.
    const vellmora::d3d9::test::Picture both = Draw("Both");
    EXPECT_EQ(Rgb(both.at(3, 8)), 0xFF0000u);
    EXPECT_EQ(Rgb(both.at(12, 8)), 0x0000FFu);
}

TEST_F(CorpusOnDevice, IncludesWithBackslashesAreFoundNextToTheIncludingFile) {
    ASSERT_NE(Load("Effects/backslash_include.fx"), nullptr);
    EXPECT_EQ(Rgb(Draw("Ambient").at(8, 8)), 0x00FF00u);
}

TEST_F(CorpusOnDevice, IncludeNamesAreMatchedIgnoringCaseWhenOneFileFits) {
    ASSERT_NE(Load("Effects/case_include.fx"), nullptr);
    EXPECT_EQ(Rgb(Draw("Ambient").at(8, 8)), 0x00FF00u);

    // Two files that differ only in case: Windows could not hold both, so neither is guessed.
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "corpus_case_twins";
    std::filesystem::create_directories(folder);
    // The two names are separate files only where the file system tells case apart; elsewhere the
    // second write would replace the first.
    std::ofstream(folder / "Shared.fxh") << "float4 Shared() { return float4(1, 0, 0, 1); }\n";
    std::ofstream(folder / "SHARED.fxh") << "float4 Shared() { return float4(0, 0, 1, 1); }\n";
    std::ofstream(folder / "main.fx")
        << "// the include's name matches both\n#include \"shared.fxh\"\n"
           "float4 T(float4 p : POSITION) : POSITION { return p; }\nfloat4 S() : COLOR0 { return Shared(); }\n"
           "technique X { pass { VertexShader = compile vs_2_0 T(); PixelShader = compile ps_2_0 S(); } }\n";
    const std::string main = (folder / "main.fx").generic_string();
    ID3DXBuffer* raw = nullptr;
    EXPECT_EQ(D3DXCreateEffectFromFileA(device_.get(), main.c_str(), nullptr, nullptr, kCompileFlags, nullptr,
                                        Out(effect_), &raw),
              D3DXERR_INVALIDDATA);
    const Ref<ID3DXBuffer> errors(raw);
    ASSERT_NE(errors, nullptr);
    const std::string text = static_cast<const char*>(errors->GetBufferPointer());
    // The message is expected to list the candidates in byte order, where H comes before h, so the
    // result does not depend on the order in which the folder is listed.
    const std::string twins = (folder / "SHARED.fxh").generic_string() + ", " + (folder / "Shared.fxh").generic_string();
    EXPECT_NE(text.find(main + "(2,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"shared.fxh\" matches more than one file ignoring case: " + twins), std::string::npos) << text;
}

TEST_F(CorpusOnDevice, AUtf8ByteOrderMarkIsSkipped) {
    ASSERT_NE(Load("bom_utf8.fx"), nullptr);
    EXPECT_EQ(Rgb(Draw("Marked").at(8, 8)), 0x0000FFu);
}

TEST_F(CorpusOnDevice, NoMacroOfAnotherPlatformIsDefined) {
    ASSERT_NE(Load("platform_branches.fx"), nullptr);
    EXPECT_EQ(Rgb(Draw("Direct3D9").at(8, 8)), 0x00FF00u);
}

TEST_F(CorpusOnDevice, StringEscapesAreDecodedInParametersAndAnnotations) {
    ASSERT_NE(Load("string_escapes.fx"), nullptr);
    struct Case {
        D3DXHANDLE handle;
        const char* expected;
    };
    // The expected texts are C++ literals: ".\\" is two characters, a dot and one backslash.
    // Parameters and annotations on a parameter or a technique go through the same GetString call.
    const Case cases[] = {
        {effect_->GetParameterByName(nullptr, "SearchPath"), ".\\"},
        {effect_->GetParameterByName(nullptr, "Quoted"), "say \"hi\""},
        {effect_->GetParameterByName(nullptr, "TwoLines"), "first\nsecond"},
        {effect_->GetAnnotationByName("Tint", "UIName"), "Tint \\ colour"},
        {effect_->GetAnnotationByName("Tint", "UIHelp"), "a \"tint\"\tfor\\the\\wall"},
        {effect_->GetAnnotationByName(effect_->GetTechniqueByName("Strings"), "Description"), "C:\\Effects\\"},
    };
    for (const Case& c : cases) {
        // Starts as null, which EXPECT_STREQ can report, so a failed GetString ends in a message
        // and not in a read through a stray pointer.
        LPCSTR text = nullptr;
        EXPECT_EQ(effect_->GetString(c.handle, &text), D3D_OK) << c.expected;
        EXPECT_STREQ(text, c.expected);
    }
    EXPECT_EQ(Rgb(Draw("Strings").at(8, 8)), 0xFFFF00u);
}

TEST_F(CorpusOnDevice, ConstantExpressionsAreEvaluatedAtCreation) {
    ASSERT_NE(Load("constant_expressions.fx"), nullptr);
    struct Case {
        // Holds either a parameter's name, which D3DX accepts as a handle, or a handle found
        // through an element or annotation lookup.
        D3DXHANDLE handle;
        // Its length also sets how many bytes GetValue is asked for, so it has to match the size
        // of the parameter.
        std::vector<float> expected;
    };
    const float sqrtTwoThirds = 0.816496580927726f;
    const Case cases[] = {
        {"Step", {0.125f}},
        {"Axis", {sqrtTwoThirds, 0, 1}},
        {"Mixed", {0.6f, 0, 0.8f, 1}},
        {"Angle", {0.5f}},
        {"Hexed", {0.25f, 0.5f}},
        {"Pick", {0.75f}},
        {"Packed", {0.2f, 0.4f, 0.25f, 1}},
        {"Crossed", {0, 0, 1}},
        {"Second", {0.4f}},
        {effect_->GetParameterElement("Weights", 3), {0.4f}},
        {effect_->GetAnnotationByName("Angle", "UIMin"), {-3.14159265f}},
        {effect_->GetAnnotationByName("Angle", "UIMax"), {6.2831853f}},
    };
    for (const Case& c : cases) {
        // No row expects -1, so a component that GetValue leaves unwritten shows up as a
        // difference.
        std::vector<float> value(c.expected.size(), -1);
        ASSERT_EQ(effect_->GetValue(c.handle, value.data(), static_cast<UINT>(value.size() * sizeof(float))), D3D_OK);
        for (std::size_t i = 0; i < value.size(); ++i) EXPECT_NEAR(value[i], c.expected[i], 1e-5f) << i;
    }
    INT steps = 0;
    ASSERT_EQ(effect_->GetInt(effect_->GetAnnotationByName("Angle", "UISteps"), &steps), D3D_OK);
    EXPECT_EQ(steps, 9);
    D3DXPARAMETER_DESC weights{};
    ASSERT_EQ(effect_->GetParameterDesc("Weights", &weights), D3D_OK);
    // Four elements make index 3, read in the table above, the last one.
    EXPECT_EQ(weights.Elements, 4u);
    struct Drawn {
        const char* technique;
        DWORD rgb;
    };
    // Each channel is a value times 255. 0.25, 0.5 and 0.75 give 0x40, 0x80 and 0xBF; 0.6, 0 and
    // 0.8 give 0x99, 0 and 0xCC; 0.2, 0.4 and 0.25 give 0x33, 0x66 and 0x40. The last two triples
    // are the Mixed and Packed values checked above.
    const Drawn drawn[] = {{"ScalarValues", 0x4080BF}, {"VectorValues", 0x9900CC}, {"IntrinsicValues", 0x336640}};
    for (const Drawn& d : drawn) {
        const DWORD pixel = Rgb(Draw(d.technique).at(8, 8));
        // Channels are compared one by one within 1, because a value such as 0.5 is 127.5 of 255
        // and may be rounded either way.
        for (int shift : {16, 8, 0}) {
            EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), static_cast<int>((d.rgb >> shift) & 0xFF), 1)
                << d.technique << std::hex << " " << pixel;
        }
    }
}

// Columns of the picture that were drawn (not left black), as a string of 0 and 1.
std::string DrawnColumns(const vellmora::d3d9::test::Picture& picture) {
    // Only row 8 is read, so the string has one character for each of the 16 columns. A column
    // drawn in black would count as not drawn, so the techniques used here have to draw some other
    // colour.
    std::string columns;
    for (UINT x = 0; x < picture.width; ++x) columns += (picture.at(x, 8) & 0xFFFFFF) != 0 ? '1' : '0';
    return columns;
}

TEST_F(CorpusOnDevice, AlphaTestDiscardsInThePixelShaderAsThePassAndItsParametersSay) {
    ASSERT_NE(Load("alpha_test.fx"), nullptr);
    // Column x is sampled at its Direct3D 9 centre, u = x / 16: alpha x * 255 / 16 rounded to
    // 8 bits, 0, 16, ... 128 at column 8, ... 239.
    EXPECT_EQ(DrawnColumns(Draw("Greater")), "0000000001111111");
    // A state value drops the fraction: 0.5 * 255 gives 127, below column 8's 128, and 0.25 * 255
    // gives 63, below column 4's 64.
    EXPECT_EQ(DrawnColumns(Draw("BelowCutOff")), "1111111100000000");
    // The new reference is 63, so only columns 0 to 3 pass, with alpha 0, 16, 32 and 48. No reload
    // is needed, as the parameter is read again when the pass begins.
    ASSERT_EQ(effect_->SetFloat("CutOff", 0.25f), D3D_OK);
    EXPECT_EQ(DrawnColumns(Draw("BelowCutOff")), "1111000000000000");
    EXPECT_EQ(DrawnColumns(Draw("Switched")), "1111111111111111");
    // End put the device's alpha test back.
    DWORD enabled = TRUE;
    // The variable starts as TRUE, so the FALSE expected below has to come from the device.
    ASSERT_EQ(device_->GetRenderState(D3DRS_ALPHATESTENABLE, &enabled), D3D_OK);
    EXPECT_EQ(enabled, static_cast<DWORD>(FALSE));
}

TEST_F(CorpusOnDevice, SrgbTextureDecodesTheSampledColourAsThePassAndItsParameterSay) {
    if (d3d_->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_QUERY_SRGBREAD,
                                D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8) != D3D_OK) {
        GTEST_SKIP() << "the driver has no texture views (OpenGL 4.3 or ARB_texture_view), so no sRGB decoding";
    }
    ASSERT_NE(Load("srgb_texture.fx"), nullptr);
    const Ref<IDirect3DTexture9> grey = Solid(0xFF808080);
    ASSERT_EQ(effect_->SetTexture("Albedo", grey.get()), D3D_OK);
    struct Case {
        const char* technique;
        BOOL srgb;  // AlbedoIsSrgb
        int channel;
    };
    // sRGB 0x80 is 0.2158 linear: 0x37 of 255.
    const Case cases[] = {{"Linear", TRUE, 0x37}, {"Raw", TRUE, 0x80}, {"Linear", FALSE, 0x80}, {"Linear", TRUE, 0x37}};
    // Raw keeps 0x80 although the parameter is TRUE, so the parameter acts only through the Linear
    // technique. The last row repeats the first to show that decoding comes back on after it was
    // switched off.
    for (const Case& c : cases) {
        // Set before Draw, because the pass takes its sampler states from the parameters when it
        // begins.
        ASSERT_EQ(effect_->SetBool("AlbedoIsSrgb", c.srgb), D3D_OK);
        const DWORD pixel = Draw(c.technique).at(8, 8);
        for (int shift : {16, 8, 0}) {
            EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), c.channel, 1)
                << c.technique << " " << c.srgb << std::hex << " " << pixel;
        }
    }
    DWORD srgb = TRUE;
    // Sampler 0 is read after the last row, which drew with decoding on, so FALSE here means the
    // state was put back.
    ASSERT_EQ(device_->GetSamplerState(0, D3DSAMP_SRGBTEXTURE, &srgb), D3D_OK);
    EXPECT_EQ(srgb, static_cast<DWORD>(FALSE)) << "End puts the device's state back";
}

TEST_F(CorpusOnDevice, SamplerStatesFromParametersFollowThemAtBeginPassAndCommitChanges) {
    ASSERT_NE(Load("sampler_states.fx"), nullptr);
    // A 4 x 4 texture, magnified four times: level 0 red, 1 green, 2 blue.
    Ref<IDirect3DTexture9> levels;
    // Three levels are the full chain of a 4 x 4 texture: 4, 2 and 1 texels wide. With a different
    // colour in each, the pixel drawn names the level that was sampled.
    ASSERT_EQ(device_->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, Out(levels), nullptr), D3D_OK);
    const DWORD colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (UINT level = 0; level < 3; ++level) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(levels->LockRect(level, &locked, nullptr, 0), D3D_OK);
        // The level's width and height: 4 >> 0 is 4, 4 >> 1 is 2 and 4 >> 2 is 1.
        const UINT size = 4 >> level;
        for (UINT row = 0; row < size; ++row) {
            for (UINT x = 0; x < size; ++x) {
                std::memcpy(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch + x * 4, &colours[level], 4);
            }
        }
        levels->UnlockRect(level);
    }
    ASSERT_EQ(effect_->SetTexture("Levels", levels.get()), D3D_OK);
    // Level of detail -2 with a bias of 3: level 1.
    EXPECT_EQ(Rgb(Draw("Biased").at(8, 8)), 0x00FF00u);

    // A level of -2 with a bias of 4 gives level 2, the blue one.
    ASSERT_EQ(effect_->SetFloat("Bias", 4.0f), D3D_OK);
    EXPECT_EQ(Rgb(Draw("Biased").at(8, 8)), 0x0000FFu);

    // Within a pass, CommitChanges takes the new values.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // The calls are spelled out here because Draw leaves no room for changes between BeginPass and
    // the draw.
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(effect_->SetTechnique("Biased"), D3D_OK);
    device_->SetVertexDeclaration(declaration_.get());
    device_->SetStreamSource(0, quad_.get(), 0, sizeof(Vertex));
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
    DWORD value = 0;
    // States are read while the pass is open, since End would already have put the device's own
    // values back.
    ASSERT_EQ(device_->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &value), D3D_OK);
    EXPECT_EQ(value, 4u);
    ASSERT_EQ(device_->GetRenderState(D3DRS_LIGHTING, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
    // Setting a parameter in an open pass does not reach the device by itself; CommitChanges below
    // hands the new values over.
    ASSERT_EQ(effect_->SetInt("MaxAniso", 2), D3D_OK);
    // A level of -2 with no bias lies below the first level and is clamped to level 0, so the draw
    // has to come out red.
    ASSERT_EQ(effect_->SetFloat("Bias", 0.0f), D3D_OK);
    ASSERT_EQ(effect_->CommitChanges(), D3D_OK);
    ASSERT_EQ(device_->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &value), D3D_OK);
    EXPECT_EQ(value, 2u);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    effect_->EndPass();
    effect_->End();
    device_->EndScene();
    EXPECT_EQ(Rgb(vellmora::d3d9::test::Read(device_.get()).at(8, 8)), 0xFF0000u);
}

TEST_F(CorpusOnDevice, RegisterBindingsGiveSamplersTheirStagesAndLeaveConstantsToTheEffect) {
    ASSERT_NE(Load("registers.fx"), nullptr);
    // A D3DXMATRIX made this way has no defined contents, so it is filled before it is handed to
    // the effect.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    ASSERT_EQ(effect_->SetMatrix("WorldViewProjection", &identity), D3D_OK);
    const Ref<IDirect3DTexture9> white = Solid(0xFFFFFFFF);
    ASSERT_EQ(effect_->SetTexture("Detail", white.get()), D3D_OK);
    EXPECT_EQ(Rgb(Draw("Registers").at(8, 8)), 0xFF00FFu);
    // A texture put on stage 1 inside the pass is the one sampled.
    const Ref<IDirect3DTexture9> red = Solid(0xFFFF0000);
    // Drawn by hand, as the texture has to be changed after BeginPass.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetVertexDeclaration(declaration_.get());
    device_->SetStreamSource(0, quad_.get(), 0, sizeof(Vertex));
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
    // This has to follow BeginPass, which binds the effect's own textures and would replace this
    // one. CommitChanges is not called either, so nothing binds them again before the draw.
    ASSERT_EQ(device_->SetTexture(1, red.get()), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    effect_->EndPass();
    effect_->End();
    device_->EndScene();
    // Red in place of the magenta drawn before shows that the sampler reads stage 1 of the device.
    EXPECT_EQ(Rgb(vellmora::d3d9::test::Read(device_.get()).at(8, 8)), 0xFF0000u);
}

TEST_F(CorpusOnDevice, ShaderModelOneProfilesSynonymsAndIntegerInoutArgumentsDraw) {
    struct Case {
        const char* file;
        const char* technique;
        DWORD rgb;
    };
    const Case cases[] = {
        {"sv_semantics.fx", "Target", 0xFF0000}, {"sv_semantics.fx", "Target0", 0x00FF00},
        {"old_profiles.fx", "Model1", 0x0000FF}, {"old_profiles.fx", "Model14", 0x0000FF},
        // (2, 0, 1, 2) halved as floats, back to ints: (1, 0, 0, 1).
        {"inout_int.fx", "Inout", 0xFF0000},
        {"inout_int.fx", "OwnOverloads", 0x00FF00},
    };
    for (const Case& c : cases) {
        // The effect is created again for each row, even for the same file, so no row depends on
        // what an earlier one left behind.
        if (Load(c.file) == nullptr) continue;
        EXPECT_EQ(Rgb(Draw(c.technique).at(8, 8)), c.rgb) << c.file << " " << c.technique;
    }
}

TEST_F(CorpusOnDevice, AMatrixVertexInputReadsFourTextureCoordinatesAsItsRows) {
    ASSERT_NE(Load("matrix_input.fx"), nullptr);
    // 12 bytes of position and four rows of 16 bytes make 76. The element offsets 12, 28, 44 and
    // 60 below are the starts of the rows.
    struct InstanceVertex {
        float x, y, z;
        float rows[4][4];
    };
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 4},
        {0, 28, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 5},
        {0, 44, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 6},
        {0, 60, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 7},
        D3DDECL_END()};
    // This replaces the fixture's declaration, and its quad is replaced below. Other tests are not
    // affected, because each one gets a fixture of its own.
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, Out(declaration_)), D3D_OK);
    // Row 0 red, row 3 blue and opaque, the others zero: instance[0] + instance[3] is magenta.
    const float rows[4][4] = {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 1}};
    std::vector<InstanceVertex> quad;
    for (const auto& [x, y] : {std::pair{-1.f, -1.f}, {-1.f, 1.f}, {1.f, 1.f}, {-1.f, -1.f}, {1.f, 1.f}, {1.f, -1.f}}) {
        InstanceVertex v{x, y, 0.5f, {}};
        // Every vertex carries the same matrix, so interpolation leaves the colour constant over
        // the whole quad.
        std::memcpy(v.rows, rows, sizeof rows);
        quad.push_back(v);
    }
    const UINT bytes = static_cast<UINT>(quad.size() * sizeof(InstanceVertex));
    ASSERT_EQ(device_->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, Out(quad_), nullptr), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(quad_->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, quad.data(), bytes);
    quad_->Unlock();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetVertexDeclaration(declaration_.get());
    // The stride is that of InstanceVertex, which is why Draw, with its stride fixed to Vertex,
    // cannot be used here.
    device_->SetStreamSource(0, quad_.get(), 0, sizeof(InstanceVertex));
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    effect_->EndPass();
    effect_->End();
    device_->EndScene();
    EXPECT_EQ(Rgb(vellmora::d3d9::test::Read(device_.get()).at(8, 8)), 0xFF00FFu);
}

// Inputs the device has no fixed location for: a second position in a stream of its own, a
// matrix in four blend weights, a ninth texture coordinate. Each row draws one technique over the streams given, after the
// row before on the same effect, so a program at fixed locations follows one at its own.
TEST_F(CorpusOnDevice, VertexInputsWithoutAFixedLocationReachTheShader) {
    // Corners of two triangles covering the rectangle, as x, y, z = 0.5, then the extra floats.
    const auto quad = [](float left, float top, float right, float bottom, std::vector<float> extra = {}) {
        // The extra floats are repeated behind each of the six positions. Without any, a vertex is
        // just three floats.
        std::vector<float> v;
        for (const auto& [x, y] :
             {std::pair{left, bottom}, {left, top}, {right, top}, {left, bottom}, {right, top}, {right, bottom}}) {
            v.insert(v.end(), {x, y, 0.5f});
            v.insert(v.end(), extra.begin(), extra.end());
        }
        return v;
    };
    // The two positions lie in separate streams, each at offset 0, so each stream is a tightly
    // packed list of points.
    const D3DVERTEXELEMENT9 twoPositions[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
        D3DDECL_END()};
    // The matrix rows follow the position in the same stream, one blend weight of four floats for
    // each.
    const D3DVERTEXELEMENT9 instanced[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0},
        {0, 28, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 1},
        {0, 44, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 2},
        {0, 60, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 3},
        D3DDECL_END()};
    const D3DVERTEXELEMENT9 tinted[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 8},
        D3DDECL_END()};
    // Rows of a transform that halves the quad and moves it by (0.5, 0.25): x 0..1, y -0.25..0.75,
    // pixel columns 8-15 and rows 2-9; the last row is also the colour, 0x804000.
    const std::vector<float> rows = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, 0, 1};
    // The two halves of the target. Blend moves the shape from this one to the next: at 0.5 it
    // spans x from -0.5 to 0.5, pixel columns 4 to 11.
    const std::vector<float> left = quad(-1, 1, 0, -1);
    const std::vector<float> right = quad(0, 1, 1, -1);
    const std::vector<float> whole = quad(-1, 1, 1, -1, rows);
    const std::vector<float> green = quad(-1, 1, 1, -1, {0, 1, 0, 1});
    // A pixel and the colour expected there. Black probes lie outside the shape, so they show
    // where it ends and not only that something was drawn.
    struct Probe {
        UINT x, y;
        DWORD rgb;
    };
    // The streams of a declaration: stream 0 with this many floats a vertex, the others three.
    struct Input {
        const D3DVERTEXELEMENT9* elements;
        std::vector<const std::vector<float>*> streams;
        // Has to match the floats that quad was given for stream 0, because the stride is computed
        // from it.
        UINT floatsPerVertex;
    };
    // Three floats are a bare position. The instanced vertices add 16 for the matrix, making 19,
    // and the tinted ones add 4, making 7.
    const Input morph{twoPositions, {&left, &right}, 3};
    const Input instance{instanced, {&whole}, 19};
    const Input tint{tinted, {&green}, 7};
    struct Case {
        const char* file;
        const char* technique;
        float blend;
        const Input* input;
        std::vector<Probe> probes;
    };
    // In the row with Blend 0.5, probes at columns 6 and 9 lie within 4 to 11, while 2 and 13 lie
    // outside. Resting is drawn with Blend 1 and still covers the left half, so only Morphing
    // follows the second position.
    const Case cases[] = {
        {"position1.fx", "Morphing", 0.0f, &morph, {{4, 8, 0xFFFFFF}, {12, 8, 0}}},
        {"position1.fx", "Morphing", 1.0f, &morph, {{4, 8, 0}, {12, 8, 0xFFFFFF}}},
        {"position1.fx", "Resting", 1.0f, &morph, {{4, 8, 0xFFFFFF}, {12, 8, 0}}},
        {"position1.fx", "Morphing", 0.5f, &morph, {{2, 8, 0}, {6, 8, 0xFFFFFF}, {9, 8, 0xFFFFFF}, {13, 8, 0}}},
        {"blendweight_matrix.fx",
         "Instancing",
         0.0f,
         &instance,
         {{12, 6, 0x804000}, {9, 3, 0x804000}, {4, 6, 0}, {12, 12, 0}, {12, 0, 0}}},
        {"texcoord8.fx", "Tint", 0.0f, &tint, {{3, 3, 0x00FF00}, {12, 12, 0x00FF00}}},
    };
    std::string loaded;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.technique + " " + std::to_string(c.blend));
        // The effect is loaded only when the file changes, so rows of one file have to stay next
        // to each other to share it.
        if (loaded != c.file) {
            ASSERT_NE(Load(c.file), nullptr);
            loaded = c.file;
        }
        Ref<IDirect3DVertexDeclaration9> declaration;
        ASSERT_EQ(device_->CreateVertexDeclaration(c.input->elements, Out(declaration)), D3D_OK);
        std::vector<Ref<IDirect3DVertexBuffer9>> buffers;
        for (const std::vector<float>* data : c.input->streams) {
            const UINT bytes = static_cast<UINT>(data->size() * sizeof(float));
            // emplace_back returns the new element for Out to fill, and back() below refers to the
            // same one. The buffers live until the end of the row, past the draw.
            ASSERT_EQ(device_->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, Out(buffers.emplace_back()), nullptr),
                      D3D_OK);
            void* mapped = nullptr;
            ASSERT_EQ(buffers.back()->Lock(0, 0, &mapped, 0), D3D_OK);
            std::memcpy(mapped, data->data(), bytes);
            buffers.back()->Unlock();
        }
        // The lookup gives null for a name the effect does not have, and setting such a parameter
        // would fail the row.
        if (effect_->GetParameterByName(nullptr, "Blend") != nullptr) {
            ASSERT_EQ(effect_->SetFloat("Blend", c.blend), D3D_OK);
        }
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        ASSERT_EQ(effect_->SetTechnique(c.technique), D3D_OK);
        device_->SetVertexDeclaration(declaration.get());
        for (UINT i = 0; i < buffers.size(); ++i) {
            // In bytes: 12 for the bare positions, 76 for the instanced vertices and 28 for the
            // tinted ones. Any stream after the first holds bare positions.
            const UINT stride = (i == 0 ? c.input->floatsPerVertex : 3) * sizeof(float);
            ASSERT_EQ(device_->SetStreamSource(i, buffers[i].get(), 0, stride), D3D_OK);
        }
        UINT passes = 0;
        ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
        ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
        EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        effect_->EndPass();
        effect_->End();
        device_->EndScene();
        // Unbinding the streams keeps a row that uses only stream 0 from seeing stream 1 of the
        // row before, and lets go of buffers about to be released.
        for (UINT i = 0; i < buffers.size(); ++i) {
            device_->SetStreamSource(i, nullptr, 0, 0);
        }
        const vellmora::d3d9::test::Picture picture = vellmora::d3d9::test::Read(device_.get());
        for (const Probe& p : c.probes) {
            for (int channel = 0; channel < 3; ++channel) {
                // Channel 0 is red, taken from bits 16 to 23; channels 1 and 2 shift by 8 and by
                // 0.
                const int expected = static_cast<int>((p.rgb >> (16 - 8 * channel)) & 0xFF);
                EXPECT_NEAR(picture.channel(p.x, p.y, channel), expected, 1)
                    << "at " << p.x << "," << p.y << ": " << std::hex << Rgb(picture.at(p.x, p.y));
            }
        }
    }
}

// The larger files: a material library and a post-processing one, their constructs together.
TEST_F(CorpusOnDevice, LibraryEffectsDrawWhatTheirTechniquesSay) {
    ASSERT_NE(Load("Library/materials.fx"), nullptr);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Identity transforms leave the quad in clip space, so it fills the target as SetUp made it.
    ASSERT_EQ(effect_->SetMatrix("WorldViewProjection", &identity), D3D_OK);
    ASSERT_EQ(effect_->SetMatrix("World", &identity), D3D_OK);
    const Ref<IDirect3DTexture9> white = Solid(0xFFFFFFFF);
    ASSERT_EQ(effect_->SetTexture("DiffuseMap", white.get()), D3D_OK);
    const D3DXVECTOR4 yellow(1, 1, 0, 1);
    ASSERT_EQ(effect_->SetVector("BaseColour", &yellow), D3D_OK);
    // The quad faces the viewer, the light shines into the screen: full diffuse.
    EXPECT_EQ(Rgb(Draw("OpaqueMaterial").at(8, 8)), 0xFFFF00u);
    // Alpha u >= 128: the right half.
    EXPECT_EQ(DrawnColumns(Draw("CutoutMaterial")), "0000000011111111");
    // Glow sqrt(0.25) twice over black: yellow in full.
    EXPECT_EQ(Rgb(Draw("AdditiveMaterial").at(8, 8)), 0xFFFF00u);
    // The test never sets this parameter, so 4 is the initial value written in the file.
    INT anisotropy = 0;
    ASSERT_EQ(effect_->GetInt("Anisotropy", &anisotropy), D3D_OK);
    EXPECT_EQ(anisotropy, 4);

    // This replaces the materials effect together with the parameters set on it, so the scene
    // texture has to be set on the new one.
    ASSERT_NE(Load("Library/post_process.fx"), nullptr);
    const Ref<IDirect3DTexture9> grey = Solid(0xFF808080);
    ASSERT_EQ(effect_->SetTexture("Scene", grey.get()), D3D_OK);
    // A flat picture blurred is the picture times the weights' sum: five taps of a Gaussian of
    // sigma 1.5 sum to 0.9106. Both passes read the scene, the second draws over the first.
    const DWORD blurred = Rgb(Draw("SeparableBlur").at(8, 8));
    // 128 * 0.9106 is 116.6, so values from 115 to 118 pass; the margin covers rounding in the
    // sampled texels and in the target.
    EXPECT_NEAR(static_cast<int>(blurred & 0xFF), 128 * 0.9106, 2) << std::hex << blurred;
    // 0.5 * exposure 1 * fade 0.5 = 0.25, banded to quarters and back: 0.25.
    EXPECT_NEAR(static_cast<int>(Rgb(Draw("Tonemapping").at(8, 8)) & 0xFF), 64, 1);
}

// The quad's vertices with only some of its elements, at the quad's offsets.
Ref<IDirect3DVertexDeclaration9> Declaration(IDirect3DDevice9* device, std::vector<D3DVERTEXELEMENT9> elements) {
    // The list is taken by value so that the end marker can be added to a copy. Creating a
    // declaration needs that marker to know where the elements stop, so callers leave it out.
    elements.push_back(D3DDECL_END());
    Ref<IDirect3DVertexDeclaration9> declaration;
    EXPECT_EQ(device->CreateVertexDeclaration(elements.data(), Out(declaration)), D3D_OK);
    return declaration;
}

// The offsets of these three elements are those in Vertex. A declaration made from some of them
// still reads the 36-byte vertices and just ignores the rest.
constexpr D3DVERTEXELEMENT9 kPosition = {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0};
constexpr D3DVERTEXELEMENT9 kColour = {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0};
constexpr D3DVERTEXELEMENT9 kUv = {0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0};

// What a pass without one of its shaders draws: the fixed-function vertex stage passes the
// declaration's colour on (opaque white without one; black when lit, as there are no lights),
// the fixed-function pixel stage modulates stage 0's texture by it, alpha-tested as the pass says.
TEST_F(CorpusOnDevice, OneStagePassesDrawWithTheFixedFunctionStages) {
    ASSERT_NE(Load("one_stage_passes.fx"), nullptr);
    const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    ASSERT_EQ(effect_->SetMatrix("WorldViewProjection", &identity), D3D_OK);
    // Half grey makes the modulation visible: red 0xFF times 0x80 of 0xFF gives 0x80, so the red
    // texture shows as 0x800000, while a white vertex colour would leave it at 0xFF0000.
    MakeQuad(-1, 1, 1, -1, 0.5f, 0xFF808080);
    // The vertices still hold the grey colour, but this declaration does not name it, so the stage
    // has to use its own default.
    const Ref<IDirect3DVertexDeclaration9> noColour = Declaration(device_.get(), {kPosition, kUv});
    const Ref<IDirect3DTexture9> red = Solid(0xFFFF0000);
    struct Case {
        const char* technique;
        IDirect3DVertexDeclaration9* declaration;  // null: position, normal, colour, uv
        IDirect3DTexture9* stage0;
        DWORD expected;
    };
    const Case cases[] = {
        {"PixelShaderOnly", nullptr, nullptr, 0xFF0000},
        {"VertexColour", nullptr, nullptr, 0x808080},
        {"VertexColour", noColour.get(), nullptr, 0xFFFFFF},
        {"LitVertexColour", nullptr, nullptr, 0x000000},
        {"VertexShaderOnly", nullptr, nullptr, 0x808080},
        {"VertexShaderOnly", nullptr, red.get(), 0x800000},
        // The alpha test on the fixed-function pixel stage's colour: alpha 255 is not below 255.
        {"AlphaTestedVertexShaderOnly", nullptr, nullptr, 0x0000FF},
        {"NoShaders", nullptr, red.get(), 0x800000},
        {"NoShaders", noColour.get(), nullptr, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.technique);
        // Set in every row, null included, so that a texture from the row before cannot tint this
        // one.
        ASSERT_EQ(device_->SetTexture(0, c.stage0), D3D_OK);
        // Over blue, so that black is drawn too.
        const vellmora::d3d9::test::Picture picture = Draw(c.technique, 0xFF0000FF, c.declaration);
        // The corner pixels checked lie in different triangles: the first covers the top left of
        // the quad, the second the bottom right.
        EXPECT_EQ(Rgb(picture.at(0, 0)), c.expected) << std::hex << picture.at(0, 0);
        EXPECT_EQ(Rgb(picture.at(15, 15)), c.expected) << std::hex << picture.at(15, 15);
    }
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    // The texture coordinates passed through: (u, v) sampled at the pixels' Direct3D 9 centres,
    // u = x / 16 on column x.
    const vellmora::d3d9::test::Picture uv = Draw("TextureCoordinates");
    // The integer division gives 0, 63, 127 and 239 for these positions; the margin of 2 covers
    // the fraction it drops. Red carries u and is read along row 2, green carries v and is read
    // down column 2.
    for (const UINT at : {0u, 4u, 8u, 15u}) {
        EXPECT_NEAR(uv.channel(at, 2, 0), at * 255 / 16, 2) << at;
        EXPECT_NEAR(uv.channel(2, at, 1), at * 255 / 16, 2) << at;
    }
    // Starts as FALSE, so the TRUE expected below has to come from the device.
    DWORD lighting = FALSE;
    ASSERT_EQ(device_->GetRenderState(D3DRS_LIGHTING, &lighting), D3D_OK);
    EXPECT_EQ(lighting, static_cast<DWORD>(TRUE)) << "End puts the device's lighting back";
}

// The pixels a colour covers, as the rectangle around them and their count.
struct Covered {
    // All four bounds are inclusive. The count is compared as well because the rectangle alone
    // would hide gaps: a full 16 by 16 target has 256 pixels.
    int left = 0, top = 0, right = -1, bottom = -1, count = 0;
    bool operator==(const Covered&) const = default;
};

Covered CoveredBy(const vellmora::d3d9::test::Picture& picture, DWORD colour) {
    // Left and top start beyond the picture and right and bottom before it, so the first match
    // sets all four. If no pixel matches, the result is 16, 16, -1, -1 with a count of 0.
    Covered c{static_cast<int>(picture.width), static_cast<int>(picture.height), -1, -1, 0};
    for (UINT y = 0; y < picture.height; ++y) {
        for (UINT x = 0; x < picture.width; ++x) {
            // Alpha is masked off the pixel but not off the colour, so callers have to pass the
            // colour without alpha bits.
            if ((picture.at(x, y) & 0xFFFFFF) != colour) continue;
            c = {std::min(c.left, static_cast<int>(x)), std::min(c.top, static_cast<int>(y)),
                 std::max(c.right, static_cast<int>(x)), std::max(c.bottom, static_cast<int>(y)), c.count + 1};
        }
    }
    return c;
}

// The fixed-function vertex stage moves the quad by world * view * projection, in that order,
// and draws pre-transformed vertices where their pixel coordinates say.
TEST_F(CorpusOnDevice, TheFixedFunctionVertexStageTransformsByWorldViewAndProjection) {
    ASSERT_NE(Load("one_stage_passes.fx"), nullptr);
    D3DXMATRIX half, right, narrow, unit;
    // z is scaled by 1 in both scalings, so the depth stays at 0.5 and only the outline of the
    // quad changes.
    D3DXMatrixScaling(&half, 0.5f, 0.5f, 1);
    D3DXMatrixTranslation(&right, 0.5f, 0, 0);
    D3DXMatrixScaling(&narrow, 0.5f, 1, 1);
    D3DXMatrixIdentity(&unit);
    struct Case {
        const char* what;
        const D3DXMATRIX* world;
        const D3DXMATRIX* view;
        const D3DXMATRIX* projection;
        // Halving gives -0.5 to 0.5, pixels 4 to 11 both ways, or 64 in all. Moving by 0.5 gives
        // -0.5 to 1.5, cut off at the right edge: columns 4 to 15 over 16 rows, or 192.
        Covered expected;
    };
    // Clip x (or y) a..b covers pixels (a + 1) * 8 to (b + 1) * 8 - 1, y downwards.
    const Case cases[] = {
        {"identity", &unit, &unit, &unit, {0, 0, 15, 15, 256}},
        {"world halves", &half, &unit, &unit, {4, 4, 11, 11, 64}},
        {"view moves right", &unit, &right, &unit, {4, 0, 15, 15, 192}},
        // x: (0.5 x + 0.5) * 0.5 is 0 to 0.5; in another order it would be 0.25 to 0.75.
        {"world, view, projection in turn", &half, &right, &narrow, {8, 4, 11, 11, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These are states of the device and not parameters of the effect: PixelShaderOnly leaves
        // the vertex stage to the fixed functions, which take their matrices from here.
        ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, c.world), D3D_OK);
        ASSERT_EQ(device_->SetTransform(D3DTS_VIEW, c.view), D3D_OK);
        ASSERT_EQ(device_->SetTransform(D3DTS_PROJECTION, c.projection), D3D_OK);
        EXPECT_EQ(CoveredBy(Draw("PixelShaderOnly"), 0xFF0000), c.expected);
    }
    // A pass with both shaders after one without: the device's transforms no longer apply.
    const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // The matrices of the last row are still set on the device. With them the quad would cover 32
    // pixels, so a full target below shows that the vertex shader's own matrix is the one in use.
    ASSERT_EQ(effect_->SetMatrix("WorldViewProjection", &identity), D3D_OK);
    EXPECT_EQ(CoveredBy(Draw("BothShaders"), 0xFFFFFF), (Covered{0, 0, 15, 15, 256}));
    // Pre-transformed: pixels 4 to 12 cover 4 to 11 (pixel centres on integers, top-left rule),
    // whatever the transforms.
    MakeQuad(4, 4, 12, 12, 0.5f, 0xFFFFFFFF, 1);
    // The four-float position at offset 0 takes in x, y, z and nx. The quad above was made with nx
    // = 1, so w is 1 for every vertex.
    const Ref<IDirect3DVertexDeclaration9> transformed = Declaration(
        device_.get(), {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0}, kColour});
    // 8 columns by 8 rows are 64 pixels. The halving and shifting matrices are still set, so a
    // stage that applied them would move the square.
    EXPECT_EQ(CoveredBy(Draw("PixelShaderOnly", 0, transformed.get()), 0xFF0000), (Covered{4, 4, 11, 11, 64}));
}

// Files the compiler cannot take, each refused with a message that says why, at the line.
TEST_F(CorpusOnDevice, RefusedFilesSayWhyAtTheirLine) {
    struct Case {
        const char* file;
        // A piece of text that has to occur somewhere in the messages. utf16_include.fx has two
        // rows, one for the position in the included file and one for the reason, so the column in
        // between stays open.
        std::string expected;
    };
    const std::string utf16 = "the file is UTF-16 text; effect files are read as UTF-8 or ASCII: save it as UTF-8";
    const Case cases[] = {
        {"refused/utf16.fx", CorpusPath("refused/utf16.fx") + "(1,1): error: " + utf16},
        {"refused/utf16_include.fx", CorpusPath("refused/utf16.fxh") + "(1,"},
        {"refused/utf16_include.fx", utf16},
        {"refused/not_constant.fx",
         CorpusPath("refused/not_constant.fx") + "(2,21): error: 'noise' is not a function a constant can call"},
        {"refused/too_many_inputs.fx", CorpusPath("refused/too_many_inputs.fx") +
                                           "(7,41): error: the vertex shader reads 17 attributes (a matrix takes one "
                                           "per row); GL has 16"},
        {"refused/escape_then_error.fx", CorpusPath("refused/escape_then_error.fx") + "(3,30): error: syntax error"},
    };
    for (const Case& c : cases) {
        ID3DXBuffer* raw = nullptr;
        ID3DXEffect* effect = nullptr;
        // The position belongs to the file at fault, which for an include is the header and not
        // the file named in this call.
        EXPECT_EQ(D3DXCreateEffectFromFileA(device_.get(), CorpusPath(c.file).c_str(), nullptr, nullptr, kCompileFlags,
                                            nullptr, &effect, &raw),
                  D3DXERR_INVALIDDATA)
            << c.file;
        // Takes over the returned buffer, so each round releases its own messages.
        const Ref<ID3DXBuffer> errors(raw);
        // Fatal, because the next line reads the text through this pointer.
        ASSERT_NE(errors, nullptr) << c.file;
        const std::string text = static_cast<const char*>(errors->GetBufferPointer());
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.file << ":\n" << text;
    }
}

}  // namespace
