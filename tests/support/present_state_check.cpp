/*
 * Checks that the device's cached view of GL still holds after Present, by drawing the same quad
 * with the cache intact and again with it invalidated. A state that Present changed behind the
 * cache would be skipped as already set in the first of these draws and issued in the second, so
 * the two GL readings would differ. The render states set here stay on the device afterwards.
 */
#include "present_state_check.h"

#include "gl_state_snapshot.h"

#include <d3d9_gl_interop.h>

#include <utility>

namespace vellmora::d3d9::test {

std::string GlStateLeftByPresent(IDirect3DDevice9* device, UINT width, UINT height)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const TestProgram program(device, TestProgram::Kind::VertexColor);
    const auto declaration = MakeTestDeclaration(device);
    const auto buffer = MakeVertexBuffer(
        device, {ScreenVertex(0, 0, 0.5f, width, height), ScreenVertex(w, 0, 0.5f, width, height),
                 ScreenVertex(0, h, 0.5f, width, height), ScreenVertex(w, 0, 0.5f, width, height),
                 ScreenVertex(w, h, 0.5f, width, height), ScreenVertex(0, h, 0.5f, width, height)});
    // States a resolve at Present may change for its own work.
    const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
        {D3DRS_ALPHABLENDENABLE, TRUE},   {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_ONE},  {D3DRS_CULLMODE, D3DCULL_CW},
        {D3DRS_ZENABLE, D3DZB_TRUE},      {D3DRS_ZFUNC, D3DCMP_ALWAYS},
        {D3DRS_SCISSORTESTENABLE, TRUE},  {D3DRS_COLORWRITEENABLE, 0x7},
        {D3DRS_FILLMODE, D3DFILL_SOLID}};
    // EXPECT is used throughout because the ASSERT macros return without a value, which a function
    // returning a string does not allow.
    for (const auto& [state, value] : states) EXPECT_EQ(device->SetRenderState(state, value), D3D_OK);
    const auto draw = [&] {
        program.Use();
        EXPECT_EQ(device->SetVertexDeclaration(declaration.get()), D3D_OK);
        EXPECT_EQ(device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    };
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    // This draw brings cache and GL into agreement before Present; the later draws ask for the
    // same states again.
    draw();
    EXPECT_EQ(device->EndScene(), D3D_OK);
    GLint programBefore = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &programBefore);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // glGetIntegerv reads whichever context is current on the thread, so the device's is made
    // current again after Present.
    MakeDeviceCurrent(device);
    GLint programAfter = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &programAfter);
    EXPECT_EQ(programAfter, programBefore) << "Present did not put the current program back";
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    draw();
    // Has to be read before the invalidation and the next draw, which would set right what Present
    // left behind.
    const vellmora::test::GlState afterPresent = vellmora::test::ReadGlState();
    InvalidateGLStateCache(device);
    draw();
    EXPECT_EQ(device->EndScene(), D3D_OK);
    return vellmora::test::Differences(afterPresent, vellmora::test::ReadGlState());
}

}  // namespace vellmora::d3d9::test
