// The GL interop contract of the D3DX half: state changed behind the device is re-applied
// after InvalidateGLStateCache, and devices with their own contexts do not disturb each other.
#include "d3d9_test_support.h"

#include <epoxy/egl.h>

namespace vellmora::d3d9::test {
namespace {

constexpr UINT kW = 64;
constexpr UINT kH = 48;

std::vector<TestVertex> FullScreenClockwise(D3DCOLOR color)
{
    return {ScreenVertex(0, 0, 0.5f, kW, kH, color), ScreenVertex(kW, 0, 0.5f, kW, kH, color),
            ScreenVertex(0, kH, 0.5f, kW, kH, color), ScreenVertex(kW, 0, 0.5f, kW, kH, color),
            ScreenVertex(kW, kH, 0.5f, kW, kH, color), ScreenVertex(0, kH, 0.5f, kW, kH, color)};
}

void DrawFrame(IDirect3DDevice9* device, const TestProgram& program, IDirect3DVertexDeclaration9* declaration,
               IDirect3DVertexBuffer9* buffer)
{
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    program.Use();
    ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, sizeof(TestVertex)), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
}

TEST(D3d9Interop, InvalidatedCacheReappliesTheDevicesState)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    TestProgram program(h.device.get(), TestProgram::Kind::VertexColor);
    auto declaration = MakeTestDeclaration(h.device.get());
    auto buffer = MakeVertexBuffer(h.device.get(), FullScreenClockwise(0xFF00FF00u));
    DrawFrame(h.device.get(), program, declaration.get(), buffer.get());
    ASSERT_EQ(Read(h.device.get()).at(20, 20), 0xFF00FF00u);

    // What a font renderer might leave behind: its own vertex array, the other winding,
    // culling of the front faces, no colour writes, another framebuffer and viewport.
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 1, 1);
    InvalidateGLStateCache(h.device.get());

    DrawFrame(h.device.get(), program, declaration.get(), buffer.get());
    const Picture p = Read(h.device.get());
    EXPECT_EQ(p.at(20, 20), 0xFF00FF00u);
    EXPECT_EQ(p.at(kW - 2, kH - 2), 0xFF00FF00u);
    glDeleteVertexArrays(1, &vertexArray);
    ExpectNoGlError();
}

// The font draws with GL directly; whatever the device did last, GL draws into the back buffer.
TEST(D3d9Interop, DirectGLDrawsLandInTheBackBuffer)
{
    // Multisampled, Present and readback resolve through a framebuffer of their own.
    DeviceOptions options;
    Ref<IDirect3D9> probe(CreateHeadlessDirect3D9(kW, kH));
    ASSERT_TRUE(probe);
    DWORD levels = 0;
    if (SUCCEEDED(probe->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                    D3DMULTISAMPLE_4_SAMPLES, &levels))) {
        options.multiSample = D3DMULTISAMPLE_4_SAMPLES;
    }
    HeadlessDevice h(options);
    ASSERT_TRUE(h.device);
    TestProgram program(h.device.get(), TestProgram::Kind::VertexColor);
    MakeDeviceCurrent(h.device.get());
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    const auto drawDirectly = [&](float red) {
        // No attributes: the shader sees the current values, a point of the given colour.
        glBindVertexArray(vertexArray);
        glVertexAttrib4f(0, 0.0f, 0.0f, 0.5f, 1.0f);
        glVertexAttrib4f(10, red, 1.0f, 0.0f, 1.0f);
        glPointSize(64.0f);
        program.Use();
        glDrawArrays(GL_POINTS, 0, 1);
        InvalidateGLStateCache(h.device.get());
    };
    ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(h.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    drawDirectly(1.0f);
    EXPECT_EQ(Read(h.device.get()).at(kW / 2, kH / 2), 0xFFFFFF00u);
    // Right after a readback too.
    drawDirectly(0.0f);
    EXPECT_EQ(Read(h.device.get()).at(kW / 2, kH / 2), 0xFF00FF00u);
    glDeleteVertexArrays(1, &vertexArray);
    ExpectNoGlError();
}

TEST(D3d9Interop, DevicesKeepTheirOwnContexts)
{
    HeadlessDevice first;
    HeadlessDevice second;
    ASSERT_TRUE(first.device);
    ASSERT_TRUE(second.device);
    TestProgram firstProgram(first.device.get(), TestProgram::Kind::VertexColor);
    auto firstDeclaration = MakeTestDeclaration(first.device.get());
    auto firstBuffer = MakeVertexBuffer(first.device.get(), FullScreenClockwise(0xFFFF0000u));
    TestProgram secondProgram(second.device.get(), TestProgram::Kind::VertexColor);
    auto secondDeclaration = MakeTestDeclaration(second.device.get());
    auto secondBuffer = MakeVertexBuffer(second.device.get(), FullScreenClockwise(0xFF0000FFu));

    for (int round = 0; round < 2; ++round) {
        MakeDeviceCurrent(first.device.get());
        DrawFrame(first.device.get(), firstProgram, firstDeclaration.get(), firstBuffer.get());
        MakeDeviceCurrent(second.device.get());
        DrawFrame(second.device.get(), secondProgram, secondDeclaration.get(), secondBuffer.get());
        EXPECT_EQ(Read(first.device.get()).at(10, 10), 0xFFFF0000u);
        EXPECT_EQ(Read(second.device.get()).at(10, 10), 0xFF0000FFu);
    }
    // Releasing one device's objects while the other's context is current touches only its own.
    MakeDeviceCurrent(second.device.get());
    firstBuffer.reset();
    firstDeclaration.reset();
    MakeDeviceCurrent(second.device.get());
    DrawFrame(second.device.get(), secondProgram, secondDeclaration.get(), secondBuffer.get());
    EXPECT_EQ(Read(second.device.get()).at(10, 10), 0xFF0000FFu);
    MakeDeviceCurrent(first.device.get());
}

// Another renderer in the process may make its own context current, or none, between any two
// of the device's calls: the device must notice and draw into its own.
TEST(D3d9Interop, DeviceDrawsIntoItsOwnContextWhateverOthersMadeCurrent)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    MakeDeviceCurrent(h.device.get());
    const EGLDisplay display = eglGetCurrentDisplay();
    ASSERT_NE(display, EGL_NO_DISPLAY);
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    const EGLContext foreign = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    ASSERT_NE(foreign, EGL_NO_CONTEXT);
    const struct {
        const char* name;
        EGLContext current;
    } cases[] = {{"another context", foreign}, {"no context", EGL_NO_CONTEXT}};
    const D3DCOLOR colors[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    int frame = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 2; ++round, ++frame) {
            const D3DCOLOR color = colors[frame % 3];
            ASSERT_EQ(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.current), EGL_TRUE);
            ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK);
            ASSERT_EQ(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.current), EGL_TRUE);
            EXPECT_EQ(Read(h.device.get()).at(kW / 2, kH / 2), color);
        }
    }
    eglDestroyContext(display, foreign);
    MakeDeviceCurrent(h.device.get());
}

TEST(D3d9Interop, ForeignObjectsAndNullsAreHandled)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    std::vector<DWORD> pixels;
    UINT w = 0;
    UINT hgt = 0;
    EXPECT_EQ(ReadBackBuffer(nullptr, pixels, w, hgt), D3DERR_INVALIDCALL);
    MakeDeviceCurrent(nullptr);
    InvalidateGLStateCache(nullptr);
    EXPECT_EQ(GLTextureName(nullptr), 0u);
    EXPECT_EQ(h.device->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(h.device->SetVertexDeclaration(nullptr), D3D_OK);
    EXPECT_EQ(h.device->SetIndices(nullptr), D3D_OK);
    EXPECT_EQ(h.device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
}

}  // namespace
}  // namespace vellmora::d3d9::test
