// COM-style reference counting shared by the D3DX objects: created with one reference,
// deleted when the last one is released.
#pragma once

#include <d3d9.h>

#include <atomic>

namespace vellmora::d3dx {

template <class Interface>
class RefCounted : public Interface {
public:
    ULONG AddRef() override { return ++references_; }

    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> references_{1};
};

}  // namespace vellmora::d3dx
