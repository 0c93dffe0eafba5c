// D3DXCreateTexture and D3DXCreateTextureFromFileA. Files are decoded and their mip chains
// built on the CPU (texture_levels.cpp), then written level by level through LockRect.
#include "texture_levels.h"

#include <api_guard.h>
#include <com_ptr.h>
#include <d3dx9.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>

namespace vellmora::d3dx {
namespace {

// No JPEG of a size any device accepts comes near this; larger files are refused unread.
constexpr std::uintmax_t kMaxFileBytes = 256ull * 1024 * 1024;

// The file's bytes mapped read-only: the decoder touches only the pages it reads, so a large
// file that is garbage from the start costs next to nothing.
class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (data_ != nullptr) munmap(data_, size_);
    }

    HRESULT Open(const char* path) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) return D3DERR_NOTFOUND;
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return D3DERR_NOTFOUND;
        struct stat info {};
        HRESULT hr = fstat(fd, &info) == 0 ? D3D_OK : D3DERR_NOTFOUND;
        if (SUCCEEDED(hr) && (info.st_size <= 0 || std::uintmax_t(info.st_size) > kMaxFileBytes)) {
            hr = D3DXERR_INVALIDDATA;
        }
        if (SUCCEEDED(hr)) {
            void* data = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (data == MAP_FAILED) {
                hr = D3DERR_NOTFOUND;
            } else {
                data_ = data;
                size_ = static_cast<size_t>(info.st_size);
            }
        }
        close(fd);
        return hr;
    }

    std::span<const unsigned char> Bytes() const { return {static_cast<const unsigned char*>(data_), size_}; }

private:
    void* data_ = nullptr;
    size_t size_ = 0;
};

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
    TextureLevels levels;
    {
        MappedFile file;
        HRESULT hr = file.Open(path);
        if (FAILED(hr)) return hr;
        D3DCAPS9 caps{};
        hr = device->GetDeviceCaps(&caps);
        if (FAILED(hr)) return hr;
        hr = BuildTextureLevels(file.Bytes(), caps.MaxTextureWidth, caps.MaxTextureHeight, levels);
        if (FAILED(hr)) return hr;
    }

    const Image& top = levels.levels.front();
    const auto count = static_cast<UINT>(levels.levels.size());
    ComPtr<IDirect3DTexture9> created;
    HRESULT hr = device->CreateTexture(top.width, top.height, count, 0, levels.format, D3DPOOL_MANAGED, created.out(), nullptr);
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
