#include "gpu_buffer.h"

#include "log.h"

namespace vellmora::d3d9 {

bool IsBufferPool(D3DPOOL pool)
{
    return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM;
}

GpuBuffer::GpuBuffer(UINT length, DWORD usage)
    : bytes_(length), buffer_(GlKind::Buffer)
{
    // The copy-write target is not part of any vertex array's state.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_.name());
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(length), bytes_.data(),
                 (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

HRESULT GpuBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    if (data == nullptr || locked_ || offset > bytes_.size()) {
        return Refuse("Lock (vertex or index buffer)",
                      "no place for the pointer, already locked or offset beyond the buffer");
    }
    const UINT available = static_cast<UINT>(bytes_.size()) - offset;
    if (size == 0) {
        size = available;
    }
    if (size > available) {
        return Refuse("Lock (vertex or index buffer)", "the range ends beyond the buffer");
    }
    locked_ = true;
    lockOffset_ = offset;
    lockSize_ = size;
    lockFlags_ = flags;
    *data = bytes_.data() + offset;
    return D3D_OK;
}

HRESULT GpuBuffer::Unlock()
{
    if (!locked_) {
        return Refuse("Unlock (vertex or index buffer)", "not locked");
    }
    locked_ = false;
    if ((lockFlags_ & D3DLOCK_READONLY) != 0 || lockSize_ == 0) {
        return D3D_OK;
    }
    // Only the locked range is sent, after a discard too (what lies outside it is undefined
    // then). No new storage for a discard: glBufferSubData is ordered after the draws already
    // issued, and orphaning would have the driver allocate a buffer every time.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_.name());
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(lockOffset_), static_cast<GLsizeiptr>(lockSize_),
                    bytes_.data() + lockOffset_);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return D3D_OK;
}

}  // namespace vellmora::d3d9
