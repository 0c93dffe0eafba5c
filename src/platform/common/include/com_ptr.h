// Owns one reference of a COM-style object and releases it when it goes.
#pragma once

#include <utility>

namespace vellmora {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over the reference the caller holds.
    static ComPtr Adopt(T* object) {
        ComPtr p;
        p.object_ = object;
        return p;
    }
    // Adds a reference to an object held elsewhere.
    static ComPtr Share(T* object) {
        if (object != nullptr) object->AddRef();
        return Adopt(object);
    }
    ComPtr(const ComPtr& other) : object_(other.object_) {
        if (object_ != nullptr) object_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ComPtr() { reset(); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // For creators that write an owned reference.
    T** out() {
        reset();
        return &object_;
    }
    // Hands the reference to the caller.
    T* Detach() { return std::exchange(object_, nullptr); }
    void reset() {
        if (object_ != nullptr) std::exchange(object_, nullptr)->Release();
    }

private:
    T* object_ = nullptr;
};

}  // namespace vellmora
