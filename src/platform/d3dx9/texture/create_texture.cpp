// D3DXCreateTexture and D3DXCreateTextureFromFileA. Files are decoded and their mip chains
// built on the CPU (texture_levels.cpp), then written level by level through LockRect.
#include "texture_levels.h"

#include <api_guard.h>
#include <com_ptr.h>
#include <d3dx9.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace vellmora::d3dx {
namespace {

// No JPEG of a size any device accepts comes near this; larger files are refused unread.
constexpr std::uintmax_t kMaxFileBytes = 256ull * 1024 * 1024;

HRESULT ReadFile(const char* path, std::vector<unsigned char>& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return D3DERR_NOTFOUND;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return D3DERR_NOTFOUND;
    if (size == 0 || size > kMaxFileBytes) return D3DXERR_INVALIDDATA;
    std::ifstream file(path, std::ios::binary);
    bytes.resize(static_cast<size_t>(size));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return D3DERR_NOTFOUND;
    return D3D_OK;
}

HRESULT WriteLevel(IDirect3DTexture9* texture, UINT level, const Image& image) {
    D3DLOCKED_RECT locked{};
    HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    const size_t rowBytes = size_t(image.width) * image.texelBytes;
    for (UINT y = 0; y < image.height; ++y) {
        std::memcpy(static_cast<unsigned char*>(locked.pBits) + size_t(y) * locked.Pitch,
                    image.bytes.data() + size_t(y) * rowBytes, rowBytes);
    }
    return texture->UnlockRect(level);
}

HRESULT CreateFromFile(IDirect3DDevice9* device, const char* path, IDirect3DTexture9** texture) {
    std::vector<unsigned char> bytes;
    HRESULT hr = ReadFile(path, bytes);
    if (FAILED(hr)) return hr;
    D3DCAPS9 caps{};
    hr = device->GetDeviceCaps(&caps);
    if (FAILED(hr)) return hr;
    TextureLevels levels;
    hr = BuildTextureLevels(bytes, caps.MaxTextureWidth, caps.MaxTextureHeight, levels);
    if (FAILED(hr)) return hr;
    bytes = {};

    const Image& top = levels.levels.front();
    const auto count = static_cast<UINT>(levels.levels.size());
    ComPtr<IDirect3DTexture9> created;
    hr = device->CreateTexture(top.width, top.height, count, 0, levels.format, D3DPOOL_MANAGED, created.out(), nullptr);
    for (UINT level = 0; SUCCEEDED(hr) && level < count; ++level) {
        hr = WriteLevel(created.get(), level, levels.levels[level]);
        levels.levels[level] = {};
    }
    if (FAILED(hr)) return hr;
    *texture = created.Detach();
    return D3D_OK;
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
