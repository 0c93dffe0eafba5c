// COM-style reference counting for every object of the platform layer: created with one
// reference, deleted when the last one is released.
#pragma once

#include <windows_types.h>

#include <atomic>

namespace vellmora {

template <class Interface>
class ComObject : public Interface {
public:
    ULONG AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

    // A release beyond the last reference is a caller's bug; it changes nothing.
    ULONG Release() override {
        ULONG current = references_.load(std::memory_order_relaxed);
        do {
            if (current == 0) return 0;
        } while (!references_.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel));
        if (current == 1) delete this;
        return current - 1;
    }

protected:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

private:
    std::atomic<ULONG> references_{1};
};

}  // namespace vellmora
