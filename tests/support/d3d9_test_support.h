// The one headless device, picture and Ref of the tests and benchmarks that render, with the
// Direct3D layer tests' tiny GL programs standing in for the effect framework and vertex data
// in D3D screen coordinates.
#pragma once

#include <d3d9.h>
#include <d3d9_gl_interop.h>
#include <d3d9_headless.h>

#include "gl_error_check.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vellmora::d3d9::test {

struct Releaser {
    void operator()(IUnknown* object) const
    {
        if (object != nullptr) {
            object->Release();
        }
    }
};
template <class T>
using Ref = std::unique_ptr<T, Releaser>;

// A creator's out parameter for a Ref: device->CreateTexture(..., Out(texture), nullptr). The
// Ref takes the object at the end of the full expression, so the same expression cannot use it.
template <class T>
class RefOut {
public:
    explicit RefOut(Ref<T>& ref) : ref_(ref) {}
    ~RefOut() { ref_.reset(object_); }
    RefOut(const RefOut&) = delete;
    RefOut& operator=(const RefOut&) = delete;
    operator T**() { return &object_; }

private:
    Ref<T>& ref_;
    T* object_ = nullptr;
};
template <class T>
RefOut<T> Out(Ref<T>& ref)
{
    return RefOut<T>(ref);
}

// A vertex of the test programs: clip-space position, texture coordinate, colour.
struct TestVertex {
    float x, y, z, w;
    float u, v;
    D3DCOLOR color;
};

// Vertex at pixel (px, py) of a width x height target, D3D style: (0, 0) is the top-left corner.
TestVertex ScreenVertex(float px, float py, float z, UINT width, UINT height, D3DCOLOR color = 0xFFFFFFFF,
                        float u = 0, float v = 0);

Ref<IDirect3DVertexDeclaration9> MakeTestDeclaration(IDirect3DDevice9* device);
Ref<IDirect3DVertexBuffer9> MakeVertexBuffer(IDirect3DDevice9* device, const std::vector<TestVertex>& vertices);

// Whether d3d offers this multisample type for the tests' back and depth buffer formats. A test
// that needs it skips without it, as a driver may have no multisampling at all (softpipe).
bool OffersMultisampling(IDirect3D9* d3d, D3DMULTISAMPLE_TYPE type);

// A linked GL program reading TestVertex; either the vertex colour or texture stage 0.
class TestProgram {
public:
    enum class Kind { VertexColor, Textured };
    TestProgram(IDirect3DDevice9* device, Kind kind);
    ~TestProgram();
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;
    void Use() const { glUseProgram(program_); }
    bool ok() const { return program_ != 0; }
    GLuint name() const { return program_; }

private:
    IDirect3DDevice9* device_;  // outlives the program
    GLuint program_ = 0;
};

struct DeviceOptions {
    UINT width = 64;
    UINT height = 48;
    D3DMULTISAMPLE_TYPE multiSample = D3DMULTISAMPLE_NONE;
    BOOL depth = TRUE;
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    DWORD flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    // GL debug output failing the running test at each GL error; benchmarks turn it off to time
    // the device as the program gets it.
    bool failOnGlErrors = true;
};

// A headless Direct3D object and device; null members when creation failed (the test fails).
struct HeadlessDevice {
    explicit HeadlessDevice(const DeviceOptions& options = {});
    D3DPRESENT_PARAMETERS params{};
    Ref<IDirect3D9> d3d;
    Ref<IDirect3DDevice9> device;
};

D3DPRESENT_PARAMETERS WindowedParameters(const DeviceOptions& options);

// Pixels as 0xAARRGGBB, rows top to bottom, as ReadBackBuffer gives them.
struct Picture {
    std::vector<DWORD> argb;
    UINT width = 0;
    UINT height = 0;
    DWORD at(UINT x, UINT y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
    // Channel 0 red, 1 green, 2 blue, as 0..255.
    int channel(UINT x, UINT y, int index) const { return static_cast<int>((at(x, y) >> (16 - 8 * index)) & 0xFF); }
    // Red + green + blue, 0..765.
    int brightness(UINT x, UINT y) const { return channel(x, y, 0) + channel(x, y, 1) + channel(x, y, 2); }
};
// The device's back buffer; the test fails when it cannot be read.
Picture Read(IDirect3DDevice9* device);

using vellmora::test::ExpectNoGlError;
using vellmora::test::FailOnGlErrors;

}  // namespace vellmora::d3d9::test
