// The back buffer copied into system memory and saved as PNG on a headless device: the copy
// and the file hold the read-back pixels (multisampled buffers resolved), a part of a surface
// saves as that part, and every call refuses what it does not support.
#include <gtest/gtest.h>
#include <unistd.h>

#include <d3dx9.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "d3d9_test_support.h"
#include "png_file.h"

namespace vellmora::d3d9::test {
namespace {

// The two sizes differ so that swapped rows and columns show up. Draw's rectangles and the pixels
// sampled later assume this 70 by 44 frame, so a smaller one would cut the green rectangle.
constexpr UINT WIDTH = 70;
constexpr UINT HEIGHT = 44;

// Each test runs once per sample count, with a device and scratch folder of its own. SetUp can
// stop early by skipping or failing, so TearDown must cope with members that were not yet filled.
class SurfaceSaveTest : public ::testing::TestWithParam<D3DMULTISAMPLE_TYPE> {
protected:
    void SetUp() override {
        DeviceOptions options;
        options.width = WIDTH;
        options.height = HEIGHT;
        options.multiSample = GetParam();
        Ref<IDirect3D9> probe(CreateHeadlessDirect3D9(WIDTH, HEIGHT));
        // A single-sampled run does not depend on the probe. For the others, a missing probe
        // counts the same as an unsupported sample count. The skip returns from SetUp before the
        // device and the folder are made, and the test body does not run.
        if (GetParam() != D3DMULTISAMPLE_NONE &&
            (probe == nullptr || FAILED(probe->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                                           GetParam(), nullptr)))) {
            GTEST_SKIP() << "the driver has no " << GetParam() << "x multisampling";
        }
        device_ = std::make_unique<HeadlessDevice>(options);
        ASSERT_NE(device_->device, nullptr);
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process reuse the name, which works because TearDown removes the folder
        // each time.
        dir_ = std::filesystem::temp_directory_path() / ("vellmora-surface-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The path is still empty if SetUp skipped or its device check failed, so there is no
        // folder to remove.
        if (!dir_.empty()) {
            std::filesystem::remove_all(dir_);
        }
    }
    IDirect3DDevice9* device() { return device_->device.get(); }
    // A red frame with a blue and a green rectangle: something to tell the rows and columns apart.
    void Draw() {
        ASSERT_EQ(device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
        // Right and bottom are exclusive: blue covers x 5 to 29 and y 3 to 19. Green below ends at
        // x 68 and y 42, which leaves a red column and a red row at the far edges to reveal a
        // shift by one pixel.
        const D3DRECT blue{5, 3, 30, 20};
        ASSERT_EQ(device()->Clear(1, &blue, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
        const D3DRECT green{40, 25, 69, 43};
        ASSERT_EQ(device()->Clear(1, &green, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    }
    // The back buffer copied into a new system-memory surface.
    Ref<IDirect3DSurface9> Copy() {
        Ref<IDirect3DSurface9> backBuffer;
        EXPECT_EQ(device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, Out(backBuffer)), D3D_OK);
        Ref<IDirect3DSurface9> copy;
        // Size and format match the back buffer because GetRenderTargetData neither scales nor
        // converts. System memory makes the result lockable, which the back buffer is not.
        EXPECT_EQ(device()->CreateOffscreenPlainSurface(WIDTH, HEIGHT, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, Out(copy),
                                                        nullptr),
                  D3D_OK);
        // ASSERT macros need a void function, so failures above are only recorded and null is
        // returned. Callers have to check for null before using the copy.
        if (backBuffer == nullptr || copy == nullptr) {
            return nullptr;
        }
        // In the multisampled run this call has to resolve the samples, since the plain surface
        // holds one value per pixel.
        EXPECT_EQ(device()->GetRenderTargetData(backBuffer.get(), copy.get()), D3D_OK);
        return copy;
    }

    std::unique_ptr<HeadlessDevice> device_;
    std::filesystem::path dir_;
};

TEST_P(SurfaceSaveTest, TheBackBufferDescribesItselfAndIsNotLockable) {
    Ref<IDirect3DSurface9> backBuffer;
    ASSERT_EQ(device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, Out(backBuffer)), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(backBuffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, WIDTH);
    EXPECT_EQ(desc.Height, HEIGHT);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(desc.MultiSampleType, GetParam());
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
}

TEST_P(SurfaceSaveTest, TheCopyAndThePngHoldTheReadBackPixels) {
    Draw();
    // Read and copied with no drawing in between, so both describe the same frame.
    const Picture expected = Read(device());
    Ref<IDirect3DSurface9> copy = Copy();
    ASSERT_NE(copy, nullptr);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::size_t differing = 0;
    for (UINT y = 0; y < HEIGHT; ++y) {
        // Pitch counts bytes and may exceed WIDTH * 4, so the row offset is added to a byte
        // pointer before the cast to DWORD.
        const auto* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < WIDTH; ++x) {
            // The top byte of X8R8G8B8 carries no defined value, so only the colour bits are
            // compared. Counting the differences gives one failure instead of up to 3080 messages.
            differing += (row[x] & 0xFFFFFF) != (expected.at(x, y) & 0xFFFFFF) ? 1 : 0;
        }
    }
    ASSERT_EQ(copy->UnlockRect(), D3D_OK);
    EXPECT_EQ(differing, 0u);
    // Known colours inside the blue and the green rectangle; without them, two equally blank
    // pictures would pass the comparison.
    EXPECT_EQ(expected.at(10, 10) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(expected.at(50, 30) & 0xFFFFFF, 0x00FF00u);

    const std::string path = (dir_ / "frame.png").string();
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, copy.get(), nullptr, nullptr), D3D_OK);
    const vellmora::test::PngFile png = vellmora::test::ReadPngFile(path);
    ASSERT_EQ(png.width, WIDTH);
    ASSERT_EQ(png.height, HEIGHT);
    ASSERT_EQ(png.format, PNG_FORMAT_RGB);
    differing = 0;
    for (UINT y = 0; y < HEIGHT; ++y) {
        for (UINT x = 0; x < WIDTH; ++x) {
            // Rows are tightly packed at three bytes per pixel: x = 1, y = 2 starts at (2 * 70 +
            // 1) * 3 = 423.
            const unsigned char* p = &png.pixels[(std::size_t{y} * WIDTH + x) * 3];
            for (int c = 0; c < 3; ++c) {
                differing += p[c] != expected.channel(x, y, c) ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(differing, 0u);
}

TEST_P(SurfaceSaveTest, APartOfASurfaceSavesAsThatPartAndAlphaIsKept) {
    Ref<IDirect3DSurface9> surface;
    ASSERT_EQ(device()->CreateOffscreenPlainSurface(8, 6, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, Out(surface), nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < 6; ++y) {
        auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < 8; ++x) {
            // Every channel stays below 256 (at most 210, 70, 200 and 7), so none spills into its
            // neighbour. For x = 3, y = 2 the pixel is 0x5A1E5007.
            row[x] = (x * 30u) << 24 | (x * 10u) << 16 | (y * 40u) << 8 | 0x07u;
        }
    }
    ASSERT_EQ(surface->UnlockRect(), D3D_OK);
    // Right and bottom are exclusive, so the part is 7 - 2 = 5 wide and 4 - 1 = 3 high.
    const RECT part{2, 1, 7, 4};
    const std::string path = (dir_ / "part.png").string();
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, surface.get(), nullptr, &part), D3D_OK);
    const vellmora::test::PngFile png = vellmora::test::ReadPngFile(path);
    ASSERT_EQ(png.width, 5u);
    ASSERT_EQ(png.height, 3u);
    ASSERT_EQ(png.format, PNG_FORMAT_RGBA);
    for (UINT y = 0; y < 3; ++y) {
        for (UINT x = 0; x < 5; ++x) {
            const unsigned char* p = &png.pixels[(std::size_t{y} * 5 + x) * 4];
            // PNG pixel (0, 0) comes from surface pixel (2, 1), so its bytes are 20, 40, 7, 60 in
            // RGBA order. Red stays 20, which shows that colour is not multiplied by alpha.
            const UINT sx = x + 2;
            const UINT sy = y + 1;
            EXPECT_EQ(p[0], sx * 10) << x << "," << y;
            EXPECT_EQ(p[1], sy * 40) << x << "," << y;
            EXPECT_EQ(p[2], 0x07) << x << "," << y;
            EXPECT_EQ(p[3], sx * 30) << x << "," << y;
        }
    }
}

TEST_P(SurfaceSaveTest, WhatIsNotSupportedIsRefused) {
    Ref<IDirect3DSurface9> backBuffer;
    ASSERT_EQ(device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, Out(backBuffer)), D3D_OK);
    Ref<IDirect3DSurface9> copy = Copy();
    ASSERT_NE(copy, nullptr);
    Ref<IDirect3DSurface9> small;
    // One column narrower than the back buffer, with the same format and pool as the good copy, so
    // only the size can be the reason for refusal.
    ASSERT_EQ(device()->CreateOffscreenPlainSurface(WIDTH - 1, HEIGHT, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, Out(small),
                                                    nullptr),
              D3D_OK);
    Ref<IDirect3DSurface9> alpha;
    ASSERT_EQ(device()->CreateOffscreenPlainSurface(WIDTH, HEIGHT, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, Out(alpha), nullptr),
              D3D_OK);
    // Shared by the refused calls that would hand out a surface; it must still be null at the end.
    IDirect3DSurface9* none = nullptr;
    HANDLE shared = nullptr;
    // The calls run in order while this array is being initialised; the loop below only compares
    // the stored results.
    const struct {
        const char* what;
        HRESULT result;
    } cases[] = {
        {"a second swap chain", device()->GetBackBuffer(1, 0, D3DBACKBUFFER_TYPE_MONO, &none)},
        {"a second back buffer", device()->GetBackBuffer(0, 1, D3DBACKBUFFER_TYPE_MONO, &none)},
        {"a stereo back buffer", device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_LEFT, &none)},
        {"no place for the back buffer", device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, nullptr)},
        {"a default-pool plain surface",
         device()->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &none, nullptr)},
        {"a 16-bit plain surface",
         device()->CreateOffscreenPlainSurface(8, 8, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &none, nullptr)},
        {"an empty plain surface",
         device()->CreateOffscreenPlainSurface(0, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &none, nullptr)},
        {"a shared plain surface",
         device()->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &none, &shared)},
        {"a copy of another size", device()->GetRenderTargetData(backBuffer.get(), small.get())},
        {"a copy of another format", device()->GetRenderTargetData(backBuffer.get(), alpha.get())},
        {"a copy from a plain surface", device()->GetRenderTargetData(copy.get(), alpha.get())},
        {"a copy into the back buffer", device()->GetRenderTargetData(backBuffer.get(), backBuffer.get())},
        {"a JPEG file", D3DXSaveSurfaceToFileA((dir_ / "f.jpg").c_str(), D3DXIFF_JPG, copy.get(), nullptr, nullptr)},
        {"a palette", [&] {
             // The lambda gives the palette an address that stays valid for the whole call.
             const PALETTEENTRY palette[1]{};
             return D3DXSaveSurfaceToFileA((dir_ / "p.png").c_str(), D3DXIFF_PNG, copy.get(), palette, nullptr);
         }()},
        {"no surface", D3DXSaveSurfaceToFileA((dir_ / "n.png").c_str(), D3DXIFF_PNG, nullptr, nullptr, nullptr)},
        {"no file name", D3DXSaveSurfaceToFileA("", D3DXIFF_PNG, copy.get(), nullptr, nullptr)},
        {"a rectangle outside", [&] {
             // A right edge of 70 would still fit, as it is exclusive; 71 reaches one column too
             // far.
             const RECT outside{0, 0, static_cast<LONG>(WIDTH) + 1, 4};
             return D3DXSaveSurfaceToFileA((dir_ / "o.png").c_str(), D3DXIFF_PNG, copy.get(), nullptr, &outside);
         }()},
        {"the unlockable back buffer",
         D3DXSaveSurfaceToFileA((dir_ / "b.png").c_str(), D3DXIFF_PNG, backBuffer.get(), nullptr, nullptr)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, D3DERR_INVALIDCALL) << c.what;
    }
    EXPECT_EQ(none, nullptr);
    // A folder that does not exist: the write fails and leaves nothing.
    const std::filesystem::path missing = dir_ / "missing" / "frame.png";
    // The arguments are valid here, so the result is E_FAIL rather than D3DERR_INVALIDCALL, and
    // the message on stderr must name the path. Capturing starts just before the call so that it
    // holds only this output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(D3DXSaveSurfaceToFileA(missing.c_str(), D3DXIFF_PNG, copy.get(), nullptr, nullptr), E_FAIL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(missing.string()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // An empty folder also proves that the refused saves above left no files and that the missing
    // folder was not created.
    EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(dir_), {}).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(SampleCounts, SurfaceSaveTest,
                         testing::Values(D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES),
                         [](const testing::TestParamInfo<D3DMULTISAMPLE_TYPE>& info) {
                             // Anything but the single-sampled value is named Msaa4. Another
                             // sample count needs a name of its own, because test names within a
                             // suite must be unique.
                             return info.param == D3DMULTISAMPLE_NONE ? std::string("Single") : std::string("Msaa4");
                         });

}  // namespace
}  // namespace vellmora::d3d9::test
