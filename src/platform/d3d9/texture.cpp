/*
 * Implements a mipmapped 2D texture whose texels live in GL and visit CPU memory only between a
 * lock and its unlock. The constructor allocates every level as zeros; LockRect fills a level's
 * bits, through ReadBack if it has been written, and UnlockRect sends the locked rectangle back
 * through Upload and frees the bits. The written flag of each level links these steps, since it
 * decides whether a later lock must ask GL at all. GL calls need the device's context current, so
 * the entry points secure that before they use the private helpers.
 */
#include "texture.h"

#include "device.h"
#include "log.h"
#include "surface.h"

#include <algorithm>

namespace vellmora::d3d9 {

namespace {

// Halves both sides, each stopping at 1, until both are 1: 8x2 goes to 4x1, 2x1 and 1x1, which
// makes 4 levels.
UINT FullChainLength(UINT width, UINT height)
{
    UINT levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

// Sets the unused fourth byte of every texel in the rows to 0xFF.
void MakeOpaque(BYTE* first, UINT pitch, UINT width, UINT height)
{
    for (UINT y = 0; y < height; ++y) {
        BYTE* row = first + static_cast<std::size_t>(y) * pitch;
        for (UINT x = 0; x < width; ++x) {
            // The step of 4 bytes is fixed, so this suits four-byte texels only; callers use it
            // just for layouts with unusedAlpha.
            row[x * 4 + 3] = 0xFF;
        }
    }
}

}  // namespace

HRESULT Texture::Create(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture9** out)
{
    if (out == nullptr) {
        return Refuse("IDirect3DDevice9::CreateTexture", "no place for the texture");
    }
    *out = nullptr;
    const auto layout = TextureFormatOf(format);
    const UINT maxSize = static_cast<UINT>(device->capabilities().maxTextureSize);
    // D3DUSAGE_WRITEONLY is for buffers only.
    const DWORD supportedUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP;
    // The layout is tested first because the size computation below dereferences it. Zero sides
    // are refused here too, before the chain length is worked out.
    if (!layout || width == 0 || height == 0 || width > maxSize || height > maxSize ||
        (usage & ~supportedUsage) != 0 || pool > D3DPOOL_SCRATCH) {
        return Refuse("IDirect3DDevice9::CreateTexture", "unsupported format, size, usage or pool");
    }
    const UINT fullChain = FullChainLength(width, height);
    // Zero levels asks for the whole chain: for 8x2 it becomes 4, and a request for 5 is refused
    // below.
    if (levels == 0) {
        levels = fullChain;
    }
    // The context must be current before the constructor runs, as that issues GL calls and has no
    // result to report a failure with.
    if (levels > fullChain || !device->MakeCurrent()) {
        return Refuse("IDirect3DDevice9::CreateTexture", "more levels than the chain has, or no current context");
    }
    // The levels below the top one add at most a third of its bytes.
    const std::uint64_t topLevel = static_cast<std::uint64_t>(width) * height * layout->bytesPerTexel;
    // The sum is done in 64 bits: 32768 * 32768 * 4 is 2^32, which would wrap to 0 in a UINT and
    // pass the test.
    if (topLevel + topLevel / 3 > kMaxResourceBytes) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = new Texture(device, width, height, levels, usage, format, pool, *layout);
    return D3D_OK;
}

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                 const TextureFormat& layout)
    : device_(ComPtr<Device>::Share(device)), format_(format), usage_(usage), pool_(pool), layout_(layout),
      texture_(GlKind::Texture)
{
    device->BindTextureForUpload(texture_.name());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is far beyond a short chain, and a texture with levels missing
    // below that maximum is incomplete for mipmapped sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, layout_.swizzle);
    levels_.reserve(levels);
    // A D3D texture never changes its size or levels, so where GL has immutable storage the
    // whole chain is allocated at once, in the format the driver picks for the internal format
    // alone rather than one suited to the first upload.
    const bool immutable = device->capabilities().textureStorage;
    if (immutable) {
        // Immutable storage is also what glTextureView in SrgbViewName demands of the texture it
        // looks into.
        glTexStorage2D(GL_TEXTURE_2D, static_cast<GLsizei>(levels), layout_.internalFormat, static_cast<GLsizei>(width),
                       static_cast<GLsizei>(height));
    }
    // Every level starts as zeros (black, and opaque where alpha is unused); the top level's worth
    // serves them all and goes afterwards.
    std::vector<BYTE> zeros;
    // Unpack settings belong to the context, not the texture, so they are set to match the padded
    // rows of zeros before the uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (UINT i = 0; i < levels; ++i) {
        Level level;
        level.width = std::max(1u, width >> i);
        level.height = std::max(1u, height >> i);
        // Rows padded to four bytes, as GL's default unpack alignment expects.
        level.pitch = (level.width * layout_.bytesPerTexel + 3u) & ~3u;
        if (i == 0) {
            zeros.assign(static_cast<std::size_t>(level.pitch) * level.height, 0);
            if (layout_.unusedAlpha) {
                MakeOpaque(zeros.data(), level.pitch, level.width, level.height);
            }
        }
        const auto w = static_cast<GLsizei>(level.width), h = static_cast<GLsizei>(level.height);
        if (immutable) {
            glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), 0, 0, w, h, layout_.format, layout_.type,
                            zeros.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(layout_.internalFormat), w, h, 0,
                         layout_.format, layout_.type, zeros.data());
        }
        levels_.push_back(std::move(level));
    }
    // The destructor takes this count back with the same pool, so the two must stay paired.
    device->CountPoolResource(pool, +1);
}

Texture::~Texture()
{
    // The GL objects are members, freed after this body ends, so the context made current here
    // serves their deletion. The device_ reference is declared before them and therefore goes
    // last.
    device_->MakeCurrent();
    device_->Forget(this);
    device_->CountPoolResource(pool_, -1);
}

DWORD Texture::GetLevelCount()
{
    return static_cast<DWORD>(levels_.size());
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (desc == nullptr || level >= levels_.size()) {
        return Refuse("IDirect3DTexture9::GetLevelDesc", "no such level or no place for the description");
    }
    *desc = D3DSURFACE_DESC{format_,           D3DRTYPE_SURFACE, usage_, pool_, D3DMULTISAMPLE_NONE, 0,
                            levels_[level].width, levels_[level].height};
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    return Guarded("IDirect3DTexture9::GetSurfaceLevel", [&]() -> HRESULT {
        if (surface == nullptr) {
            return Refuse("IDirect3DTexture9::GetSurfaceLevel", "no place for the surface");
        }
        *surface = nullptr;
        if (level >= levels_.size()) {
            return Refuse("IDirect3DTexture9::GetSurfaceLevel", "no such level");
        }
        *surface = new Surface(this, level);
        return D3D_OK;
    });
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags)
{
    return Guarded("IDirect3DTexture9::LockRect", [&]() -> HRESULT {
        // A level takes one lock at a time, but different levels can be locked together since each
        // has its own bits and flag.
        if (lockedRect == nullptr || level >= levels_.size() || levels_[level].locked) {
            return Refuse("IDirect3DTexture9::LockRect", "no such level, no place for the lock or already locked");
        }
        Level& l = levels_[level];
        const RECT whole{0, 0, static_cast<LONG>(l.width), static_cast<LONG>(l.height)};
        const RECT r = rect != nullptr ? *rect : whole;
        if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > whole.right ||
            r.bottom > whole.bottom) {
            return Refuse("IDirect3DTexture9::LockRect", "the rectangle is empty or outside the level");
        }
        // The level's CPU copy lives only while it is locked: read back what was written, unless
        // a dynamic texture's discard says the old contents go.
        const bool discard = (flags & D3DLOCK_DISCARD) != 0 && (usage_ & D3DUSAGE_DYNAMIC) != 0;
        // GL is needed only for a read-back, so a level never written can be locked without the
        // context. Testing this before anything changes leaves the level unlocked on failure.
        if (l.written && !discard && !device_->MakeCurrent()) {
            return Refuse("IDirect3DTexture9::LockRect", "the device's GL context cannot be made current");
        }
        // The zeros are the starting content for a level never written or just discarded;
        // otherwise ReadBack overwrites them.
        l.bits.assign(static_cast<std::size_t>(l.pitch) * l.height, 0);
        if (l.written && !discard) {
            ReadBack(level);
        }
        // The flag is set only after the allocation and read-back, so an exception from the
        // allocation does not leave the level locked.
        l.locked = true;
        l.lockRect = r;
        l.lockFlags = flags;
        lockedRect->Pitch = static_cast<INT>(l.pitch);
        // With a pitch of 1024 and 4-byte texels, left 10 and top 2 give byte 2 * 1024 + 10 * 4 =
        // 2088.
        lockedRect->pBits = l.bits.data() + static_cast<std::size_t>(r.top) * l.pitch +
                            static_cast<std::size_t>(r.left) * layout_.bytesPerTexel;
        return D3D_OK;
    });
}

HRESULT Texture::UnlockRect(UINT level)
{
    if (level >= levels_.size() || !levels_[level].locked) {
        return Refuse("IDirect3DTexture9::UnlockRect", "no such level or not locked");
    }
    Level& l = levels_[level];
    // The lock ends even if the upload cannot be done; the caller then gets an error and the bits
    // written are dropped.
    l.locked = false;
    HRESULT result = D3D_OK;
    // A read-only lock skips the upload, so changes made under it never reach GL. Otherwise only
    // the locked rectangle is sent, and writes outside it are lost.
    if ((l.lockFlags & D3DLOCK_READONLY) == 0) {
        if (device_->MakeCurrent()) {
            Upload(level, l.lockRect);
            VELLMORA_GL_CHECK("IDirect3DTexture9::UnlockRect");
        } else {
            result = Refuse("IDirect3DTexture9::UnlockRect", "the device's GL context cannot be made current");
        }
    }
    // Swapping with an empty vector releases the memory, whereas clear() would keep the capacity
    // for as long as the texture lives.
    std::vector<BYTE>().swap(l.bits);
    return result;
}

// Reads the entire level, whatever rectangle is locked, because glGetTexImage takes no region. The
// bits must already hold pitch * height bytes, and the pack alignment of 4 makes GL's rows match
// that pitch.
void Texture::ReadBack(UINT level)
{
    Level& l = levels_[level];
    device_->BindTextureForUpload(texture_.name());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), layout_.format, layout_.type, l.bits.data());
}

void Texture::Upload(UINT level, const RECT& rect)
{
    Level& l = levels_[level];
    device_->BindTextureForUpload(texture_.name());
    // Memory rows go up in order: the first row in memory is GL's t = 0, which is where
    // D3D's v = 0 (the top of the image) samples.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL counts row length in texels: a pitch of 12 bytes at 2 bytes per texel gives 6, padding
    // included. That lets GL step from row to row of a rectangle narrower than the level.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(l.pitch / layout_.bytesPerTexel));
    BYTE* first = l.bits.data() + static_cast<std::size_t>(rect.top) * l.pitch +
                  static_cast<std::size_t>(rect.left) * layout_.bytesPerTexel;
    const auto width = static_cast<UINT>(rect.right - rect.left), height = static_cast<UINT>(rect.bottom - rect.top);
    // The program may leave anything in the unused byte, so it is set again before each upload,
    // within the rectangle only.
    if (layout_.unusedAlpha) {
        MakeOpaque(first, l.pitch, width, height);
    }
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), rect.left, rect.top, static_cast<GLsizei>(width),
                    static_cast<GLsizei>(height), layout_.format, layout_.type, first);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    l.written = true;
    // A new top level makes the generated ones stale. They are marked written as well, or a later
    // lock would hand out zeros instead of reading the generated texels back.
    if (level == 0 && (usage_ & D3DUSAGE_AUTOGENMIPMAP) != 0 && levels_.size() > 1) {
        glGenerateMipmap(GL_TEXTURE_2D);
        for (Level& generated : levels_) generated.written = true;
    }
}

GLuint Texture::SrgbViewName()
{
    if (srgbView_) {
        return srgbView_.name();
    }
    // Nothing is stored in this case, so srgbView_ stays empty and the texture's own name is
    // returned on each call.
    if (!DecodesSrgb(device_->capabilities(), layout_)) {
        return texture_.name();
    }
    // The formats with a view have no swizzle, which a fresh view has none of either.
    srgbView_ = GlObject(GlKind::Texture);
    // The view shares the texture's storage, so later uploads show through it without a copy. Its
    // name must not have been bound before this call, as GL wants a name that has no target yet.
    glTextureView(srgbView_.name(), GL_TEXTURE_2D, texture_.name(), layout_.srgbView, 0,
                  static_cast<GLuint>(levels_.size()), 0, 1);
    VELLMORA_GL_CHECK("the sRGB view of a texture");
    return srgbView_.name();
}

}  // namespace vellmora::d3d9
