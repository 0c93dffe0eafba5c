// Content loading against the fakes: the order of creation, every failure message, the
// compiler's text, what stays behind for Cleanup after a failure, the font, the white texture
// and the room's buffer.
#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/application.h"
#include "device/device_creation.h"
#include "device/device_globals.h"
#include "device/device_reset.h"
#include "program_fixture.h"
#include "render/content_loading.h"
#include "render/content_objects.h"
#include "render/heads_up_text.h"
#include "scene/room_geometry.h"
#include "scene/scene_state.h"

namespace vellmora::test {
namespace {

using fakes::FakeD3D;
using fakes::FakeWin32;

// Runs InitApp and the loaders beneath it against fake Direct3D and Win32 layers, then reads the
// recorded calls, the g_ globals and the release bookkeeping. SetUp supplies the effect files and
// creates a device, so a test starts with a device but no content. A test then arranges a
// capability or a failure and calls InitApp or one loader. The globals and the call logs are
// shared state: a loop that needs a fresh start goes through Restart, and the others release and
// null what they made in each round.
class ContentLoadingTest : public ProgramTest {
protected:
    // ASSERT_TRUE leaves just this function; when the framework made the call, the failure also
    // keeps the test body from running.
    void SetUp() override {
        ProgramTest::SetUp();
        ProvideEffectFiles();
        ASSERT_TRUE(InitD3D());
    }
    // Releases everything and starts again from a new device with new effects.
    void Restart() {
        // Cleanup has to come before the assignments below: they drop the fixture's hold on the
        // old fakes, which globals such as g_pBlinnPhongEffect may still point to.
        Cleanup();
        ambient_ = MakeAmbientEffect();
        sm20_ = MakeBlinnPhongEffect(false);
        sm30_ = MakeBlinnPhongEffect(true);
        // The looping tests rely on this second SetUp to undo the previous case: an erased effect
        // file, a failing call or a lowered shader version.
        SetUp();
    }
    // The message InitApp threw, or "" when it returned.
    std::string InitAppMessage() {
        // Any exception other than std::runtime_error passes through and fails the test in the
        // framework.
        try {
            InitApp();
        } catch (const std::runtime_error& e) {
            // The text is copied into the returned string before the exception object is
            // destroyed.
            return e.what();
        }
        return {};
    }
    // The creating calls InitApp made, as "function text".
    std::vector<std::string> Creations() const {
        // rfind with position 0 matches at the start of the name alone, so it works as a prefix
        // test. "Lock" is compared whole, which keeps LockRect out of the list. A call with text
        // becomes "D3DXCreateFontA Arial"; one without stays bare, with no trailing space.
        std::vector<std::string> created;
        for (const fakes::D3DCall& call : FakeD3D().calls) {
            if (call.method.rfind("D3DXCreate", 0) == 0 || call.method.rfind("Create", 0) == 0 ||
                call.method == "Lock") {
                created.push_back(call.method + (call.text.empty() ? "" : " " + call.text));
            }
        }
        return created;
    }
};

TEST_F(ContentLoadingTest, CreatesEverythingInOrderOnShaderModel30) {
    // A fixed tick count gives the generator the same seed on each run, so the velocity check at
    // the end is repeatable.
    FakeWin32().tickCount = 1234;
    EXPECT_EQ(InitAppMessage(), "");
    // CreateDevice heads the list although InitD3D made that call in SetUp: the log still holds it
    // when InitApp starts.
    const std::vector<std::string> expected{
        "CreateDevice",
        "D3DXCreateFontA Arial",
        std::string("D3DXCreateEffectFromFileA ") + AMBIENT_PATH,
        std::string("D3DXCreateEffectFromFileA ") + SM20_PATH,
        std::string("D3DXCreateEffectFromFileA ") + SM30_PATH,
        "D3DXCreateTexture",
        "D3DXCreateTextureFromFileA Content/Textures/brick_color_map.jpg",
        "D3DXCreateTextureFromFileA Content/Textures/wood_color_map.jpg",
        "D3DXCreateTextureFromFileA Content/Textures/stone_color_map.jpg",
        "CreateVertexDeclaration",
        "CreateVertexBuffer",
        "Lock",
        "D3DXCreateSphere",
    };
    // Comparing whole vectors catches an extra or missing creation as well as a changed order.
    EXPECT_EQ(Creations(), expected);
    EXPECT_TRUE(g_supportsShaderModel30);
    EXPECT_EQ(g_pBlinnPhongEffect, sm30_.get());
    EXPECT_EQ(g_numLights, SM30_NUM_LIGHTS);
    for (const auto& load : FakeD3D().CallsOf("D3DXCreateEffectFromFileA")) {
        EXPECT_EQ(load.args[1], 0);      // no macros
        EXPECT_EQ(load.args[2], 0);      // no include handler
        EXPECT_EQ(load.args[3], 0x900);  // no preshader, not cloneable
        EXPECT_EQ(load.args[4], 0);      // no pool
        EXPECT_NE(load.args[5], 0);      // a message buffer is asked for
    }
    // Radius 2 with 32 slices and 32 stacks, and no adjacency buffer asked for.
    const auto sphere = FakeD3D().CallsOf("D3DXCreateSphere").at(0);
    EXPECT_FLOAT_EQ(sphere.floats.at(0), 2.0f);
    EXPECT_EQ(sphere.args[1], 32);
    EXPECT_EQ(sphere.args[2], 32);
    EXPECT_EQ(sphere.args[3], 0);
    // Velocities last, for the active lights only, from a generator seeded with the tick count.
    EXPECT_EQ(FakeWin32().CallsOf("GetTickCount").size(), 1u);
    // The sum of squares is zero only when all three components are, so a light moving along a
    // single axis still passes. The loop runs to MAX_LIGHTS, which requires the 3.0 path to have
    // every slot active.
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        const D3DVECTOR& v = g_lights[i].velocity;
        EXPECT_NE(v.x * v.x + v.y * v.y + v.z * v.z, 0.0f) << "light " << i;
    }
}

TEST_F(ContentLoadingTest, ShaderModel20PathSkipsTheShaderModel30FileAndActivatesTwoLights) {
    // The two mixed pairs show that one stage at 3.0 is not enough: the 3.0 path needs both the
    // vertex and the pixel shader version.
    const std::pair<DWORD, DWORD> versions[] = {{D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0)},
                                                {D3DVS_VERSION(3, 0), D3DPS_VERSION(2, 0)},
                                                {D3DVS_VERSION(2, 0), D3DPS_VERSION(3, 0)}};
    for (const auto& [vs, ps] : versions) {
        SCOPED_TRACE(testing::Message() << std::hex << vs << " " << ps);
        Restart();
        // Set after Restart, which brings g_caps back to its starting values, and before InitApp,
        // which picks the effect from them.
        g_caps.VertexShaderVersion = vs;
        g_caps.PixelShaderVersion = ps;
        EXPECT_EQ(InitAppMessage(), "");
        EXPECT_FALSE(g_supportsShaderModel30);
        EXPECT_EQ(g_pBlinnPhongEffect, sm20_.get());
        EXPECT_EQ(g_pBlinnPhongEffectSM30, nullptr);
        EXPECT_EQ(g_numLights, 2);
        // A null SM30 pointer would not tell whether a load had been attempted; the log does.
        for (const auto& load : FakeD3D().CallsOf("D3DXCreateEffectFromFileA")) {
            EXPECT_NE(load.text, SM30_PATH);
        }
        // Slots from 2 upwards stay at rest because velocities are given to active lights.
        for (int i = 2; i < MAX_LIGHTS; ++i) {
            EXPECT_EQ(g_lights[i].velocity.x, 0.0f);
        }
    }
}

// One row of the failure table. arrange is a plain function pointer, so its lambdas cannot capture
// and reach the fakes through globals. leftBehind also serves as the boundary index into the
// objects array of the test below.
struct FailureCase {
    const char* message;
    // Makes the step fail.
    void (*arrange)(ContentLoadingTest&);
    // Objects the failure leaves behind (besides device and Direct3D), for Cleanup.
    int leftBehind;
};

TEST_F(ContentLoadingTest, EachFailureThrowsItsMessageAndCleanupReleasesWhatWasMade) {
    // Rows follow the creation order, so leftBehind climbs from 0 to 10. The three white texture
    // rows all expect 4: a texture whose surface cannot be fetched or locked is not left in its
    // global. A failed Lock on the room buffer differs: the buffer stays, giving 10, the same
    // count as for the sphere that comes after it.
    const FailureCase cases[] = {
        {"Shader model 2.0 or higher is required.", [](ContentLoadingTest&) { g_caps.PixelShaderVersion = D3DPS_VERSION(1, 4); }, 0},
        {"Failed to create font.", [](ContentLoadingTest&) { FakeD3D().Fail("D3DXCreateFontA"); }, 0},
        {"Failed to load shader: ambient.fx.", [](ContentLoadingTest&) { FakeD3D().effectFiles.erase(AMBIENT_PATH); }, 1},
        {"Failed to load shader: blinn_phong_sm20.fx.", [](ContentLoadingTest&) { FakeD3D().effectFiles.erase(SM20_PATH); }, 2},
        {"Failed to load shader: blinn_phong_sm30.fx.", [](ContentLoadingTest&) { FakeD3D().effectFiles.erase(SM30_PATH); }, 3},
        {"Failed to create null texture.", [](ContentLoadingTest&) { FakeD3D().Fail("D3DXCreateTexture"); }, 4},
        {"Failed to create null texture.", [](ContentLoadingTest&) { FakeD3D().Fail("GetSurfaceLevel"); }, 4},
        {"Failed to create null texture.", [](ContentLoadingTest&) { FakeD3D().Fail("LockRect"); }, 4},
        {"Failed to load texture: brick_color_map.jpg.",
         [](ContentLoadingTest&) { FakeD3D().Fail("D3DXCreateTextureFromFileA", E_FAIL, "Content/Textures/brick_color_map.jpg"); }, 5},
        {"Failed to load texture: wood_color_map.jpg.",
         [](ContentLoadingTest&) { FakeD3D().Fail("D3DXCreateTextureFromFileA", E_FAIL, "Content/Textures/wood_color_map.jpg"); }, 6},
        {"Failed to load texture: stone_color_map.jpg.",
         [](ContentLoadingTest&) { FakeD3D().Fail("D3DXCreateTextureFromFileA", E_FAIL, "Content/Textures/stone_color_map.jpg"); }, 7},
        {"Failed to create vertex declaration for room.", [](ContentLoadingTest&) { FakeD3D().Fail("CreateVertexDeclaration"); }, 8},
        {"Failed to create vertex buffer for room.", [](ContentLoadingTest&) { FakeD3D().Fail("CreateVertexBuffer"); }, 9},
        {"Failed to lock room vertex buffer.", [](ContentLoadingTest&) { FakeD3D().Fail("Lock", E_FAIL, "vertex buffer"); }, 10},
        {"Failed to create the point light mesh.", [](ContentLoadingTest&) { FakeD3D().Fail("D3DXCreateSphere"); }, 10},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.message);
        // Restart must precede arrange, or SetUp would wipe out the arranged failure.
        Restart();
        c.arrange(*this);
        EXPECT_EQ(InitAppMessage(), c.message);
        // Creation order; exactly the objects before the failing step exist.
        const void* objects[] = {g_pFont,          g_pAmbientEffect, g_pBlinnPhongEffectSM20, g_pBlinnPhongEffectSM30,
                                 g_pNullTexture,   g_pBrickTexture,  g_pWoodTexture,          g_pStoneTexture,
                                 g_pRoomVertexDecl, g_pRoomVertexBuffer, g_pLightMesh};
        // For the brick row leftBehind is 5: indices 0 to 4 (font, three effects, white texture)
        // must be set and 5 to 10 must be null. The equality checks both directions.
        for (int i = 0; i < static_cast<int>(std::size(objects)); ++i) {
            EXPECT_EQ(objects[i] != nullptr, i < c.leftBehind) << "object " << i;
        }
        // Cleanup meets partly filled globals here, and the next Restart calls it again straight
        // away, so it has to cope with null pointers and with running twice.
        Cleanup();
        EXPECT_EQ(ReleaseProblems(), std::vector<std::string>{});
    }
}

TEST_F(ContentLoadingTest, CompilerTextIsTheWholeMessageAndWarningsAreIgnored) {
    const char* errors = "Content/Shaders/blinn_phong_sm20.fx(12,5): error X3000: syntax error";
    // An entry holds the effect, the result code and the compiler's text. Here no effect comes
    // back, so the text becomes the exception message without the usual "Failed to load shader"
    // wording.
    FakeD3D().effectFiles[SM20_PATH] = {nullptr, D3DXERR_INVALIDDATA, errors};
    // The ambient effect loads first, so reaching the SM20 error proves that its warning did not
    // stop the loading.
    FakeD3D().effectFiles[AMBIENT_PATH] = {ambient_.get(), S_OK, "ambient.fx(3,1): warning X1000: unused"};
    EXPECT_EQ(InitAppMessage(), errors);
    // The warning and the error buffers are both released.
    Cleanup();
    EXPECT_EQ(ReleaseProblems(), std::vector<std::string>{});
    // Two message buffers were handed out but one was read: the text of a successful load is not
    // looked at.
    EXPECT_EQ(FakeD3D().CallsOf("GetBufferPointer").size(), 1u);
}

TEST_F(ContentLoadingTest, LoadShaderWithoutMessagesReportsWhetherAnEffectCameBack) {
    ID3DXEffect* effect = nullptr;
    EXPECT_FALSE(LoadShader(effect, "Content/Shaders/missing.fx"));
    EXPECT_EQ(effect, nullptr);
    EXPECT_TRUE(LoadShader(effect, AMBIENT_PATH));
    EXPECT_EQ(effect, ambient_.get());
    // The effect sits in a local variable that Cleanup does not know about, so the test gives back
    // the reference itself.
    effect->Release();
}

TEST_F(ContentLoadingTest, InitFontPassesTheTwelveArgumentsWithTheHeightOfTenPoints) {
    // Ten points at 72 per inch make 10 * dpi / 72 pixels, cut down to a whole number: 120 gives
    // 16.67 and so 16, not 17. The minus sign asks for character height rather than cell height.
    // The 0 row stands for a failed GetDC.
    const std::pair<int, int> heights[] = {{96, -13}, {120, -16}, {144, -20}, {0, 0}};
    for (const auto& [dpi, height] : heights) {
        SCOPED_TRACE(dpi);
        FakeWin32().logPixelsY = dpi;
        if (dpi == 0) {
            FakeWin32().failing.push_back("GetDC");
        }
        ASSERT_TRUE(InitFont());
        const auto font = FakeD3D().CallsOf("D3DXCreateFontA").back();
        // Ten of the twelve arguments are in args; the face name is in text and the output pointer
        // is not compared. The quality entry is compared with itself, because it depends on the
        // Windows version and FontQualityTest covers it.
        const std::vector<std::intptr_t> expected{fakes::PointerArg(g_pDevice), height, 0, 700, 1, FALSE, 1, 0,
                                                  font.args[8], 0};
        EXPECT_EQ(font.args, expected);
        EXPECT_EQ(font.text, "Arial");
        // The next round stores a new font in the same global, so this one must be released first.
        g_pFont->Release();
        g_pFont = nullptr;
    }
    // Four rounds but three releases: where GetDC failed there is no context to give back.
    EXPECT_EQ(FakeWin32().CallsOf("ReleaseDC").size(), 3u);
    FakeD3D().Fail("D3DXCreateFontA");
    EXPECT_FALSE(InitFont());
}

// The quality is worked out on the first call of the process and kept; ctest runs every test
// in a process of its own, so each version gets a first call.
class FontQualityTest : public ContentLoadingTest, public testing::WithParamInterface<std::pair<DWORD, DWORD>> {};

TEST_P(FontQualityTest, ClearTypeFromVersion51ButNotOn52) {
    // The version has to be in place before the first InitFont, since the quality derived from it
    // is kept.
    FakeWin32().version = GetParam().first;
    ASSERT_TRUE(InitFont());
    // No GetVersion call means an earlier test in this process already fixed the quality, so this
    // parameter cannot be tested.
    if (FakeWin32().CallsOf("GetVersion").empty()) {
        GTEST_SKIP() << "the font quality was worked out earlier in this process";
    }
    EXPECT_EQ(FakeD3D().CallsOf("D3DXCreateFontA").back().args[8], static_cast<std::intptr_t>(GetParam().second));
    g_pFont->Release();
    // A second font must reuse the kept quality; the GetVersion count below stays at 1.
    ASSERT_TRUE(InitFont());
    EXPECT_EQ(FakeD3D().CallsOf("D3DXCreateFontA").back().args[8], static_cast<std::intptr_t>(GetParam().second));
    EXPECT_EQ(FakeWin32().CallsOf("GetVersion").size(), 1u);
    g_pFont->Release();
    g_pFont = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Versions, FontQualityTest,
                         testing::Values(std::pair<DWORD, DWORD>{0x0006, CLEARTYPE_QUALITY},
                                         std::pair<DWORD, DWORD>{0x010A, CLEARTYPE_QUALITY},
                                         std::pair<DWORD, DWORD>{0x0105, CLEARTYPE_QUALITY},
                                         std::pair<DWORD, DWORD>{0x0205, ANTIALIASED_QUALITY},
                                         std::pair<DWORD, DWORD>{0x0005, ANTIALIASED_QUALITY},
                                         std::pair<DWORD, DWORD>{0x0A04, ANTIALIASED_QUALITY}));

TEST_F(ContentLoadingTest, NullTextureIsTwoByTwoWhiteWithAFullChainForAnyPitch) {
    // Two pixels of four bytes fill a pitch of 8 exactly; a pitch of 16 adds eight bytes of
    // padding to each row.
    for (const INT pitch : {8, 16}) {
        SCOPED_TRACE(pitch);
        FakeD3D().surfacePitch = pitch;
        ASSERT_TRUE(CreateNullTexture());
        const auto made = FakeD3D().CallsOf("D3DXCreateTexture").back();
        // Two by two pixels; the first 0 asks for the full mip chain and the second is the usage.
        const std::vector<std::intptr_t> expected{fakes::PointerArg(g_pDevice), 2, 2, 0, 0, D3DFMT_X8R8G8B8,
                                                  D3DPOOL_MANAGED};
        EXPECT_EQ(made.args, expected);
        auto* texture = dynamic_cast<fakes::FakeObject*>(static_cast<fakes::FakeTexture*>(g_pNullTexture));
        const std::vector<unsigned char>& bits = texture->Memory();
        // Two rows make 16 or 32 bytes, and the loop below expects 0xFF in the padding too.
        ASSERT_EQ(bits.size(), static_cast<std::size_t>(pitch) * 2);
        for (unsigned char byte : bits) {
            EXPECT_EQ(byte, 0xFF);
        }
        EXPECT_EQ(FakeD3D().CallsOf("LockRect").back().args[1], 0);  // whole level
        EXPECT_EQ(FakeD3D().CallsOf("UnlockRect").size(), FakeD3D().CallsOf("LockRect").size());
        g_pNullTexture->Release();
        g_pNullTexture = nullptr;
    }
    EXPECT_EQ(ReleaseProblems().size(), 2u);  // only the device and the Direct3D object remain
}

TEST_F(ContentLoadingTest, RoomBufferHoldsTheRoomVerticesInTheManagedPool) {
    InitRoom();
    const auto buffer = FakeD3D().CallsOf("CreateVertexBuffer").at(0);
    // 1152 bytes are 36 vertices of 32 bytes. The zeros are the usage, the vertex format code,
    // which a vertex declaration makes unnecessary, and the shared handle.
    const std::vector<std::intptr_t> expected{1152, 0, 0, D3DPOOL_MANAGED, 0};
    EXPECT_EQ(buffer.args, expected);
    const auto lock = FakeD3D().CallsOf("Lock").at(0);
    // Offset 0 with size 0 locks the whole buffer; args[3] holds the lock flags.
    EXPECT_EQ(lock.args[0], 0);
    EXPECT_EQ(lock.args[1], 0);
    EXPECT_EQ(lock.args[3], 0);
    EXPECT_EQ(FakeD3D().CallsOf("Unlock").size(), 1u);
    const std::vector<unsigned char>& memory = FakeD3D().Find("vertex buffer")->Memory();
    // This stops the test on a size mismatch, so memcmp cannot read past the end of
    // g_roomVertices.
    ASSERT_EQ(memory.size(), sizeof(g_roomVertices));
    EXPECT_EQ(std::memcmp(memory.data(), g_roomVertices.data(), memory.size()), 0);
    EXPECT_EQ(FakeD3D().CallsOf("CreateVertexDeclaration").at(0).args[0], fakes::PointerArg(g_roomVertexElements));
}

}  // namespace
}  // namespace vellmora::test
