// IDirect3DDevice9 over one OpenGL context. Split over device.cpp (life cycle, presentation,
// loss), device_state.cpp (states and textures), device_draw.cpp (input, clears, draws),
// device_resources.cpp (creation) and device_surfaces.cpp (the back buffer as a surface).
#pragma once

#include "back_buffer.h"
#include "fixed_function_stage.h"
#include "gl_capabilities.h"
#include "gl_context.h"
#include "gl_state_cache.h"
#include "program_vertex_inputs.h"
#include "render_states.h"
#include "sampler_states.h"
#include "vertex_array_cache.h"

#include <com_object.h>
#include <com_ptr.h>
#include <d3d9.h>
#include <gl_frame_fences.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vellmora::d3d9 {

class Direct3D9;
class IndexBuffer;
class Texture;
class VertexDeclaration;

class Device final : public ComObject<IDirect3DDevice9> {
public:
    // Takes the context; params get the chosen back buffer size and format written back.
    static HRESULT Create(Direct3D9* direct3d, std::unique_ptr<GlContext> context, D3DPRESENT_PARAMETERS& params,
                          IDirect3DDevice9** out);

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* presentationParameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const void* dirtyRegion) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** vertexBuffer,
                               HANDLE* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* sharedHandle) override;

    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                            UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;

    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;

    // For the layer's own objects and the interop functions.
    bool MakeCurrent() { return context_->MakeCurrent(); }
    const GlCapabilities& capabilities() const;
    std::uint64_t NextSerial() { return ++lastSerial_; }
    // Binds a texture on unit 0 for creation or upload; stage 0 is re-bound before the next draw.
    void BindTextureForUpload(GLuint texture);
    void Forget(const Texture* texture);
    void Forget(const VertexDeclaration* declaration);
    void Forget(const VertexBuffer* buffer);
    void Forget(const IndexBuffer* buffer);
    // Each D3DPOOL_DEFAULT resource counts itself in (+1) and out (-1): Reset refuses while any lives.
    void CountPoolResource(D3DPOOL pool, int change)
    {
        if (pool == D3DPOOL_DEFAULT) {
            defaultPoolResources_ += change;
        }
    }
    // Also counts as a possible stencil write: whoever drew behind the device's back may have.
    void InvalidateGLStateCache();
    GlFrameFences& frameEnds() { return frameEnds_; }
    HRESULT ReadBack(std::vector<DWORD>& argb, UINT& width, UINT& height);
    // The back buffer as GetBackBuffer's surface describes it.
    D3DSURFACE_DESC BackBufferDesc() const;
    std::size_t vertexArrayCount() const { return vertexArrays_.size(); }
    FrameStatistics& statistics() { return statistics_; }
    RenderStateValues& renderStateValues() { return renderStates_; }
    SamplerStateValues& samplerStateValues() { return *samplers_; }
    void UseFixedFunctionStage(const FixedFunctionUniforms& uniforms);
    void ForgetFixedFunctionProgram(unsigned program);
    void UseVertexInputs(unsigned program, const VertexInputLocation* inputs, std::size_t count);
    void ForgetVertexInputs(unsigned program);

private:
    enum class Cooperation { Ready, Lost, NotReset };

    Device(Direct3D9* direct3d, std::unique_ptr<GlContext> context);
    ~Device() override;

    // Validates params and (re)builds the back buffer; writes the chosen size and format back.
    HRESULT ApplyPresentParameters(D3DPRESENT_PARAMETERS& params);
    void ResetDeviceState();
    void ForgetGlState();
    Cooperation UpdateCooperation();
    // Makes the back buffer the draw target with a full viewport and scissor box. Left bound
    // after every operation, so that whoever draws with GL directly draws into it. Inline:
    // every draw asks, and nearly always finds it bound.
    void BindBackBuffer()
    {
        gl_.BindDrawTarget(backBuffer_->framebuffer(), static_cast<GLsizei>(backBuffer_->width()),
                           static_cast<GLsizei>(backBuffer_->height()));
    }
    bool PrepareDraw(INT& firstVertex);
    // After a change of declaration or streams: the vertex array and the vertex limit are
    // found again at the next draw.
    void VertexInputChanged()
    {
        vertexInputDirty_ = true;
        vertexLimit_ = -1;
    }
    // Whether vertices [first, first + count) of every stream the declaration reads lie inside
    // their buffers; count is at least one.
    bool VerticesInside(std::int64_t first, std::int64_t count)
    {
        if (vertexLimit_ < 0) {
            FindVertexLimit();
        }
        return first >= 0 && first + count <= vertexLimit_;
    }
    void FindVertexLimit();
    // Shows the last presented picture again, if the back buffer still holds it and the
    // window has the size it was shown at; nothing is drawn. Before the first Present, black.
    void RepaintPresentedFrame();
    void PresentBlack();
    // Before every draw, so the check is inline; it also covers the fixed-function uniforms.
    void FlushTextures()
    {
        if (dirtyTextures_ != 0) {
            BindDirtyTextures();
        }
    }
    void BindDirtyTextures();
    // What the feed bits ask before a draw.
    [[gnu::noinline]] void FeedPrograms();
    // Feeds the fixed-function stage, or ends it when its program is no longer bound.
    void FeedFixedFunctionStage();
    // Binds the vertex array for the locations of the program in use, or the declaration's own
    // when that program is no longer bound.
    void FeedVertexInputs();
    // Stages that sample decoded from sRGB bind their texture's view.
    void BindDecodingTextures(std::uint32_t stages);

    // Declared first: released last, after every GL object below.
    ComPtr<Direct3D9> direct3d_;
    std::unique_ptr<GlContext> context_;
    GlFrameFences frameEnds_;  // a frame ends at every Present
    D3DPRESENT_PARAMETERS params_{};
    FrameStatistics statistics_;
    GlStateCache gl_{statistics_};
    std::unique_ptr<BackBuffer> backBuffer_;
    std::unique_ptr<SamplerStates> samplers_;
    RenderStates renderStates_;
    VertexArrayCache vertexArrays_;

    std::array<Texture*, kMaxTextureStages> textures_{};
    // A bit per stage to bind again, kFixedFunctionFeed while the fixed-function stage is in
    // use (its uniforms are set before every draw) and kVertexInputFeed while a program with
    // vertex inputs at locations of its own is: that costs the other draws nothing.
    static constexpr std::uint32_t kFixedFunctionFeed = 1u << 31;
    static constexpr std::uint32_t kVertexInputFeed = 1u << 30;
    static constexpr std::uint32_t kFeeds = kFixedFunctionFeed | kVertexInputFeed;
    static_assert(kMaxTextureStages < 30);
    std::uint32_t dirtyTextures_ = 0;
    FixedFunctionStage fixedFunction_;
    ProgramVertexInputs programInputs_;
    VertexDeclaration* declaration_ = nullptr;
    std::array<StreamSource, kMaxStreams> streams_{};
    IndexBuffer* indices_ = nullptr;
    bool vertexInputDirty_ = true;
    std::int64_t vertexLimit_ = -1;  // VertexLimit of declaration and streams; -1 until asked
    INT firstVertexShift_ = 0;

    Cooperation cooperation_ = Cooperation::Ready;
    bool inScene_ = false;
    // Set by a Present into the window, cleared by anything that changes the back buffer.
    bool presentedFrameKept_ = false;
    // Whether the back buffer has stencil bits that nothing wrote since the buffer was made
    // or, with D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL (presentFreesStencil_), since the last
    // Present. While so, a depth clear may clear the stencil too (see Clear).
    bool stencilUnread_ = false;
    bool presentFreesStencil_ = false;
    // Whether any Present has shown a picture in the window.
    bool presented_ = false;
    UINT presentedWidth_ = 0;
    UINT presentedHeight_ = 0;
    std::uint64_t lastSerial_ = 0;
    int defaultPoolResources_ = 0;
};

}  // namespace vellmora::d3d9
