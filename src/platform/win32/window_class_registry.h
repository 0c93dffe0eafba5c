// Registered window classes, by case-insensitive name and instance.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace vellmora::win32 {

struct WindowClass {
    std::string name;
    HINSTANCE instance = nullptr;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    ATOM atom = 0;
};

class WindowClassRegistry {
public:
    // 0 when the record is unusable or the class already exists.
    ATOM Register(const WNDCLASSEXA& record);
    bool Unregister(const char* name, HINSTANCE instance);
    const WindowClass* Find(const char* name, HINSTANCE instance) const;
    // Instance-independent lookup, as for CreateWindowExA of the process's own classes.
    const WindowClass* Find(const char* name) const;

private:
    std::vector<WindowClass> classes_;
    ATOM nextAtom_ = 0xC000;
};

}  // namespace vellmora::win32
