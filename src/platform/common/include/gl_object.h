// RAII owner of one OpenGL object name, for every GL object of the platform layer. The
// context the object was made in must be current when its owner dies.
#pragma once

#include <epoxy/gl.h>

#include <utility>

namespace vellmora {

enum class GlKind { Buffer, Texture, Renderbuffer, Framebuffer, VertexArray, Sampler, Shader, Program };

class GlObject {
public:
    GlObject() = default;
    // Makes a fresh object of a kind that needs no argument (not Shader).
    explicit GlObject(GlKind kind);
    // Takes over a name made elsewhere, such as glCreateShader's.
    static GlObject Adopt(GlKind kind, GLuint name);
    GlObject(GlObject&& other) noexcept : kind_(other.kind_), name_(std::exchange(other.name_, 0u)) {}
    GlObject& operator=(GlObject&& other) noexcept {
        if (this != &other) {
            reset();
            kind_ = other.kind_;
            name_ = std::exchange(other.name_, 0u);
        }
        return *this;
    }
    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;
    ~GlObject() { reset(); }

    GLuint name() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    void reset();

private:
    GlKind kind_ = GlKind::Buffer;
    GLuint name_ = 0;
};

}  // namespace vellmora
