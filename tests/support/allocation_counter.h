#pragma once
// Counts calls of the global operator new, on every thread, while a counter is alive. Link the
// vellmora_allocation_counter object library into a test program of its own: it replaces the
// allocation functions for the whole process.
namespace vellmora::test {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    long Count() const;
};

}  // namespace vellmora::test
