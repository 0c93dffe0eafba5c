// RAII owner of one OpenGL object name. The owner's context must be current when it dies.
#pragma once

#include <epoxy/gl.h>

#include <utility>

namespace vellmora::d3d9 {

enum class GlKind { Buffer, Texture, Renderbuffer, Framebuffer, VertexArray, Sampler };

class GlObject {
public:
    GlObject() = default;
    // Generates a fresh name of the given kind (the context must be current).
    explicit GlObject(GlKind kind);
    GlObject(GlObject&& other) noexcept
        : kind_(other.kind_), name_(std::exchange(other.name_, 0u))
    {
    }
    GlObject& operator=(GlObject&& other) noexcept
    {
        if (this != &other) {
            Destroy();
            kind_ = other.kind_;
            name_ = std::exchange(other.name_, 0u);
        }
        return *this;
    }
    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;
    ~GlObject() { Destroy(); }

    GLuint name() const { return name_; }

private:
    void Destroy();

    GlKind kind_ = GlKind::Buffer;
    GLuint name_ = 0;
};

}  // namespace vellmora::d3d9
