// GL objects of an effect: one linked program per pass and the parameter block's buffer.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <utility>
#include <vector>

namespace vellmora::d3dx::effect {

class GlProgram {
public:
    GlProgram() = default;
    GlProgram(GlProgram&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    GlProgram& operator=(GlProgram&& other) noexcept {
        std::swap(name_, other.name_);
        return *this;
    }
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    // Compiles and links; on failure returns false with the driver's log.
    bool Link(const std::string& vertexGlsl, const std::string& fragmentGlsl, std::string& log);
    GLuint Name() const { return name_; }

private:
    GLuint name_ = 0;
};

class GlBuffer {
public:
    GlBuffer() = default;
    GlBuffer(GlBuffer&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    GlBuffer& operator=(GlBuffer&& other) noexcept {
        std::swap(name_, other.name_);
        return *this;
    }
    GlBuffer(const GlBuffer&) = delete;
    GlBuffer& operator=(const GlBuffer&) = delete;
    ~GlBuffer();

    void Create(GLsizeiptr size);
    GLuint Name() const { return name_; }

private:
    GLuint name_ = 0;
};

}  // namespace vellmora::d3dx::effect
