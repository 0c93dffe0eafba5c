// Owners of the font's GL program objects; the device's context must be current when they die.
#pragma once

#include <epoxy/gl.h>

#include <utility>

namespace vellmora::d3dx {

// Move-only owner of one GL name, where 0 means none. The deleting function is part of the type,
// so a handle stores nothing but the name.
template <void (*Delete)(GLuint)>
class GlHandle {
public:
    GlHandle() = default;
    explicit GlHandle(GLuint name) : name_(name) {}
    GlHandle(const GlHandle&) = delete;
    GlHandle& operator=(const GlHandle&) = delete;
    GlHandle(GlHandle&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    GlHandle& operator=(GlHandle&& other) noexcept {
        // Without this test a self-move would delete the object and leave the handle empty.
        if (this != &other) {
            reset();
            name_ = std::exchange(other.name_, 0);
        }
        return *this;
    }
    ~GlHandle() { reset(); }

    GLuint get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    void reset() {
        if (name_) Delete(std::exchange(name_, 0));
    }

private:
    GLuint name_ = 0;
};

namespace gl_delete {
// Epoxy's GL entry points are function pointers set at run time, which cannot be template
// arguments; these wrappers can.
inline void Program(GLuint name) { glDeleteProgram(name); }
inline void Shader(GLuint name) { glDeleteShader(name); }
}  // namespace gl_delete

using GlProgram = GlHandle<gl_delete::Program>;
using GlShader = GlHandle<gl_delete::Shader>;

}  // namespace vellmora::d3dx
