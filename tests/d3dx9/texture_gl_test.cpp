// Textures on a headless device: JPEGs encoded here load with their colours, power-of-two
// sizes and full mip chains; bad files fail cleanly and leave the output null.
#include "headless_device.h"

#include <d3dx9.h>
#include <d3dx9_deferred.h>

#include <turbojpeg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using vellmora::d3dx::test::HeadlessDeviceTest;
using vellmora::d3dx::test::Ref;

// Small four-colour JPEGs are encoded in memory, written to the temp directory and loaded back as
// textures, either by one call or by decoding first and creating afterwards. The tests then
// compare sizes, formats, mip counts and texels with values worked out by hand, or the two routes
// with each other. Both loaders report their HRESULT through a parameter, return an owning Ref and
// check that a failed file left its output null. Texels are read by locking a level, and each lock
// is paired with an unlock. The last two tests need no file and check plain texture creation.
struct Rgb {
    int r, g, b;
};

// Four flat quadrants: red top left, green top right, blue bottom left, white bottom right.
constexpr Rgb kQuadrants[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// An empty result means that the compressor failed. Full chroma resolution by default, quality 100
// and the accurate DCT keep the loss small enough for tolerances of a few steps per channel.
std::vector<unsigned char> EncodeQuadrants(int width, int height, int subsampling = TJSAMP_444) {
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The lower half adds 2 and the right half adds 1. In a 48 x 20 image, (30, 5) gives 0
            // + 1, green, and (30, 12) gives 2 + 1, white.
            const Rgb& c = kQuadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
            unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(c.r);
            p[1] = static_cast<unsigned char>(c.g);
            p[2] = static_cast<unsigned char>(c.b);
        }
    }
    tjhandle encoder = tjInitCompress();
    // A null buffer with size 0 makes TurboJPEG allocate the output itself, so it has to go back
    // through tjFree, after the bytes have been copied out.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int result = tjCompress2(encoder, rgb.data(), width, width * 3, height, TJPF_RGB, &jpeg, &size, subsampling,
                                   100, TJFLAG_ACCURATEDCT);
    std::vector<unsigned char> bytes;
    if (result == 0) bytes.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return bytes;
}

// Adds files and the two load routes to the headless device that the base fixture holds in
// device_.
class TextureFiles : public HeadlessDeviceTest {
protected:
    // The stream is a temporary: it is flushed and closed at the end of its statement, before a
    // loader opens the path. Opening truncates, so writing a name again replaces the file, which
    // the test that loops over subsamplings relies on.
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = testing::TempDir() + "d3dx_texture_" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Returns the texture, or null after checking that the output was cleared.
    Ref<IDirect3DTexture9> Load(const std::string& path, HRESULT& hr) {
        // A non-null start value that is never dereferenced. Starting from null, the check below
        // could not tell a loader that clears its output from one that leaves it alone.
        auto* sentinel = reinterpret_cast<IDirect3DTexture9*>(std::uintptr_t{0x1});
        IDirect3DTexture9* texture = sentinel;
        hr = D3DXCreateTextureFromFileA(device_.get(), path.c_str(), &texture);
        if (FAILED(hr)) {
            EXPECT_EQ(texture, nullptr) << path;
        }
        // Null is wrapped on failure, not the variable, so the sentinel cannot end up in a Ref
        // even when the check above has failed.
        return Ref<IDirect3DTexture9>(FAILED(hr) ? nullptr : texture);
    }

    // The same through the two halves: decoding without the device, then creating on it.
    Ref<IDirect3DTexture9> LoadInTwoHalves(const std::string& path, HRESULT& hr) {
        ID3DXBuffer* decoded = reinterpret_cast<ID3DXBuffer*>(std::uintptr_t{0x1});
        D3DCAPS9 caps{};
        EXPECT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
        // The caps are all that decoding learns about the device, which is what lets this half run
        // without it.
        hr = vellmora::d3dx::DecodeTextureFromFileA(path.c_str(), &caps, &decoded);
        if (FAILED(hr)) {
            EXPECT_EQ(decoded, nullptr) << path;
            // Leaves before the buffer is wrapped, as decoded may still hold the sentinel here.
            return Ref<IDirect3DTexture9>(nullptr);
        }
        // Holds the buffer until this method returns. The callers read the texture after that, so
        // the texture must not depend on the decoded bytes any more.
        const Ref<ID3DXBuffer> owned(decoded);
        IDirect3DTexture9* texture = nullptr;
        hr = vellmora::d3dx::CreateTextureFromDecoded(device_.get(), decoded, &texture);
        return Ref<IDirect3DTexture9>(texture);
    }

    // Level texel at (x, y), read through LockRect.
    static DWORD Texel(IDirect3DTexture9* texture, UINT level, UINT x, UINT y) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Pitch counts bytes and may exceed the row's own length, so the address is worked out in
        // bytes: with a pitch of 64, texel (3, 1) lies at 64 + 12 = 76. The factor 4 fits 32-bit
        // formats only; an L8 level needs a read of its own.
        const DWORD texel =
            *reinterpret_cast<const DWORD*>(static_cast<const unsigned char*>(locked.pBits) + size_t(y) * locked.Pitch + x * 4);
        texture->UnlockRect(level);
        return texel;
    }
};

// Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The top byte is left out, as
// X8R8G8B8 gives it no meaning. The label tells the calls apart, since a failure is reported at a
// line in here.
void ExpectColour(DWORD texel, const Rgb& c, int tolerance, const char* where) {
    EXPECT_NEAR(int((texel >> 16) & 0xFF), c.r, tolerance) << where;
    EXPECT_NEAR(int((texel >> 8) & 0xFF), c.g, tolerance) << where;
    EXPECT_NEAR(int(texel & 0xFF), c.b, tolerance) << where;
}

TEST_F(TextureFiles, JpegLoadsWithColoursPowerOfTwoSizeAndFullChain) {
    // Neither side is a power of two and the two grow by different factors, 4/3 and 8/5, so mixing
    // up the axes would show.
    const auto jpeg = EncodeQuadrants(48, 20);
    ASSERT_FALSE(jpeg.empty());
    HRESULT hr = E_FAIL;
    const auto texture = Load(Write("quadrants.jpg", jpeg), hr);
    ASSERT_EQ(hr, D3D_OK);
    ASSERT_TRUE(texture);

    // 48 x 20 rounds up to 64 x 32: seven levels down to 1 x 1.
    ASSERT_EQ(texture->GetLevelCount(), 7u);
    // Each level halves the one before, and a side that reaches 1 stays there: the height is 1
    // from level 5 on, while the width gets there at level 6.
    for (UINT level = 0; level < 7; ++level) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, std::max(64u >> level, 1u)) << level;
        EXPECT_EQ(desc.Height, std::max(32u >> level, 1u)) << level;
        EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    }
    // The first row in memory is the top of the image.
    ExpectColour(Texel(texture.get(), 0, 16, 8), kQuadrants[0], 6, "top left");
    // The samples are the centres of the 32 x 16 quadrants, far from the edges where scaling and
    // JPEG compression blend neighbouring colours.
    ExpectColour(Texel(texture.get(), 0, 48, 8), kQuadrants[1], 6, "top right");
    ExpectColour(Texel(texture.get(), 0, 16, 24), kQuadrants[2], 6, "bottom left");
    ExpectColour(Texel(texture.get(), 0, 48, 24), kQuadrants[3], 6, "bottom right");
    // Level 2 (16 x 8) keeps the quadrants; the 1 x 1 level is their average.
    ExpectColour(Texel(texture.get(), 2, 3, 1), kQuadrants[0], 8, "level 2 top left");
    ExpectColour(Texel(texture.get(), 2, 12, 6), kQuadrants[3], 8, "level 2 bottom right");
    // Each channel is 255 in two of the four quadrants, so its mean is 510 / 4 = 127.5. This
    // expects averaging of the stored values, without conversion to linear light.
    ExpectColour(Texel(texture.get(), 6, 0, 0), Rgb{128, 128, 128}, 6, "last level");
}

TEST_F(TextureFiles, PowerOfTwoJpegKeepsItsSize) {
    HRESULT hr = E_FAIL;
    const auto texture = Load(Write("square.jpg", EncodeQuadrants(32, 32)), hr);
    ASSERT_EQ(hr, D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 32u);
    // 32, 16, 8, 4, 2 and 1.
    EXPECT_EQ(texture->GetLevelCount(), 6u);
    // With no scaling to blur the edges, the outermost texel can be read. Only the top right
    // quadrant is green, so a flipped or mirrored image fails here.
    ExpectColour(Texel(texture.get(), 0, 31, 0), kQuadrants[1], 6, "top right corner");
}

TEST_F(TextureFiles, GrayscaleJpegLoadsAsL8) {
    HRESULT hr = E_FAIL;
    // Grey subsampling stores luma alone, and that single component is what should lead the loader
    // to L8.
    const auto texture = Load(Write("grey.jpg", EncodeQuadrants(16, 16, TJSAMP_GRAY)), hr);
    ASSERT_EQ(hr, D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_L8);
    EXPECT_EQ(texture->GetLevelCount(), 5u);
    // One byte per texel: the luma of pure red and of white.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* rows = static_cast<const unsigned char*>(locked.pBits);
    // Red weighs 0.299 in luma, and 0.299 x 255 is about 76. Texel (2, 2) is in the red quadrant
    // and (13, 13) in the white one.
    EXPECT_NEAR(rows[2 * locked.Pitch + 2], 76, 4);
    EXPECT_NEAR(rows[13 * locked.Pitch + 13], 255, 4);
    texture->UnlockRect(0);
}

// A path that cannot be read as a file gives D3DERR_NOTFOUND, and a file whose contents cannot be
// decoded gives D3DXERR_INVALIDDATA. Both load routes must agree on the code.
TEST_F(TextureFiles, BadFilesFailAndLeaveTheOutputNull) {
    const auto jpeg = EncodeQuadrants(40, 40);
    ASSERT_GT(jpeg.size(), 100u);
    // A frame header claiming 60000 x 60000 texels: the SOF0 marker's height and width fields.
    auto huge = jpeg;
    for (size_t i = 0; i + 8 < huge.size(); ++i) {
        // The marker is followed by two length bytes and one precision byte, so the height starts
        // at i + 5 and the width at i + 7, high byte first: 0xEA60 is 60000. The loop's bound
        // keeps i + 8 inside the file.
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 7] = 0xEA;
            huge[i + 6] = huge[i + 8] = 0x60;
            break;
        }
    }
    const std::vector<unsigned char> truncated(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2));
    // Two bytes are just the start-of-image marker.
    const std::vector<unsigned char> headerOnly(jpeg.begin(), jpeg.begin() + 2);
    const std::string text = "this is not an image\n";
    const std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // The Write calls run while the array is being initialised, so the files exist before the loop
    // starts.
    const struct {
        const char* name;
        std::string path;
        HRESULT expected;
    } cases[] = {
        {"missing", testing::TempDir() + "d3dx_texture_does_not_exist.jpg", D3DERR_NOTFOUND},
        {"directory", testing::TempDir(), D3DERR_NOTFOUND},
        {"empty", Write("empty.jpg", {}), D3DXERR_INVALIDDATA},
        {"truncated", Write("truncated.jpg", truncated), D3DXERR_INVALIDDATA},
        {"header only", Write("header.jpg", headerOnly), D3DXERR_INVALIDDATA},
        {"text", Write("text.jpg", std::vector<unsigned char>(text.begin(), text.end())), D3DXERR_INVALIDDATA},
        {"png", Write("image.png", png), D3DXERR_INVALIDDATA},
        {"huge", Write("huge.jpg", huge), D3DXERR_INVALIDDATA},
    };
    for (const auto& c : cases) {
        HRESULT hr = S_OK;
        const auto texture = Load(c.path, hr);
        EXPECT_EQ(hr, c.expected) << c.name;
        EXPECT_FALSE(texture) << c.name;
        // Overwrites hr, so the first route's code has to be checked before this call.
        const auto halves = LoadInTwoHalves(c.path, hr);
        EXPECT_EQ(hr, c.expected) << c.name << " in two halves";
        EXPECT_FALSE(halves) << c.name << " in two halves";
    }
}

// A level's rows as bytes, without the pitch's padding.
std::vector<unsigned char> LevelBytes(IDirect3DTexture9* texture, UINT level) {
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
    // L8 is the only one-byte format expected here; any other is taken as four bytes per texel.
    const size_t rowBytes = size_t(desc.Width) * (desc.Format == D3DFMT_L8 ? 1 : 4);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<unsigned char> bytes;
    for (UINT y = 0; y < desc.Height; ++y) {
        // Steps by the pitch but copies only rowBytes. Padding has no defined contents and could
        // make equal textures compare as different.
        const auto* row = static_cast<const unsigned char*>(locked.pBits) + size_t(y) * locked.Pitch;
        bytes.insert(bytes.end(), row, row + rowBytes);
    }
    texture->UnlockRect(level);
    return bytes;
}

TEST_F(TextureFiles, TwoHalvesMakeTheSameTextureAsOneCall) {
    // The two cases cover both formats the loader produces. With 4:2:0 the colour case also has
    // chroma to scale up, which both routes must do alike, as the bytes are compared without a
    // tolerance.
    for (const int subsampling : {TJSAMP_420, TJSAMP_GRAY}) {
        SCOPED_TRACE(subsampling == TJSAMP_GRAY ? "greyscale" : "colour");
        const std::string path = Write("halves.jpg", EncodeQuadrants(48, 20, subsampling));
        HRESULT hr = E_FAIL;
        const auto whole = Load(path, hr);
        ASSERT_EQ(hr, D3D_OK);
        const auto halves = LoadInTwoHalves(path, hr);
        ASSERT_EQ(hr, D3D_OK);
        // Has to hold before the loop, which uses the first texture's level count to index both.
        ASSERT_EQ(halves->GetLevelCount(), whole->GetLevelCount());
        for (UINT level = 0; level < whole->GetLevelCount(); ++level) {
            D3DSURFACE_DESC a{}, b{};
            ASSERT_EQ(whole->GetLevelDesc(level, &a), D3D_OK);
            ASSERT_EQ(halves->GetLevelDesc(level, &b), D3D_OK);
            ASSERT_EQ(b.Width, a.Width);
            ASSERT_EQ(b.Height, a.Height);
            EXPECT_EQ(b.Format, a.Format);
            EXPECT_EQ(b.Pool, a.Pool);
            EXPECT_EQ(LevelBytes(halves.get(), level), LevelBytes(whole.get(), level)) << "level " << level;
        }
    }
}

TEST_F(TextureFiles, OnlyADecodedBufferMakesATexture) {
    ID3DXBuffer* decoded = nullptr;
    D3DCAPS9 caps{};
    ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
    ASSERT_EQ(vellmora::d3dx::DecodeTextureFromFileA(Write("cut.jpg", EncodeQuadrants(16, 16)).c_str(), &caps, &decoded),
              D3D_OK);
    // Takes over the buffer now, because decoded serves again as the output of the failing calls
    // at the end.
    const Ref<ID3DXBuffer> good(decoded);
    ID3DXBuffer* raw = nullptr;
    // The same bytes but the last texel: a buffer cut short.
    ASSERT_EQ(D3DXCreateBuffer(good->GetBufferSize() - 4, &raw), D3D_OK);
    const Ref<ID3DXBuffer> cut(raw);
    // The length is that of the shorter buffer, so the copy stays inside it.
    std::memcpy(cut->GetBufferPointer(), good->GetBufferPointer(), cut->GetBufferSize());
    // Has the right length but gets none of the decoded bytes, so a matching size alone must not
    // be enough.
    ASSERT_EQ(D3DXCreateBuffer(good->GetBufferSize(), &raw), D3D_OK);
    const Ref<ID3DXBuffer> zeros(raw);
    for (ID3DXBuffer* buffer : {cut.get(), zeros.get()}) {
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(std::uintptr_t{0x1});
        EXPECT_EQ(vellmora::d3dx::CreateTextureFromDecoded(device_.get(), buffer, &texture), D3DERR_INVALIDCALL);
        EXPECT_EQ(texture, nullptr);
    }
    // Each call below has one null argument and is otherwise filled in, so that every check is
    // exercised by itself.
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(vellmora::d3dx::CreateTextureFromDecoded(nullptr, good.get(), &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(vellmora::d3dx::CreateTextureFromDecoded(device_.get(), nullptr, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(vellmora::d3dx::DecodeTextureFromFileA(nullptr, &caps, &decoded), D3DERR_INVALIDCALL);
    // The bare name need not exist: the null caps must be reported as an invalid call, not as a
    // file that was not found.
    EXPECT_EQ(vellmora::d3dx::DecodeTextureFromFileA("cut.jpg", nullptr, &decoded), D3DERR_INVALIDCALL);
}

TEST_F(TextureFiles, InvalidArguments) {
    IDirect3DTexture9* texture = nullptr;
    // No x.jpg is written, so D3DERR_INVALIDCALL also shows that the arguments are judged before
    // the file is looked for.
    EXPECT_EQ(D3DXCreateTextureFromFileA(nullptr, "x.jpg", &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileA(device_.get(), nullptr, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileA(device_.get(), "x.jpg", nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(HeadlessDeviceTest, CreateTextureZeroLevelsIsTheFullChain) {
    // Zero levels asks for the whole chain, counted from the longer side: 256 x 64 takes nine
    // halvings' worth of levels, 256 down to 1. A request beyond the chain is cut to it, 20
    // becoming 4 for 8 x 8, and a size of 0 x 0 gives one level, as 1 x 1 does.
    const struct {
        UINT width, height, levels, expectedLevels;
    } cases[] = {{2, 2, 0, 2}, {256, 64, 0, 9}, {1, 1, 0, 1}, {16, 16, 3, 3}, {8, 8, 20, 4}, {0, 0, 0, 1}};
    for (const auto& c : cases) {
        IDirect3DTexture9* raw = nullptr;
        ASSERT_EQ(D3DXCreateTexture(device_.get(), c.width, c.height, c.levels, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &raw),
                  D3D_OK)
            << c.width << "x" << c.height;
        const Ref<IDirect3DTexture9> texture(raw);
        EXPECT_EQ(texture->GetLevelCount(), c.expectedLevels) << c.width << "x" << c.height << " levels " << c.levels;
    }
    IDirect3DTexture9* raw = nullptr;
    EXPECT_EQ(D3DXCreateTexture(nullptr, 2, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &raw), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTexture(device_.get(), 2, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, nullptr),
              D3DERR_INVALIDCALL);
}

// The usages a texture may have; D3DUSAGE_WRITEONLY is a buffer's and makes the call fail.
TEST_F(HeadlessDeviceTest, CreateTextureTakesTextureUsagesOnly) {
    // The write-only flag is tried in both pools and next to a valid flag, so neither the pool nor
    // D3DUSAGE_DYNAMIC may rescue it.
    const struct {
        DWORD usage;
        D3DPOOL pool;
        HRESULT expected;
    } cases[] = {{0, D3DPOOL_MANAGED, D3D_OK},
                 {D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, D3D_OK},
                 {D3DUSAGE_AUTOGENMIPMAP, D3DPOOL_MANAGED, D3D_OK},
                 {D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
                 {D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
                 {D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL}};
    for (const auto& c : cases) {
        IDirect3DTexture9* raw = nullptr;
        EXPECT_EQ(D3DXCreateTexture(device_.get(), 4, 4, 1, c.usage, D3DFMT_A8R8G8B8, c.pool, &raw), c.expected)
            << "usage " << c.usage << " pool " << c.pool;
        const Ref<IDirect3DTexture9> texture(raw);
        // The pointer must agree with the result: set on success, still null on failure.
        EXPECT_EQ(raw == nullptr, FAILED(c.expected)) << "usage " << c.usage;
    }
}

}  // namespace
