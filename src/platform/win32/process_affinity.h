// The processors this process may run on, read when the process first asks (Linux keeps an
// affinity per thread; the one the process started with stands for the process's mask).
#pragma once

#include <windows.h>

namespace vellmora::win32 {

class ProcessAffinity {
public:
    ProcessAffinity();
    bool Valid() const { return processMask_ != 0; }
    DWORD_PTR ProcessMask() const { return processMask_; }
    DWORD_PTR SystemMask() const { return systemMask_; }

private:
    DWORD_PTR processMask_ = 0;
    DWORD_PTR systemMask_ = 0;
};

// Binds the calling thread to the processors of the mask; the previous mask, 0 on failure.
DWORD_PTR BindCallingThread(DWORD_PTR mask);
// The calling thread's current mask, 0 when it cannot be read.
DWORD_PTR CallingThreadMask();

}  // namespace vellmora::win32
