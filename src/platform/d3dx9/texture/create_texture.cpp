// D3DXCreateTexture and D3DXCreateTextureFromFileA, and the same file loading in two halves.
// Files are decoded and their mip chains built on the CPU (texture_levels.cpp), then written
// level by level through LockRect.
#include "texture_levels.h"

#include <api_guard.h>
#include <bounded_file.h>
#include <com_ptr.h>
#include <d3dx9.h>
#include <d3dx9_deferred.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace vellmora::d3dx {
namespace {

// No JPEG of a size any device accepts comes near this; larger files are refused unread.
constexpr std::size_t kMaxFileBytes = 256u << 20;

// One level of a mip chain, pointing into an Image or into a decoded buffer.
struct Level {
    UINT width = 0;
    UINT height = 0;
    const unsigned char* bytes = nullptr;
};

// What a decoded buffer starts with; the levels' texels follow, tightly packed, top level first.
struct DecodedHeader {
    // Must match kDecodedTag in size, since Pack and Unpack copy and compare all of sizeof(tag).
    char tag[8];
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    UINT width = 0;
    UINT height = 0;
    UINT levels = 0;
};
// Seven letters and the terminating zero fill the eight bytes exactly. Change it whenever the
// layout of DecodedHeader or of the texels changes, so that Unpack refuses buffers laid out the
// old way.
constexpr char kDecodedTag[8] = "mipchn2";

// Only right for L8 and for formats of four bytes a texel; Unpack lets through just L8 and
// X8R8G8B8.
UINT TexelBytes(D3DFORMAT format) { return format == D3DFMT_L8 ? 1 : 4; }
// Halves rounding down and stops at 1: a side of 5 gives 5, 2, 1, 1. The shift needs a level below
// 32.
UINT LevelSide(UINT side, UINT level) { return std::max(side >> level, 1u); }

// Copies one tightly packed level into the locked texture; level.bytes must hold height rows of
// width * texelBytes.
HRESULT WriteLevel(IDirect3DTexture9* texture, UINT index, const Level& level, UINT texelBytes) {
    D3DLOCKED_RECT locked{};
    HRESULT hr = texture->LockRect(index, &locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    const size_t rowBytes = size_t(level.width) * texelBytes;
    for (UINT y = 0; y < level.height; ++y) {
        // Row by row because Pitch may exceed rowBytes: with rows of 3 bytes and a pitch of 4, row
        // 1 is read at offset 3 and written at offset 4.
        std::memcpy(static_cast<unsigned char*>(locked.pBits) + size_t(y) * locked.Pitch,
                    level.bytes + size_t(y) * rowBytes, rowBytes);
    }
    return texture->UnlockRect(index);
}

// Needs at least one level, as levels[0] gives the texture its size. The caller's pointer is set
// only once every level is written, so a failure halfway leaves it untouched.
HRESULT CreateFromLevels(IDirect3DDevice9* device, D3DFORMAT format, const std::vector<Level>& levels,
                         IDirect3DTexture9** texture) {
    const auto count = static_cast<UINT>(levels.size());
    ComPtr<IDirect3DTexture9> created;
    // The managed pool lets the levels be locked directly and keeps their contents across a device
    // reset.
    HRESULT hr = device->CreateTexture(levels[0].width, levels[0].height, count, 0, format, D3DPOOL_MANAGED,
                                       created.out(), nullptr);
    // Starts from the result of CreateTexture, so nothing is locked when that failed, and stops at
    // the first level that fails.
    for (UINT index = 0; SUCCEEDED(hr) && index < count; ++index) {
        hr = WriteLevel(created.get(), index, levels[index], TexelBytes(format));
    }
    if (FAILED(hr)) return hr;
    *texture = created.Detach();
    return D3D_OK;
}

// All the CPU work of a load: the file read, decoded within the device's limits, and its mip chain.
// The file is read into memory, not mapped: an editor saving in place may shrink it meanwhile,
// and reading a mapping past the file's new end raises SIGBUS.
HRESULT BuildFromFile(const char* path, const D3DCAPS9& caps, TextureLevels& levels) {
    std::string bytes;
    // Anything not starting as a JPEG does is refused before the rest of it is read.
    if (ReadFileStart(path, 2, bytes) == FileRead::Missing) return D3DERR_NOTFOUND;
    // FF D8 is the JPEG start-of-image marker. The size is tested first, as the file may hold
    // fewer than two bytes.
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xD8') return D3DXERR_INVALIDDATA;
    // This goes back to the path, so the file may have vanished or been emptied since its first
    // two bytes were read; hence Missing and an empty result are handled again.
    switch (ReadBoundedFile(path, kMaxFileBytes, bytes)) {
        case FileRead::Ok: break;
        case FileRead::Missing: return D3DERR_NOTFOUND;
        case FileRead::TooLarge: return D3DXERR_INVALIDDATA;
    }
    if (bytes.empty()) return D3DXERR_INVALIDDATA;
    const std::span<const unsigned char> file(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return BuildTextureLevels(file, caps.MaxTextureWidth, caps.MaxTextureHeight, levels);
}

// The levels point into the images of built, which must outlive them and stay unchanged.
std::vector<Level> LevelsOf(const TextureLevels& built) {
    std::vector<Level> levels;
    for (const Image& image : built.levels) levels.push_back({image.width, image.height, image.bytes.data()});
    return levels;
}

HRESULT CreateFromFile(IDirect3DDevice9* device, const char* path, IDirect3DTexture9** texture) {
    D3DCAPS9 caps{};
    HRESULT hr = device->GetDeviceCaps(&caps);
    if (FAILED(hr)) return hr;
    TextureLevels built;
    hr = BuildFromFile(path, caps, built);
    if (FAILED(hr)) return hr;
    return CreateFromLevels(device, built.format, LevelsOf(built), texture);
}

// Writes the header, then each level's texels without gaps: a 4 x 2 chain at four bytes a texel
// adds 32 + 8 + 4 = 44 bytes. Only the top level's size is stored; Unpack derives the others with
// LevelSide, so the images must follow the same halving.
HRESULT Pack(const TextureLevels& built, ID3DXBuffer** decoded) {
    size_t bytes = sizeof(DecodedHeader);
    for (const Image& image : built.levels) bytes += image.bytes.size();
    // The buffer's size is a DWORD, so a larger sum would be cut short by the cast below.
    if (bytes > UINT32_MAX) return D3DXERR_INVALIDDATA;
    ComPtr<ID3DXBuffer> buffer;
    const HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(bytes), buffer.out());
    if (FAILED(hr)) return hr;
    auto* at = static_cast<unsigned char*>(buffer->GetBufferPointer());
    DecodedHeader header{};
    std::memcpy(header.tag, kDecodedTag, sizeof(header.tag));
    header.format = built.format;
    header.width = built.levels[0].width;
    header.height = built.levels[0].height;
    header.levels = static_cast<UINT>(built.levels.size());
    std::memcpy(at, &header, sizeof(header));
    at += sizeof(header);
    for (const Image& image : built.levels) {
        std::memcpy(at, image.bytes.data(), image.bytes.size());
        at += image.bytes.size();
    }
    *decoded = buffer.Detach();
    return D3D_OK;
}

// The levels of a buffer that Pack made; empty for anything else.
std::vector<Level> Unpack(ID3DXBuffer* decoded, D3DFORMAT& format) {
    const auto* bytes = static_cast<const unsigned char*>(decoded->GetBufferPointer());
    const size_t size = decoded->GetBufferSize();
    DecodedHeader header{};
    if (bytes == nullptr || size < sizeof(header)) return {};
    std::memcpy(&header, bytes, sizeof(header));
    // The level count must be exactly that of the full chain, which also bounds the loop and the
    // shifts in LevelSide.
    if (std::memcmp(header.tag, kDecodedTag, sizeof(header.tag)) != 0 ||
        (header.format != D3DFMT_X8R8G8B8 && header.format != D3DFMT_L8) || header.width == 0 || header.height == 0 ||
        header.levels != FullMipCount(header.width, header.height)) {
        return {};
    }
    format = header.format;
    std::vector<Level> levels;
    size_t at = sizeof(header);
    for (UINT i = 0; i < header.levels; ++i) {
        // Points into the buffer without copying, so decoded must stay alive while the levels are
        // in use.
        const Level level{LevelSide(header.width, i), LevelSide(header.height, i), bytes + at};
        const size_t levelBytes = size_t(level.width) * level.height * TexelBytes(format);
        // at never passes size, so the subtraction cannot wrap around.
        if (size - at < levelBytes) return {};
        levels.push_back(level);
        at += levelBytes;
    }
    // Bytes left over after the last level also make the buffer invalid.
    return at == size ? levels : std::vector<Level>{};
}

}  // namespace
}  // namespace vellmora::d3dx

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
    if (texture) *texture = nullptr;
    if (!device || !texture) return vellmora::Refuse("D3DXCreateTexture", "no device or no place for the texture");
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    const UINT fullChain = vellmora::d3dx::FullMipCount(width, height);
    // Zero asks for the full chain; a count beyond it is cut down to it.
    const UINT levels = mipLevels == 0 ? fullChain : std::min(mipLevels, fullChain);
    if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
    return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile, IDirect3DTexture9** texture) {
    if (texture) *texture = nullptr;
    if (!device || !srcFile || !texture)
        return vellmora::Refuse("D3DXCreateTextureFromFileA", "no device, no file name or no place for the texture");
    return vellmora::Guarded("D3DXCreateTextureFromFileA",
                             [&] { return vellmora::d3dx::CreateFromFile(device, srcFile, texture); });
}

// The half that needs no device, only its caps: file reading, decoding and mip building end in a
// buffer for CreateTextureFromDecoded.
HRESULT vellmora::d3dx::DecodeTextureFromFileA(LPCSTR srcFile, const D3DCAPS9* caps, ID3DXBuffer** decoded) {
    if (decoded) *decoded = nullptr;
    if (!srcFile || !caps || !decoded)
        return vellmora::Refuse("DecodeTextureFromFileA", "no file name, no device caps or no place for the result");
    return vellmora::Guarded("DecodeTextureFromFileA", [&] {
        TextureLevels built;
        const HRESULT hr = BuildFromFile(srcFile, *caps, built);
        if (FAILED(hr)) return hr;
        return Pack(built, decoded);
    });
}

HRESULT vellmora::d3dx::CreateTextureFromDecoded(IDirect3DDevice9* device, ID3DXBuffer* decoded,
                                                 IDirect3DTexture9** texture) {
    if (texture) *texture = nullptr;
    if (!device || !decoded || !texture)
        return vellmora::Refuse("CreateTextureFromDecoded", "no device, no decoded image or no place for the texture");
    return vellmora::Guarded("CreateTextureFromDecoded", [&] {
        D3DFORMAT format = D3DFMT_X8R8G8B8;
        const std::vector<Level> levels = Unpack(decoded, format);
        // An empty result must stop here, because CreateFromLevels reads levels[0].
        if (levels.empty()) return vellmora::Refuse("CreateTextureFromDecoded", "not a decoded image");
        return CreateFromLevels(device, format, levels, texture);
    });
}
