/*
 * Draws a textured, lit room, optional light spheres and a text overlay with OpenGL direct state
 * access, then hands the picture back as pixels. Create builds everything in one chain that stops
 * at the first failure, and sets the pipeline state that stays the same for all frames. Frame
 * uploads one uniform image, draws room, spheres and text into a multisampled target and resolves
 * it into a single-sampled one, which is what Read copies from, so a Frame must come before a
 * Read. The calls that use GL first make the renderer's own context current, because the thread
 * may have been working in another one.
 */
#include "reference_renderer.h"

#include <d3d9_gl_interop.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "font/font_match.h"
#include "font/font_rasterizer.h"
#include "font/text_layout.h"
#include "mesh/sphere_geometry.h"
#include "reference_shaders.h"
#include "scene/room_geometry.h"

namespace vellmora::reference {
namespace {

// Colour and depth storage both use this count; a framebuffer whose attachments differ in sample
// count is incomplete.
constexpr int kSamples = 4;
constexpr float kMaxAnisotropy = 16.0f;
constexpr unsigned kSphereSlices = 32, kSphereStacks = 32;
constexpr size_t kInitialQuads = 1024;

// A GL object name with the call that deletes it.
template <void (*Delete)(GLuint)>
class Name {
public:
    Name() = default;
    explicit Name(GLuint name) : name_(name) {}
    // The source is left holding 0, so its destructor does not delete the object a second time.
    Name(Name&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    // Swapping hands the old name to the source. When that is a temporary, as in ReserveText, the
    // old GL object is deleted at the end of the assignment.
    Name& operator=(Name&& other) noexcept {
        std::swap(name_, other.name_);
        return *this;
    }
    ~Name() {
        // An object that was not created keeps 0, so a State whose context could not be made is
        // torn down without calling GL.
        if (name_ != 0) Delete(name_);
    }
    GLuint get() const { return name_; }

private:
    GLuint name_ = 0;
};

void DeleteProgram(GLuint n) { glDeleteProgram(n); }
void DeleteShader(GLuint n) { glDeleteShader(n); }
void DeleteBuffer(GLuint n) { glDeleteBuffers(1, &n); }
void DeleteTexture(GLuint n) { glDeleteTextures(1, &n); }
void DeleteSampler(GLuint n) { glDeleteSamplers(1, &n); }
void DeleteVertexArray(GLuint n) { glDeleteVertexArrays(1, &n); }
void DeleteFramebuffer(GLuint n) { glDeleteFramebuffers(1, &n); }
void DeleteRenderbuffer(GLuint n) { glDeleteRenderbuffers(1, &n); }

using Program = Name<DeleteProgram>;
using Shader = Name<DeleteShader>;
using Buffer = Name<DeleteBuffer>;
using Texture = Name<DeleteTexture>;
using Sampler = Name<DeleteSampler>;
using VertexArray = Name<DeleteVertexArray>;
using Framebuffer = Name<DeleteFramebuffer>;
using Renderbuffer = Name<DeleteRenderbuffer>;

// Takes the glCreate calls of the form (count, names). glCreateTextures needs a target as well, so
// textures are created by hand.
template <class N, class Create>
N Make(Create create) {
    GLuint name = 0;
    create(1, &name);
    return N(name);
}

// std140 images of the two uniform blocks.
struct LightBlock {
    float posRadius[4], ambient[4], diffuse[4], specular[4];
};
// Each member is a multiple of 16 bytes, so the C++ layout matches std140 without padding: 64 for
// the matrix and four times 16 put lights at byte 128, with 64 bytes per light. A lone float or
// vec3 added here would break that match. The order must follow kFrameBlock.
struct FrameBlock {
    float viewProjection[16];
    float cameraPos[4];
    float globalAmbient[4];
    float pixelOffset[4];
    int lightCount[4];
    LightBlock lights[MAX_LIGHTS];
};
// Five vec4s, 80 bytes. The shader reads the shininess from x alone; the full vec4 keeps the
// std140 layout plain.
struct MaterialBlock {
    float ambient[4], diffuse[4], emissive[4], specular[4], shininess[4];
};

struct TextVertex {
    float x, y, u, v;
};

// Taking the array by reference keeps its size, so sizeof is 16 bytes; a plain pointer parameter
// would give the size of a pointer. The source must hold four floats.
void Copy4(float (&to)[4], const float* from) { std::memcpy(to, from, sizeof(to)); }

MaterialBlock ToBlock(const Material& m) {
    MaterialBlock b{};
    Copy4(b.ambient, m.ambient);
    Copy4(b.diffuse, m.diffuse);
    Copy4(b.emissive, m.emissive);
    Copy4(b.specular, m.specular);
    b.shininess[0] = m.shininess;
    return b;
}

// GL joins the pieces in order: the version directive has to come first, and MAX_LIGHTS must be
// defined before kFrameBlock uses it for its array. Both stages get the frame block and Project
// this way.
bool Compile(GLenum stage, const char* body, Shader& shader, std::string& error) {
    static const std::string maxLights = "#define MAX_LIGHTS " + std::to_string(MAX_LIGHTS) + "\n";
    const char* sources[] = {"#version 450 core\n", maxLights.c_str(), kFrameBlock, body};
    shader = Shader(glCreateShader(stage));
    glShaderSource(shader.get(), GLsizei(std::size(sources)), sources, nullptr);
    glCompileShader(shader.get());
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader.get(), sizeof log, nullptr, log);
        error = std::string("a reference shader does not compile: ") + log;
    }
    return ok == GL_TRUE;
}

// The shader objects are deleted when this returns, but GL keeps an attached shader alive until
// its program goes. A failed compile leaves its log in error, and the program stays untouched.
bool Link(const char* vertex, const char* fragment, Program& program, std::string& error) {
    Shader vs, fs;
    if (!Compile(GL_VERTEX_SHADER, vertex, vs, error) || !Compile(GL_FRAGMENT_SHADER, fragment, fs, error)) {
        return false;
    }
    program = Program(glCreateProgram());
    glAttachShader(program.get(), vs.get());
    glAttachShader(program.get(), fs.get());
    glLinkProgram(program.get());
    GLint ok = GL_FALSE;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
    if (!ok) error = "a reference program does not link";
    return ok == GL_TRUE;
}

bool LoadColorMap(const std::string& path, Texture& texture, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, which the test below turns into the
    // same error as a damaged image.
    const std::vector<unsigned char> jpeg((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    tjhandle decoder = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    std::vector<unsigned char> pixels;
    bool ok = decoder != nullptr && !jpeg.empty() &&
              tjDecompressHeader3(decoder, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colorspace) == 0;
    if (ok) {
        // Four bytes per pixel in BGRA order with rows of width * 4 bytes, which is the layout the
        // texture upload below reads.
        pixels.resize(size_t(width) * size_t(height) * 4);
        ok = tjDecompress2(decoder, jpeg.data(), jpeg.size(), pixels.data(), width, width * 4, height, TJPF_BGRA,
                           TJFLAG_ACCURATEDCT) == 0;
    }
    // Released before the error return, so both outcomes free the decoder.
    if (decoder != nullptr) tjDestroy(decoder);
    if (!ok) {
        error = "cannot decode " + path;
        return false;
    }
    int levels = 1;
    // Counts a full chain down to 1x1 from the longer side: 512x256 halves nine times, giving 10
    // levels. The storage is immutable, so the count must be right before it is allocated.
    for (int side = std::max(width, height); side > 1; side >>= 1) ++levels;
    GLuint name = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &name);
    texture = Texture(name);
    glTextureStorage2D(name, levels, GL_RGBA8, width, height);
    // The first row in memory is the top of the image, where v = 0 samples.
    glTextureSubImage2D(name, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateTextureMipmap(name);
    return true;
}

template <class T>
Buffer StaticBuffer(const std::vector<T>& data) {
    // Flags of 0 mean the contents cannot be changed from the CPU side later. The data must not be
    // empty, since GL rejects storage of size 0.
    Buffer buffer = Make<Buffer>(glCreateBuffers);
    glNamedBufferStorage(buffer.get(), GLsizeiptr(data.size() * sizeof(T)), data.data(), 0);
    return buffer;
}

// Attributes here are floats read from binding point 0, where the caller attaches the vertex
// buffer. The index must equal the location in the vertex shader.
void Attribute(GLuint vao, GLuint index, GLint components, GLuint offset) {
    glEnableVertexArrayAttrib(vao, index);
    glVertexArrayAttribFormat(vao, index, components, GL_FLOAT, GL_FALSE, offset);
    glVertexArrayAttribBinding(vao, index, 0);
}

// Integer division rounds to the next multiple: 260 at 256 gives 515 / 256 = 2, so 512, while 256
// itself stays 256.
GLsizeiptr AlignUp(GLsizeiptr n, GLint alignment) { return (n + alignment - 1) / alignment * alignment; }

}  // namespace

// The context goes last, after every GL object made in it.
struct Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;

    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() {
        if (context == EGL_NO_CONTEXT) return;
        // Unbinds only when this context is the current one, so another context on the thread is
        // left in place.
        if (eglGetCurrentContext() == context) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
    }
    // Returns early when already current, which saves the flush that a switch can cause. Without
    // surfaces there is no default framebuffer, so drawing goes to framebuffer objects.
    bool MakeCurrent() const {
        return context != EGL_NO_CONTEXT &&
               (eglGetCurrentContext() == context ||
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE);
    }
};

// Members are destroyed in reverse order of declaration, so egl has to stay first: the GL names
// below it are then deleted while the context still exists.
struct ReferenceRenderer::State {
    Context egl;
    GLsizei width = 0, height = 0;
    GLint subpixelBits = 4;

    Renderbuffer colorSamples, depthSamples, resolved;
    Framebuffer multisampled, resolve;

    Program room, sphere, text;
    Buffer roomVertices, sphereVertices, sphereIndices, textVertices, textIndices, uniforms;
    VertexArray roomArray, sphereArray, textArray;
    GLsizei sphereIndexCount = 0;
    Texture brick, wood, stone, atlas;
    Sampler colorMapSampler, atlasSampler;

    // Frame block, then the wall and the floor/ceiling materials, each at the GL's alignment.
    GLsizeiptr wallOffset = 0, floorCeilingOffset = 0, uniformBytes = 0;
    // CPU copy of the whole uniform buffer, filled by Frame and sent in one upload.
    std::vector<unsigned char> uniformImage;

    d3dx::RasterizedFont font;
    std::vector<d3dx::GlyphQuad> quads;
    std::vector<TextVertex> textImage;
    // Counted in quads, not vertices or bytes; it tells how much the current text buffers can
    // hold.
    size_t textCapacity = 0;

    // The members' GL objects are deleted with the context current.
    ~State() { egl.MakeCurrent(); }
    bool MakeCurrent() const { return egl.MakeCurrent(); }
    bool CreateContext(std::string& error);
    bool CreateTargets(std::string& error);
    bool CreateGeometry();
    bool CreateText(int fontHeight, std::string& error);
    void ReserveText(size_t quadCount);
    void DrawText(const FrameInput& input);
};

bool ReferenceRenderer::State::CreateContext(std::string& error) {
    // The references write straight into egl, so whatever was created before a failure is cleaned
    // up by the Context destructor.
    EGLDisplay& display = egl.display;
    EGLContext& context = egl.context;
    display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE ||
        eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        error = "no surfaceless EGL display";
        return false;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // No config is needed as there is no EGL surface to match, and no context is named for
    // sharing, so GL objects are not shared with the device's context.
    context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT || !MakeCurrent()) {
        // This exact text is what callers compare against to tell an unsupported driver from other
        // failures; the missing display above reports something else.
        error = kNoContext;
        return false;
    }
    glGetIntegerv(GL_SUBPIXEL_BITS, &subpixelBits);
    return true;
}

// Needs width and height set and the context current. The resolved buffer has the same format and
// size as the multisampled colour, as the resolving blit requires.
bool ReferenceRenderer::State::CreateTargets(std::string& error) {
    colorSamples = Make<Renderbuffer>(glCreateRenderbuffers);
    depthSamples = Make<Renderbuffer>(glCreateRenderbuffers);
    resolved = Make<Renderbuffer>(glCreateRenderbuffers);
    glNamedRenderbufferStorageMultisample(colorSamples.get(), kSamples, GL_RGBA8, width, height);
    glNamedRenderbufferStorageMultisample(depthSamples.get(), kSamples, GL_DEPTH24_STENCIL8, width, height);
    glNamedRenderbufferStorage(resolved.get(), GL_RGBA8, width, height);
    multisampled = Make<Framebuffer>(glCreateFramebuffers);
    resolve = Make<Framebuffer>(glCreateFramebuffers);
    glNamedFramebufferRenderbuffer(multisampled.get(), GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorSamples.get());
    glNamedFramebufferRenderbuffer(multisampled.get(), GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                   depthSamples.get());
    glNamedFramebufferRenderbuffer(resolve.get(), GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolved.get());
    if (glCheckNamedFramebufferStatus(multisampled.get(), GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE ||
        glCheckNamedFramebufferStatus(resolve.get(), GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "no 4x multisampled framebuffer";
        return false;
    }
    return true;
}

// Has no failure of its own to report; it returns true so that it fits into Create's chain of
// conditions.
bool ReferenceRenderer::State::CreateGeometry() {
    const std::vector<Vertex> room(g_roomVertices.begin(), g_roomVertices.end());
    roomVertices = StaticBuffer(room);
    roomArray = Make<VertexArray>(glCreateVertexArrays);
    glVertexArrayVertexBuffer(roomArray.get(), 0, roomVertices.get(), 0, sizeof(Vertex));
    // Locations 0, 1 and 2 are position, texCoord and normal in kRoomVertex.
    Attribute(roomArray.get(), 0, 3, offsetof(Vertex, pos));
    Attribute(roomArray.get(), 1, 2, offsetof(Vertex, texCoord));
    Attribute(roomArray.get(), 2, 3, offsetof(Vertex, normal));

    const d3dx::SphereGeometry sphereGeometry = d3dx::BuildSphere(LIGHT_MESH_RADIUS, kSphereSlices, kSphereStacks);
    sphereVertices = StaticBuffer(sphereGeometry.vertices);
    sphereIndices = StaticBuffer(sphereGeometry.indices);
    // Kept for the draw call, which reads the indices as GL_UNSIGNED_SHORT; the element type of
    // the index vector must stay 16 bits wide.
    sphereIndexCount = GLsizei(sphereGeometry.indices.size());
    sphereArray = Make<VertexArray>(glCreateVertexArrays);
    glVertexArrayVertexBuffer(sphereArray.get(), 0, sphereVertices.get(), 0, sizeof(d3dx::SphereVertex));
    glVertexArrayElementBuffer(sphereArray.get(), sphereIndices.get());
    Attribute(sphereArray.get(), 0, 3, offsetof(d3dx::SphereVertex, position));

    GLint alignment = 16;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    // A bound uniform range must start at a multiple of the driver's alignment. With 256, the
    // 80-byte wall block takes a whole step, so the floor and ceiling block starts 256 bytes after
    // it.
    wallOffset = AlignUp(sizeof(FrameBlock), alignment);
    floorCeilingOffset = AlignUp(wallOffset + GLsizeiptr(sizeof(MaterialBlock)), alignment);
    uniformBytes = floorCeilingOffset + GLsizeiptr(sizeof(MaterialBlock));
    uniformImage.assign(size_t(uniformBytes), 0);
    uniforms = Make<Buffer>(glCreateBuffers);
    // Storage starts without contents; the dynamic flag is what permits glNamedBufferSubData in
    // each Frame.
    glNamedBufferStorage(uniforms.get(), uniformBytes, nullptr, GL_DYNAMIC_STORAGE_BIT);
    // Binding 0 is set once and holds for the room and sphere programs; binding 1 changes with the
    // surface being drawn.
    glBindBufferRange(GL_UNIFORM_BUFFER, 0, uniforms.get(), 0, sizeof(FrameBlock));

    GLfloat maxAnisotropy = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy);
    colorMapSampler = Make<Sampler>(glCreateSamplers);
    glSamplerParameteri(colorMapSampler.get(), GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(colorMapSampler.get(), GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(colorMapSampler.get(), GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(colorMapSampler.get(), GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Asking for more than the driver's maximum is avoided by taking the smaller value; if the
    // query fails, 1 means no anisotropy.
    glSamplerParameterf(colorMapSampler.get(), GL_TEXTURE_MAX_ANISOTROPY, std::min(kMaxAnisotropy, maxAnisotropy));
    // A sampler bound to a unit overrides the filter and wrap settings of whichever texture is
    // there, so the three colour maps need none of their own.
    glBindSampler(0, colorMapSampler.get());
    return true;
}

// Runs after the text program is linked, because the atlas size is stored in that program at the
// end.
bool ReferenceRenderer::State::CreateText(int fontHeight, std::string& error) {
    const auto file = d3dx::MatchFont("Arial", 700, false);
    d3dx::FontRequest request;
    request.height = fontHeight;
    if (!file || FAILED(d3dx::RasterizeFont(*file, request, font))) {
        error = "no Arial for the text";
        return false;
    }
    GLuint name = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &name);
    atlas = Texture(name);
    glTextureStorage2D(name, 1, GL_R8, font.atlasWidth, font.atlasHeight);
    // The atlas has one byte per texel and tightly packed rows. At the default alignment of 4, a
    // row of 510 bytes would be read as 512 and each later row would shift; the default is
    // restored afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(name, 0, 0, 0, font.atlasWidth, font.atlasHeight, GL_RED, GL_UNSIGNED_BYTE,
                        font.coverage.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    atlasSampler = Make<Sampler>(glCreateSamplers);
    // Each glyph texel lands on exactly one pixel, so nearest sampling returns the coverage
    // unblended.
    glSamplerParameteri(atlasSampler.get(), GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(atlasSampler.get(), GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(atlasSampler.get(), GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(atlasSampler.get(), GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindSampler(1, atlasSampler.get());
    glBindTextureUnit(1, atlas.get());

    textArray = Make<VertexArray>(glCreateVertexArrays);
    Attribute(textArray.get(), 0, 2, offsetof(TextVertex, x));
    Attribute(textArray.get(), 1, 2, offsetof(TextVertex, u));
    // Must follow the creation of textArray, to which it attaches the new buffers.
    ReserveText(kInitialQuads);
    glProgramUniform2f(text.get(), 1, float(font.atlasWidth), float(font.atlasHeight));
    return true;
}

// Four corners per glyph and a fixed index pattern; buffers grow only for a longer text.
void ReferenceRenderer::State::ReserveText(size_t quadCount) {
    std::vector<GLuint> indices;
    indices.reserve(quadCount * 6);
    for (GLuint q = 0; q < quadCount; ++q) {
        // Corners are numbered top left, top right, bottom left, bottom right, as DrawText writes
        // them. The two triangles share the edge 1-2; the second glyph gets 4, 5, 6, 5, 7, 6.
        for (GLuint corner : {0u, 1u, 2u, 1u, 3u, 2u}) indices.push_back(q * 4 + corner);
    }
    textIndices = StaticBuffer(indices);
    // The old buffer is dropped without copying its contents, because DrawText writes all vertices
    // again after a call here. The vertex array must be pointed at the new buffers below.
    textVertices = Make<Buffer>(glCreateBuffers);
    glNamedBufferStorage(textVertices.get(), GLsizeiptr(quadCount * 4 * sizeof(TextVertex)), nullptr,
                         GL_DYNAMIC_STORAGE_BIT);
    glVertexArrayVertexBuffer(textArray.get(), 0, textVertices.get(), 0, sizeof(TextVertex));
    glVertexArrayElementBuffer(textArray.get(), textIndices.get());
    textImage.reserve(quadCount * 4);
    quads.reserve(quadCount);
    textCapacity = quadCount;
}

void ReferenceRenderer::State::DrawText(const FrameInput& input) {
    quads.clear();
    const RECT area{LONG(input.textLeft), LONG(input.textTop), LONG(width), LONG(height)};
    d3dx::LayoutText(input.text, area, DT_EXPANDTABS, font.metrics, font.glyphs, quads);
    if (quads.empty()) return;
    // Doubling leaves room for the text to grow: 1100 glyphs reserve 2200, so slightly longer
    // texts in later frames do not reallocate.
    if (quads.size() > textCapacity) ReserveText(quads.size() * 2);
    textImage.clear();
    for (const d3dx::GlyphQuad& q : quads) {
        const float x0 = float(q.left), x1 = float(q.right), y0 = float(q.top), y1 = float(q.bottom);
        // Texture corners are in atlas texels and span the same size as the quad: left 10, right
        // 18 and atlasX 100 give 100 to 108. The vertex shader divides by the atlas size.
        const float u0 = float(q.atlasX), u1 = float(q.atlasX + q.right - q.left);
        const float v0 = float(q.atlasY), v1 = float(q.atlasY + q.bottom - q.top);
        textImage.insert(textImage.end(), {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x0, y1, u0, v1}, {x1, y1, u1, v1}});
    }
    glNamedBufferSubData(textVertices.get(), 0, GLsizeiptr(textImage.size() * sizeof(TextVertex)), textImage.data());

    // The text ignores depth and blends over the scene. These states stay changed on return; Frame
    // sets its own again before the next clear.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glUseProgram(text.get());
    glUniform2f(0, float(width), float(height));
    const D3DCOLOR c = input.textColor;
    // D3DCOLOR packs alpha, red, green and blue from the high byte down, so 0xFFFFFF00 becomes (1,
    // 1, 0, 1), opaque yellow.
    glUniform4f(2, float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f,
                float(c >> 24) / 255.0f);
    glBindVertexArray(textArray.get());
    glDrawElements(GL_TRIANGLES, GLsizei(quads.size() * 6), GL_UNSIGNED_INT, nullptr);
}

std::unique_ptr<ReferenceRenderer> ReferenceRenderer::Create(unsigned width, unsigned height,
                                                             const std::string& contentDir, int fontHeight,
                                                             std::string& error) {
    auto state = std::make_unique<State>();
    state->width = GLsizei(width);
    state->height = GLsizei(height);
    const std::string textures = contentDir + "/Content/Textures/";
    // The order matters: the context precedes all GL calls, and the text program is linked before
    // CreateText uses it. The first failure ends the chain with its reason in error, and dropping
    // state frees what was built.
    if (!state->CreateContext(error) || !state->CreateTargets(error) ||
        !Link(kRoomVertex, kRoomFragment, state->room, error) ||
        !Link(kSphereVertex, kSphereFragment, state->sphere, error) ||
        !Link(kTextVertex, kTextFragment, state->text, error) || !state->CreateGeometry() ||
        !state->CreateText(fontHeight, error) || !LoadColorMap(textures + "brick_color_map.jpg", state->brick, error) ||
        !LoadColorMap(textures + "wood_color_map.jpg", state->wood, error) ||
        !LoadColorMap(textures + "stone_color_map.jpg", state->stone, error)) {
        return nullptr;
    }
    // Direct3D's conventions: depth 0..1, clockwise front faces; blending is only for the text.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The context has no surface to take a size from, so the viewport must be set by hand; the
    // targets keep this size for good.
    glViewport(0, 0, state->width, state->height);
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<ReferenceRenderer>(new ReferenceRenderer(std::move(state)));
}

ReferenceRenderer::ReferenceRenderer(std::unique_ptr<State> state) : state_(std::move(state)) {}

ReferenceRenderer::~ReferenceRenderer() = default;

// The material and ambient pointers must be valid, and lights must hold at least lightCount
// entries. They are only read during the call.
void ReferenceRenderer::Frame(const FrameInput& input) {
    State& s = *state_;
    s.MakeCurrent();

    // Zeroed first, so unused vector components and the lights past the count are uploaded as
    // zeros.
    FrameBlock frame{};
    std::memcpy(frame.viewProjection, input.viewProjection, sizeof(frame.viewProjection));
    // Sized by the source, three floats; the size of the target would read 4 bytes past cameraPos.
    std::memcpy(frame.cameraPos, input.cameraPos, sizeof(input.cameraPos));
    Copy4(frame.globalAmbient, input.globalAmbient);
    d3d9::PixelCentreOffset(s.subpixelBits, UINT(s.width), UINT(s.height), frame.pixelOffset[0], frame.pixelOffset[1]);
    // Keeps the loops here and in the shader inside the array: a negative count draws no lights,
    // and one above MAX_LIGHTS is cut to it.
    frame.lightCount[0] = std::clamp(input.lightCount, 0, MAX_LIGHTS);
    for (int i = 0; i < frame.lightCount[0]; ++i) {
        const PointLight& from = input.lights[i];
        LightBlock& to = frame.lights[i];
        to.posRadius[0] = from.pos.x;
        to.posRadius[1] = from.pos.y;
        to.posRadius[2] = from.pos.z;
        to.posRadius[3] = from.radius;
        Copy4(to.ambient, from.ambient);
        Copy4(to.diffuse, from.diffuse);
        Copy4(to.specular, from.specular);
    }
    const MaterialBlock wall = ToBlock(*input.wallMaterial), floorCeiling = ToBlock(*input.floorCeilingMaterial);
    std::memcpy(s.uniformImage.data(), &frame, sizeof(frame));
    std::memcpy(s.uniformImage.data() + s.wallOffset, &wall, sizeof(wall));
    std::memcpy(s.uniformImage.data() + s.floorCeilingOffset, &floorCeiling, sizeof(floorCeiling));
    glNamedBufferSubData(s.uniforms.get(), 0, s.uniformBytes, s.uniformImage.data());

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.multisampled.get());
    glEnable(GL_DEPTH_TEST);
    // glClear obeys the depth mask, and DrawText turned it off in the previous frame; without this
    // the old depth would remain.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glUseProgram(s.room.get());
    glBindVertexArray(s.roomArray.get());
    const struct {
        GLuint texture;
        GLsizeiptr material;
        UINT start, triangles;
    } surfaces[] = {{s.brick.get(), s.wallOffset, ROOM_WALLS_START_VERTEX, ROOM_WALLS_TRIANGLES},
                    {s.wood.get(), s.floorCeilingOffset, ROOM_CEILING_START_VERTEX, ROOM_CEILING_TRIANGLES},
                    {s.stone.get(), s.floorCeilingOffset, ROOM_FLOOR_START_VERTEX, ROOM_FLOOR_TRIANGLES}};
    for (const auto& surface : surfaces) {
        // Wood and stone use the same material range, so only the texture and vertex range differ
        // between ceiling and floor.
        glBindBufferRange(GL_UNIFORM_BUFFER, 1, s.uniforms.get(), surface.material, sizeof(MaterialBlock));
        glBindTextureUnit(0, surface.texture);
        glDrawArrays(GL_TRIANGLES, GLint(surface.start), GLsizei(surface.triangles * 3));
    }

    if (input.drawLights) {
        glUseProgram(s.sphere.get());
        glBindVertexArray(s.sphereArray.get());
        for (int i = 0; i < frame.lightCount[0]; ++i) {
            const PointLight& light = input.lights[i];
            glUniform4f(0, light.pos.x, light.pos.y, light.pos.z, 0.0f);
            // A sphere shows its light's ambient colour, unlit. Locations 0 and 1 are the centre
            // and colour in the sphere shaders.
            glUniform4fv(1, 1, light.ambient);
            glDrawElements(GL_TRIANGLES, s.sphereIndexCount, GL_UNSIGNED_SHORT, nullptr);
        }
    }

    // Drawn last so that it blends over the finished scene, yet before the resolve so that it is
    // part of the picture Read returns.
    s.DrawText(input);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.multisampled.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolve.get());
    // Copying from a multisampled to a single-sampled framebuffer combines the samples of each
    // pixel. Both rectangles must have the same size for this.
    glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void ReferenceRenderer::Finish() {
    state_->MakeCurrent();
    glFinish();
}

void ReferenceRenderer::Read(std::vector<DWORD>& argb) {
    State& s = *state_;
    s.MakeCurrent();
    const size_t row = size_t(s.width);
    argb.resize(row * size_t(s.height));
    // glReadPixels cannot read a multisampled framebuffer, hence the resolved one.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolve.get());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // BGRA bytes in memory form 0xAARRGGBB in a little-endian DWORD.
    glReadPixels(0, 0, s.width, s.height, GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
    // GL's first row is the bottom one.
    for (size_t top = 0, bottom = size_t(s.height) - 1; top < bottom; ++top, --bottom) {
        // Swaps rows from the outside in: with 4 rows, 0 with 3 and 1 with 2. The middle row of an
        // odd height stays where it is.
        std::swap_ranges(argb.begin() + std::ptrdiff_t(top * row), argb.begin() + std::ptrdiff_t((top + 1) * row),
                         argb.begin() + std::ptrdiff_t(bottom * row));
    }
    // The clear writes alpha 0 and the draws leave their own values, so alpha is set to 255
    // throughout.
    for (DWORD& pixel : argb) pixel |= 0xFF000000u;
}

}  // namespace vellmora::reference
