// Some of the entries of a table of state values (the render-state table by row, a sampler
// stage by type) with the values wanted for them, as an effect pass or sampler sets them. Whether
// the device holds all of them already, as it does for most passes of a frame, is checked in
// one go over the whole table rather than one state at a time.
#pragma once

#include <windows_types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vellmora::d3dx {

// Entries i and i + 1 of a table as one word: tables are compared two entries at a time.
template <std::size_t N>
std::uint64_t EntryPair(const std::array<DWORD, N>& values, std::size_t i) {
    static_assert(sizeof(DWORD) * 2 == sizeof(std::uint64_t));
    std::uint64_t pair = 0;
    std::memcpy(&pair, &values[i], sizeof(pair));
    return pair;
}

// Whether two tables of values are the same, without a call or a branch per entry.
template <std::size_t N>
bool SameValues(const std::array<DWORD, N>& a, const std::array<DWORD, N>& b) {
    std::uint64_t differ = 0;
    for (std::size_t i = 0; i + 1 < N; i += 2) differ |= EntryPair(a, i) ^ EntryPair(b, i);
    if constexpr (N % 2 != 0) differ |= a[N - 1] ^ b[N - 1];
    return differ == 0;
}

template <std::size_t N>
class StateValueSet {
public:
    // A later value for the same entry replaces the earlier one, as setting both in turn does. An
    // entry outside the table makes the set one never held, so that setting it is always tried.
    void Add(std::size_t entry, DWORD value) {
        if (entry >= N) {
            complete_ = false;
            return;
        }
        values_[entry] = value;
        mask_[entry] = ~DWORD{0};
    }
    // Whether every entry of the set has its value in these.
    bool HeldIn(const std::array<DWORD, N>& current) const {
        if (!complete_) return false;
        std::uint64_t differ = 0;
        for (std::size_t i = 0; i + 1 < N; i += 2) {
            differ |= (EntryPair(current, i) ^ EntryPair(values_, i)) & EntryPair(mask_, i);
        }
        if constexpr (N % 2 != 0) differ |= (current[N - 1] ^ values_[N - 1]) & mask_[N - 1];
        return differ == 0;
    }

private:
    std::array<DWORD, N> values_{};
    std::array<DWORD, N> mask_{};  // all bits for an entry of the set, none for the others
    bool complete_ = true;
};

}  // namespace vellmora::d3dx
