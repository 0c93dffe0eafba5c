/*
 * Replaces the process's malloc family with functions that forward to glibc's own entry points,
 * adding to a shared atomic count while a flag is on. CountMallocs opens and closes the counted
 * span, and MallocCount reads the total, which stays readable after counting stops. Requests are
 * counted before they are forwarded, so failed ones count too, while free never does.
 */
#include "malloc_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

// Constant-initialized, so usable by allocations made before static constructors run.
std::atomic<bool> counting{false};
std::atomic<long> count{0};

// Must not allocate, or malloc would call itself without end.
void Count() {
    if (counting.load(std::memory_order_relaxed)) count.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

namespace vellmora::reference {

void CountMallocs(bool on) {
    if (on) count = 0;
    counting = on;
}
long MallocCount() { return count.load(); }
bool MallocCounterPresent() { return true; }

}  // namespace vellmora::reference

// The executable's definitions take the place of the C library's for every shared library too.
extern "C" {
void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    Count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    Count();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    Count();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}
