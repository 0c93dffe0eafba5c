/*
 * Walks a reflected parameter block's type tree and claims one 4-byte slot for each scalar
 * component, refusing the block when a component falls outside it, is misaligned or lands on a
 * slot already claimed. SoundBlockLayout checks the block's size, then uses one Placement for all
 * members, so overlap between different members is found too. SameMember and SameType call each
 * other to compare two layouts level by level.
 */
#include "block_layout.h"

#include <vector>

namespace vellmora::d3dx::effect {
namespace {

// Nesting deeper than this is refused (as the wire format's reader does).
constexpr int kMaxDepth = 32;
// Places visited before giving up: every component takes a slot of its own, so a sound block
// of the largest size has at most kMaxBlockBytes / 4 of them, and each has a few parents.
constexpr std::size_t kMaxVisits = kMaxBlockBytes;

class Placement {
public:
    explicit Placement(std::size_t size) : slots_(size / 4, false), size_(size) {}

    bool Type(const BlockType& t, std::size_t offset, int depth) {
        if (++visits_ > kMaxVisits || depth > kMaxDepth || offset % 4 != 0 || offset > size_) return false;
        if (t.elements > 0) {
            // Bounding both factors before the loop keeps i * arrayStride small: in a 64 KB block
            // there are at most 16384 elements and a stride of at most 65536, so the product stays
            // below 2^30. A stride of 0 passes here, but the second element then fails on the
            // slots the first one took.
            if (t.elements > size_ / 4 || t.arrayStride % 4 != 0 || t.arrayStride > size_) return false;
            BlockType single = t;
            single.elements = 0;
            for (std::size_t i = 0; i < t.elements; ++i) {
                if (!Type(single, offset + i * t.arrayStride, depth + 1)) return false;
            }
            return true;
        }
        if (t.base == BaseType::Struct) {
            if (t.members.empty()) return false;
            for (const BlockMember& m : t.members) {
                if (m.type.size() != 1 || m.offset > size_ || !Type(m.type[0], offset + m.offset, depth + 1)) {
                    return false;
                }
            }
            return true;
        }
        if (t.base != BaseType::Float && t.base != BaseType::Int && t.base != BaseType::Bool) return false;
        if (t.rows < 1 || t.rows > 4 || t.columns < 1 || t.columns > 4 || t.rowStride % 4 != 0 ||
            t.columnStride % 4 != 0 || t.rowStride > size_ || t.columnStride > size_) {
            return false;
        }
        for (std::size_t r = 0; r < t.rows; ++r) {
            for (std::size_t c = 0; c < t.columns; ++c) {
                // Either stride may be the larger one: with rowStride 4 and columnStride 16, row 1
                // of column 2 lies 4 + 32 = 36 bytes in, which is slot 9.
                if (!Take(offset + r * t.rowStride + c * t.columnStride)) return false;
            }
        }
        return true;
    }

private:
    bool Take(std::size_t at) {
        // Testing at > size_ first keeps size_ - at from wrapping. In a 16-byte block, 12 is the
        // last offset accepted.
        if (at > size_ || size_ - at < 4 || slots_[at / 4]) return false;
        slots_[at / 4] = true;
        return true;
    }

    std::vector<bool> slots_;
    std::size_t size_;
    std::size_t visits_ = 0;
};

bool SameType(const BlockType& a, const BlockType& b) {
    if (a.base != b.base || a.rows != b.rows || a.columns != b.columns || a.rowStride != b.rowStride ||
        a.columnStride != b.columnStride || a.elements != b.elements || a.arrayStride != b.arrayStride ||
        a.members.size() != b.members.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.members.size(); ++i) {
        if (a.members[i].name != b.members[i].name || !SameMember(a.members[i], b.members[i])) return false;
    }
    return true;
}

}  // namespace

bool SoundBlockLayout(const ReflectedBlock& block) {
    if (block.size > kMaxBlockBytes || block.size % 4 != 0) return false;
    Placement placement(block.size);
    for (const BlockMember& m : block.members) {
        if (m.type.size() != 1 || m.offset > block.size || !placement.Type(m.type[0], m.offset, 0)) return false;
    }
    return true;
}

// The names of a and b themselves are not compared, only those of members nested in them.
bool SameMember(const BlockMember& a, const BlockMember& b) {
    return a.offset == b.offset && a.type.size() == 1 && b.type.size() == 1 && SameType(a.type[0], b.type[0]);
}

}  // namespace vellmora::d3dx::effect
