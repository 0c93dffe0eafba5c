// Render states, sampler states and texture bindings of the device.
#include "device.h"
#include "layer_cast.h"
#include "log.h"
#include "texture.h"
#include "vertex_declaration.h"

#include <bit>

namespace vellmora::d3d9 {

// Only the cache changes here; GL gets the state when PrepareDraw flushes renderStates_.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    return renderStates_.Set(state, value);
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    return renderStates_.Get(state, value);
}

// As with render states, GL sees the value at the next draw, when PrepareDraw flushes the
// samplers.
HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    return samplers_->Set(sampler, type, value);
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    return samplers_->Get(sampler, type, value);
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= kMaxTextureStages) {
        return Refuse("IDirect3DDevice9::SetTexture", "no such stage");
    }
    auto* ours = LayerCast<Texture>(texture);
    if (texture != nullptr && ours == nullptr) {
        return Refuse("IDirect3DDevice9::SetTexture", "not a texture of this layer");
    }
    if (textures_[stage] != ours) {
        textures_[stage] = ours;
        // One bit for each stage: stage 3 sets 0x8. The bits above the stages are the program
        // feeds.
        dirtyTextures_ |= 1u << stage;
    }
    return D3D_OK;
}

// An upload takes over a texture binding, so stage 0 is marked dirty for the next draw to put its
// own texture back.
void Device::BindTextureForUpload(GLuint texture)
{
    gl_.BindTextureToEdit(texture);
    dirtyTextures_ |= 1u;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    return fixedFunction_.Set(state, matrix);
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    return fixedFunction_.Get(state, matrix);
}

void Device::UseFixedFunctionStage(const FixedFunctionUniforms& uniforms)
{
    fixedFunction_.Use(uniforms);
    // This bit is not used up by a draw: it stays set, so the uniforms are fed at each draw until
    // Feed answers false or no program is left.
    dirtyTextures_ |= kFixedFunctionFeed;
}

void Device::ForgetFixedFunctionProgram(unsigned program)
{
    fixedFunction_.Forget(program);
    // Other programs may still need the feed, so its bit goes only with the last one.
    if (!fixedFunction_.inUse()) {
        dirtyTextures_ &= ~kFixedFunctionFeed;
    }
}

void Device::UseVertexInputs(unsigned program, const VertexInputLocation* inputs, std::size_t count)
{
    programInputs_.Use(program, inputs, count);
    dirtyTextures_ |= kVertexInputFeed;
}

void Device::ForgetVertexInputs(unsigned program)
{
    programInputs_.Forget(program);
    if (!programInputs_.inUse()) {
        dirtyTextures_ &= ~kVertexInputFeed;
    }
}

void Device::FeedPrograms()
{
    if ((dirtyTextures_ & kVertexInputFeed) != 0) {
        FeedVertexInputs();
    }
    if ((dirtyTextures_ & kFixedFunctionFeed) != 0) {
        FeedFixedFunctionStage();
    }
}

void Device::FeedVertexInputs()
{
    // Whoever bound another program is done with these locations.
    GLint bound = 0;
    // GL itself is asked, since programs are not bound through this device.
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    const bool inUse = static_cast<GLuint>(bound) == programInputs_.program();
    if (!inUse) {
        // With another program bound, feeding stops, and the bind below returns to the
        // declaration's own layout.
        programInputs_.Stop();
        dirtyTextures_ &= ~kVertexInputFeed;
    }
    const VertexLayout& layout =
        inUse ? programInputs_.LayoutOf(*declaration_, [this] { return NextSerial(); }) : declaration_->layout();
    // Both layouts read the same streams, so the first-vertex shift is the one the draw took.
    INT shift = 0;
    vertexArrays_.Bind(layout, streams_, gl_, shift);
}

void Device::FeedFixedFunctionStage()
{
    const bool lit = renderStates_.ValueAt(RenderStateIndex(D3DRS_LIGHTING)) != FALSE;
    // Lighting is a render state, not part of the declaration, so it is added to the input bits
    // here. False from Feed ends the feeding until UseFixedFunctionStage sets the bit again.
    if (!fixedFunction_.Feed(declaration_->fixedFunctionInputs() | (lit ? kFixedFunctionLit : 0u),
                             textures_[0] != nullptr, backBuffer_->width(), backBuffer_->height())) {
        dirtyTextures_ &= ~kFixedFunctionFeed;
    }
}

void Device::BindDirtyTextures()
{
    // Decoding stages come first and lose their dirty bits, or the loop below would bind the plain
    // texture over the sRGB view.
    if (const std::uint32_t decoding = samplers_->DecodingStages() & dirtyTextures_; decoding != 0) {
        BindDecodingTextures(decoding);
    }
    // Stages lowest first, which leaves the feed bits, the highest, to the end.
    std::uint32_t dirty = dirtyTextures_;
    // Dirty stages 0 and 2 with a feed bit bind 0, then 2, and stop with only the feed bit left in
    // dirty. A stage without a texture binds name 0.
    for (; (dirty & ~kFeeds) != 0; dirty &= dirty - 1) {
        const auto stage = static_cast<unsigned>(std::countr_zero(dirty));
        gl_.BindTexture(stage, textures_[stage] != nullptr ? textures_[stage]->glName() : 0u);
    }
    // The feed bits stay while their programs are in use.
    dirtyTextures_ = dirty;
    if (dirty != 0) {
        FeedPrograms();
    }
}

void Device::BindDecodingTextures(std::uint32_t stages)
{
    dirtyTextures_ &= ~stages;
    for (; stages != 0; stages &= stages - 1) {
        const auto stage = static_cast<unsigned>(std::countr_zero(stages));
        gl_.BindTexture(stage, textures_[stage] != nullptr ? textures_[stage]->SrgbViewName() : 0u);
    }
}

void Device::Forget(const Texture* texture)
{
    for (unsigned stage = 0; stage < kMaxTextureStages; ++stage) {
        if (textures_[stage] == texture) {
            textures_[stage] = nullptr;
            // The stage is marked so that the next draw binds 0 in place of the texture that goes.
            dirtyTextures_ |= 1u << stage;
        }
    }
    gl_.ForgetTexture(texture->glName());
    // The view has a GL name of its own, and 0 means there is none to forget.
    if (texture->viewName() != 0) {
        gl_.ForgetTexture(texture->viewName());
    }
}

}  // namespace vellmora::d3d9
