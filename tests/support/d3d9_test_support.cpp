/*
 * Opens a headless device, draws simple geometry on it with small GL programs and reads the result
 * back as pixels. ScreenVertex turns pixel positions into clip space, MakeVertexBuffer copies such
 * vertices into a managed buffer, MakeTestDeclaration describes their layout, and the vertex
 * shader passes them on unchanged. Failures are reported to the running Google Test test and not
 * thrown, so callers can be left holding null objects.
 */
#include "d3d9_test_support.h"

#include <cstring>

namespace vellmora::d3d9::test {

namespace {

// The locations have to agree with those where the device feeds the position, texture coordinate
// and colour of the test declaration. The position is already in clip space, so no matrix is
// applied.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texCoord;
layout(location = 10) in vec4 color;
out vec2 uv;
out vec4 vertexColor;
void main() {
    gl_Position = position;
    uv = texCoord;
    vertexColor = color;
}
)";

const char* const kColorFragmentShader = R"(#version 330 core
in vec2 uv;
in vec4 vertexColor;
out vec4 fragColor;
void main() { fragColor = vertexColor; }
)";

const char* const kTexturedFragmentShader = R"(#version 330 core
in vec2 uv;
in vec4 vertexColor;
uniform sampler2D colorMap;
out vec4 fragColor;
void main() { fragColor = texture(colorMap, uv); }
)";

GLuint Compile(GLenum stage, const char* source)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // A failed compile still returns the shader name. Linking with it then fails as well, which
    // leaves the TestProgram with ok() false.
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ADD_FAILURE() << "shader: " << log;
    }
    return shader;
}

}  // namespace

TestVertex ScreenVertex(float px, float py, float z, UINT width, UINT height, D3DCOLOR color, float u, float v)
{
    // D3D's viewport transform, inverted: x right, y down from the top-left corner.
    const float x = 2.0f * px / static_cast<float>(width) - 1.0f;
    // On a 64 x 48 target, pixel (16, 12) gives x = 32/64 - 1 = -0.5 and y = 1 - 24/48 = 0.5.
    const float y = 1.0f - 2.0f * py / static_cast<float>(height);
    return TestVertex{x, y, z, 1.0f, u, v, color};
}

bool OffersMultisampling(IDirect3D9* d3d, D3DMULTISAMPLE_TYPE type)
{
    DWORD levels = 0;
    return d3d != nullptr &&
           SUCCEEDED(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, type, &levels)) &&
           SUCCEEDED(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_D24S8, TRUE, type, &levels));
}

Ref<IDirect3DVertexDeclaration9> MakeTestDeclaration(IDirect3DDevice9* device)
{
    // The offsets mirror TestVertex: four floats fill bytes 0 to 15, two more 16 to 23, and the
    // colour 24 to 27. A change to the struct has to be made here too.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        D3DDECL_END(),
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    EXPECT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    return Ref<IDirect3DVertexDeclaration9>(declaration);
}

Ref<IDirect3DVertexBuffer9> MakeVertexBuffer(IDirect3DDevice9* device, const std::vector<TestVertex>& vertices)
{
    const auto bytes = static_cast<UINT>(vertices.size() * sizeof(TestVertex));
    IDirect3DVertexBuffer9* buffer = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    if (buffer == nullptr) {
        return nullptr;
    }
    // Offset 0 with size 0 locks the whole buffer.
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    if (data != nullptr) {
        std::memcpy(data, vertices.data(), bytes);
    }
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    return Ref<IDirect3DVertexBuffer9>(buffer);
}

TestProgram::TestProgram(IDirect3DDevice9* device, Kind kind) : device_(device)
{
    // The raw GL calls below act on whichever context is current, so the device's own must be
    // selected before the first shader is created.
    MakeDeviceCurrent(device);
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs =
        Compile(GL_FRAGMENT_SHADER, kind == Kind::VertexColor ? kColorFragmentShader : kTexturedFragmentShader);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // A shader that is still attached is only marked for deletion, so it goes away together with
    // the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        ADD_FAILURE() << "program did not link";
        glDeleteProgram(program_);
        // Zero makes ok() false and is a name that glDeleteProgram ignores, so the destructor
        // needs no special case.
        program_ = 0;
        return;
    }
    // glUniform1i sets the uniform of the program in use, so this must come before the sampler is
    // pointed at texture unit 0.
    glUseProgram(program_);
    if (kind == Kind::Textured) {
        glUniform1i(glGetUniformLocation(program_, "colorMap"), 0);
    }
}

TestProgram::~TestProgram()
{
    MakeDeviceCurrent(device_);
    // GL puts off deleting a program while it is in use, so it is unbound first.
    glUseProgram(0);
    glDeleteProgram(program_);
}

D3DPRESENT_PARAMETERS WindowedParameters(const DeviceOptions& options)
{
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = options.width;
    p.BackBufferHeight = options.height;
    p.BackBufferFormat = options.format;
    p.BackBufferCount = 1;
    p.MultiSampleType = options.multiSample;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = options.depth;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.Flags = options.flags;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return p;
}

HeadlessDevice::HeadlessDevice(const DeviceOptions& options)
    : params(WindowedParameters(options)), d3d(CreateHeadlessDirect3D9(options.width, options.height))
{
    if (!d3d) {
        ADD_FAILURE() << "no headless Direct3D";
        return;
    }
    IDirect3DDevice9* created = nullptr;
    const HRESULT hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, &params, &created);
    EXPECT_EQ(hr, D3D_OK);
    // After a failed creation this holds null, and the check below then skips the GL error hook.
    device.reset(created);
    if (device && options.failOnGlErrors) {
        FailOnGlErrors(device.get());
    }
}

Picture Read(IDirect3DDevice9* device)
{
    Picture picture;
    EXPECT_EQ(ReadBackBuffer(device, picture.argb, picture.width, picture.height), D3D_OK);
    return picture;
}

}  // namespace vellmora::d3d9::test
