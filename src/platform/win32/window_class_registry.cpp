/*
 * Stores registered window classes and finds them by name, with or without the owning instance.
 * Names match regardless of case, and a name may be used once per instance. Find returns a pointer
 * into the list, valid only until the next Register or Unregister.
 */
#include "window_class_registry.h"

#include <strings.h>

#include <algorithm>

namespace vellmora::win32 {
namespace {

bool SameName(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

}  // namespace

ATOM WindowClassRegistry::Register(const WNDCLASSEXA& record) {
    if (record.lpfnWndProc == nullptr || record.lpszClassName == nullptr || record.lpszClassName[0] == '\0') {
        return 0;
    }
    const bool exists = std::any_of(classes_.begin(), classes_.end(), [&](const WindowClass& c) {
        return c.instance == record.hInstance && SameName(c.name, record.lpszClassName);
    });
    // Stopping at 0xFFFF keeps the counter from wrapping to 0, the value that reports failure.
    // Unregister does not give atoms back.
    if (exists || nextAtom_ == 0xFFFF) {
        return 0;
    }
    classes_.push_back({record.lpszClassName, record.hInstance, record.style, record.lpfnWndProc, nextAtom_});
    return nextAtom_++;
}

bool WindowClassRegistry::Unregister(const char* name, HINSTANCE instance) {
    const WindowClass* found = Find(name, instance);
    if (found == nullptr) {
        return false;
    }
    // The distance from the start of the storage turns the found pointer into an index.
    classes_.erase(classes_.begin() + (found - classes_.data()));
    return true;
}

const WindowClass* WindowClassRegistry::Find(const char* name, HINSTANCE instance) const {
    if (name == nullptr) {
        return nullptr;
    }
    const auto found = std::find_if(classes_.begin(), classes_.end(), [&](const WindowClass& c) {
        return c.instance == instance && SameName(c.name, name);
    });
    return found == classes_.end() ? nullptr : &*found;
}

const WindowClass* WindowClassRegistry::Find(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    // When several instances share a name, the earliest registration still present wins.
    const auto found =
        std::find_if(classes_.begin(), classes_.end(), [&](const WindowClass& c) { return SameName(c.name, name); });
    return found == classes_.end() ? nullptr : &*found;
}

}  // namespace vellmora::win32
