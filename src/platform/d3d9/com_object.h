// COM-style reference counting shared by every object of the Direct3D layer, and a small
// owning pointer for the references the layer keeps internally.
#pragma once

#include <d3d9.h>

#include <utility>

namespace vellmora::d3d9 {

// Implements AddRef/Release for an interface; the object deletes itself at zero.
template <class Interface>
class ComObject : public Interface {
public:
    ULONG AddRef() override { return ++references_; }

    ULONG Release() override
    {
        if (references_ == 0) {
            return 0;
        }
        const ULONG remaining = --references_;
        if (remaining == 0) {
            delete this;
        }
        return remaining;
    }

protected:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

private:
    ULONG references_ = 1;
};

// Holds one reference; adopts on construction from a raw pointer.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    static RefPtr Adopt(T* object)
    {
        RefPtr p;
        p.object_ = object;
        return p;
    }
    static RefPtr Share(T* object)
    {
        if (object != nullptr) {
            object->AddRef();
        }
        return Adopt(object);
    }
    RefPtr(const RefPtr& other) : object_(other.object_)
    {
        if (object_ != nullptr) {
            object_->AddRef();
        }
    }
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    RefPtr& operator=(RefPtr other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~RefPtr()
    {
        if (object_ != nullptr) {
            object_->Release();
        }
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Hands the reference to the caller.
    T* Detach() { return std::exchange(object_, nullptr); }

private:
    T* object_ = nullptr;
};

}  // namespace vellmora::d3d9
