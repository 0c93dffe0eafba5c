#pragma once
// Counts calls of the global operator new, on every thread, while a counter is alive, split by
// whose code asked: the test program's own (our code, and the standard library working for it)
// or a shared library's (the GL driver, LLVM compiling its shaders). Link the
// vellmora_allocation_counter object library into a test program of its own: it replaces the
// allocation functions for the whole process.
namespace vellmora::test {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations made by code of the test program itself.
    long Count() const;
    // Allocations made by the shared libraries it calls, which are not ours to avoid.
    long LibraryCount() const;
};

}  // namespace vellmora::test
