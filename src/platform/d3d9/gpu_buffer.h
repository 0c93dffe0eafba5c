// Storage shared by vertex and index buffers: a CPU copy that locks hand out and a GL buffer
// object that unlocks update.
#pragma once

#include <gl_object.h>
#include <d3d9types.h>

#include <vector>

namespace vellmora::d3d9 {

// Pools a vertex or index buffer may live in.
bool IsBufferPool(D3DPOOL pool);

class GpuBuffer {
public:
    // Creates the GL buffer (the context must be current).
    GpuBuffer(UINT length, DWORD usage);

    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    // Uploads the locked range (the context must be current).
    HRESULT Unlock();

    GLuint name() const { return buffer_.name(); }
    UINT length() const { return static_cast<UINT>(bytes_.size()); }

private:
    std::vector<BYTE> bytes_;
    GlObject buffer_;
    bool locked_ = false;
    UINT lockOffset_ = 0;
    UINT lockSize_ = 0;
    DWORD lockFlags_ = 0;
};

}  // namespace vellmora::d3d9
