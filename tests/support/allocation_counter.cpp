#include "allocation_counter.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> ours{0};
std::atomic<long> libraries{0};

// The loaded segments of one object: the program itself or the C++ standard library.
struct Segments {
    static constexpr int kMax = 16;
    std::uintptr_t begin[kMax] = {};
    std::uintptr_t end[kMax] = {};
    int count = 0;

    bool Hold(const void* address) const {
        const auto a = reinterpret_cast<std::uintptr_t>(address);
        for (int i = 0; i < count; ++i) {
            if (a >= begin[i] && a < end[i]) {
                return true;
            }
        }
        return false;
    }
};

Segments program;
Segments standardLibrary;

int AddSegments(dl_phdr_info* info, std::size_t, void*) {
    // The program is the first object listed, with an empty name.
    Segments* target = nullptr;
    if (program.count == 0 && info->dlpi_name[0] == '\0') {
        target = &program;
    } else if (std::strstr(info->dlpi_name, "libstdc++.so") != nullptr) {
        target = &standardLibrary;
    }
    if (target == nullptr) {
        return 0;
    }
    for (int i = 0; i < info->dlpi_phnum && target->count < Segments::kMax; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0) {
            continue;
        }
        target->begin[target->count] = info->dlpi_addr + header.p_vaddr;
        target->end[target->count] = info->dlpi_addr + header.p_vaddr + header.p_memsz;
        ++target->count;
    }
    return 0;
}

enum class Code { Program, StandardLibrary, Library };

// Standard library code is libstdc++.so's, or an instance of its templates that the program
// holds and exports, which libstdc++.so then calls in place of its own (a string's growth).
Code CodeAt(const void* address) {
    if (standardLibrary.Hold(address)) {
        return Code::StandardLibrary;
    }
    if (!program.Hold(address)) {
        return Code::Library;
    }
    Dl_info info{};
    const char* name = dladdr(address, &info) != 0 ? info.dli_sname : nullptr;
    for (const char* prefix : {"_ZNSt", "_ZNKSt", "_ZSt"}) {
        if (name != nullptr && std::strncmp(name, prefix, std::strlen(prefix)) == 0) {
            return Code::StandardLibrary;
        }
    }
    return Code::Program;
}

// An allocation the standard library makes belongs to whoever called into it: the first frame
// past the library's own on the stack.
bool CalledFromTheProgram(const void* caller) {
    const Code code = CodeAt(caller);
    if (code != Code::StandardLibrary) {
        return code == Code::Program;
    }
    void* frames[64];
    const int n = backtrace(frames, 64);
    int i = 0;
    while (i < n && CodeAt(frames[i]) != Code::StandardLibrary) {
        ++i;
    }
    while (i < n && CodeAt(frames[i]) == Code::StandardLibrary) {
        ++i;
    }
    return i < n && CodeAt(frames[i]) == Code::Program;
}

[[gnu::noinline]] void* Allocate(const void* caller, std::size_t size,
                                 std::size_t alignment = alignof(std::max_align_t)) noexcept {
    if (counting) {
        ++(CalledFromTheProgram(caller) ? ours : libraries);
    }
    size = size == 0 ? 1 : size;
    if (alignment <= alignof(std::max_align_t)) {
        return std::malloc(size);
    }
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* AllocateOrThrow(const void* caller, std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
    if (void* p = Allocate(caller, size, alignment)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

namespace vellmora::test {

AllocationCounter::AllocationCounter() {
    if (program.count == 0) {
        dl_iterate_phdr(AddSegments, nullptr);
        // The unwinder loads on its first use; it must not do that inside a counted allocation.
        void* frame = nullptr;
        backtrace(&frame, 1);
    }
    ours = 0;
    libraries = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

long AllocationCounter::Count() const { return ours.load(); }

long AllocationCounter::LibraryCount() const { return libraries.load(); }

}  // namespace vellmora::test

// Every form is replaced, so that whatever allocates frees through the same functions. Each
// passes on its own return address: the code that called operator new.
void* operator new(std::size_t size) { return AllocateOrThrow(__builtin_return_address(0), size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(__builtin_return_address(0), size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(__builtin_return_address(0), size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(__builtin_return_address(0), size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return AllocateOrThrow(__builtin_return_address(0), size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return AllocateOrThrow(__builtin_return_address(0), size, std::size_t(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(__builtin_return_address(0), size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(__builtin_return_address(0), size, std::size_t(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
