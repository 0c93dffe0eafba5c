// The effect's parameters as a tree of nodes over one CPU shadow of the GL parameter block.
// Nodes outside the block (parameters the compiled shaders dropped, and annotations) live past
// its end, so every parameter can be set and read back, but only the block is ever uploaded.
#pragma once

#include "fx_model.h"
#include "spirv_glsl.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vellmora::d3dx::effect {

struct ParameterNode {
    std::string name;      // "pos", "[1]" or the top-level name
    std::string fullName;  // "lights[1].pos"
    std::string semantic;
    D3DXPARAMETER_CLASS parameterClass = D3DXPC_SCALAR;
    D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
    BaseType base = BaseType::Float;
    UINT rows = 1;
    UINT columns = 1;
    UINT elements = 0;
    std::vector<int> children;  // array elements or structure members
    std::vector<int> annotations;
    std::size_t offset = 0;
    std::size_t rowStride = 0;
    std::size_t columnStride = 4;
    UINT bytes = 0;  // size of the value as the API sees it (tightly packed)
    // A leaf whose components fill their part of the block without gaps (in any order), so a
    // whole value is stored in one piece; contiguous: also in the order the API packs them.
    bool dense = false;
    bool contiguous = false;
    // The two kinds of leaf a frame sets most, each stored by a few inline instructions: a
    // float scalar, and a float 4 x 4 matrix laid out column by column without gaps.
    bool floatScalar = false;
    bool columnMatrix4x4 = false;
    // Contiguous, of a size that Store compares and copies inline.
    bool inlineWhole = false;
    int parent = -1;  // of an element or member
    int nameId = -1;  // the same for every member of this name: its first node's index
    std::string text;
    int sampler = -1;  // stage of a sampler parameter
    int texture = -1;  // for a sampler: the node of its texture parameter
    std::vector<SamplerState> samplerStates;
    std::size_t declaredMembers = 0;  // of a structure, as declared (its children: as laid out)
};

class ParameterTable {
public:
    ParameterTable() = default;
    ParameterTable(const EffectSource& source, const ReflectedBlock& block);

    // False when the parameters would take more nodes than a table allows, or the block's
    // layout places a component outside the block, two components on the same bytes, or a
    // structure without all its members: such a table holds no values and must not be used.
    bool Sound() const { return sound_; }
    const std::vector<ParameterNode>& Nodes() const { return nodes_; }
    const std::vector<int>& TopLevel() const { return topLevel_; }
    // Lookups by name allocate nothing: the name's hash leads to the node, whose full name is
    // then compared. -1 when there is none.
    int Find(std::string_view fullName) const;
    // Find for a NUL-terminated name. A name passed again from the same address (a string
    // literal in a frame loop) is recognised by it and confirmed by comparing the text.
    int FindText(const char* fullName) const;
    // The member called name of parent, or the node whose full name is parent's, a dot and
    // name (a path such as "a.b" or "a[1]").
    int FindMember(int parent, std::string_view name) const;
    // FindMember for a NUL-terminated name. A member name passed again from the same address
    // (a string literal in a frame loop) is recognised by it and confirmed by comparing the text.
    int FindMemberText(int parent, const char* name) const {
        const int known = RecentMember(parent, name);
        return known >= 0 ? known : FindNewMemberText(parent, name);
    }
    // The node that the text at this address named when FindText last looked it up, if the
    // text still names it; else -1. One probe and one comparison of the text.
    int Recent(const char* text) const {
        const RecentName& recent = recentNames_[RecentSlot(text)];
        if (recent.text != text) return -1;
        if (recent.fixed) return recent.index;
        const std::string& known = nodes_[static_cast<std::size_t>(recent.index)].fullName;
        return std::strncmp(text, known.c_str(), known.size() + 1) == 0 ? recent.index : -1;
    }
    // Recent for a text whose bytes cannot change, which needs no comparing: no call, so that
    // the callers' fast paths need no stack frame. -1 for any other text.
    int RecentFixed(const char* text) const {
        const RecentName& recent = recentNames_[RecentSlot(text)];
        return recent.text == text && recent.fixed ? recent.index : -1;
    }
    // Likewise the member of parent named by a fixed text FindMemberText found before.
    int RecentFixedMember(int parent, const char* name) const {
        const RecentName& recent = recentMembers_[RecentSlot(name)];
        return recent.text == name && recent.fixed ? MemberAt(parent, recent.index, recent.nameId) : -1;
    }
    std::vector<int> BuildAnnotations(const std::vector<Annotation>& annotations);

    // The sizes Store compares and copies inline: a frame's values.
    static constexpr bool IsInlineSize(std::size_t bytes) {
        return bytes == 4 || bytes == 12 || bytes == 16 || bytes == 64;
    }
    bool IsLeaf(int node) const {
        const ParameterNode& n = nodes_[static_cast<std::size_t>(node)];
        return n.elements == 0 && n.base != BaseType::Struct && n.parameterClass != D3DXPC_OBJECT;
    }
    // Tightly packed bytes to and from a node (any kind but objects).
    void Write(int node, const void* data, std::size_t bytes) {
        const ParameterNode& n = nodes_[static_cast<std::size_t>(node)];
        if (n.contiguous && bytes >= n.bytes) {
            Store(n.offset, data, n.bytes);
        } else {
            WritePart(node, data, bytes);
        }
    }
    // A whole value of a contiguous leaf of a size Store copies inline, as a frame's SetValue
    // calls are; false, storing nothing, for any other node or too few bytes.
    bool WriteWhole(int node, const void* data, std::size_t bytes) {
        const ParameterNode& n = nodes_[static_cast<std::size_t>(node)];
        if (!n.inlineWhole || bytes < n.bytes) return false;
        StoreInline(n.offset, data, n.bytes);
        return true;
    }
    // A float scalar leaf's value; false, storing nothing, for any other node.
    bool WriteFloatScalar(int node, float value) {
        const ParameterNode& n = nodes_[static_cast<std::size_t>(node)];
        if (!n.floatScalar) return false;
        StoreInline(n.offset, &value, sizeof(value));
        return true;
    }
    void Read(int node, void* data, std::size_t bytes) const;
    // One component of a leaf, converted to and from the leaf's base type.
    void WriteComponent(int node, UINT row, UINT column, float value) {
        const ParameterNode& n = nodes_[static_cast<std::size_t>(node)];
        const std::size_t offset = n.offset + row * n.rowStride + column * n.columnStride;
        if (n.base == BaseType::Float) {
            Store(offset, &value);
        } else {
            StoreConverted(offset, n.base, value);
        }
    }
    float ReadComponent(int node, UINT row, UINT column) const;
    // A leaf's rows from a row-major 4 x 4 matrix, converted to the leaf's base type.
    void WriteMatrix(int node, const float (&m)[4][4]) {
        if (!WriteColumnMatrix4x4(node, m)) WriteOtherMatrix(node, m);
    }
    // WriteMatrix of a float 4 x 4 matrix laid out column by column, as a frame's matrices
    // are (GLSL's default); false, storing nothing, for any other node.
    bool WriteColumnMatrix4x4(int node, const float (&m)[4][4]) {
        const ParameterNode& n = nodes_[static_cast<std::size_t>(node)];
        if (!n.columnMatrix4x4) return false;
        float image[16];
        for (UINT c = 0; c < 4; ++c) {
            for (UINT r = 0; r < 4; ++r) image[c * 4 + r] = m[r][c];
        }
        StoreInline(n.offset, image, sizeof(image));
        return true;
    }
    // The child at a position among a node's children, or -1.
    int ChildAt(int node, std::size_t position) const {
        const std::vector<int>& children = nodes_[static_cast<std::size_t>(node)].children;
        return position < children.size() ? children[position] : -1;
    }

    const std::byte* BlockData() const { return shadow_.data(); }
    std::size_t BlockSize() const { return blockSize_; }
    // Whether bytes of the block were written with new values since it was last marked clean.
    bool BlockDirty() const { return blockDirty_; }
    void MarkBlockClean() { blockDirty_ = false; }
    void MarkBlockDirty() { blockDirty_ = true; }

private:
    struct NameSlot {
        std::uint32_t hash = 0;
        int node = -1;
    };

    // read: whether a shader reads the parameter (a global outside the block is read by none).
    int Build(const TypeRef& type, UINT elements, const BlockType& layout, std::size_t offset, bool read,
              std::string name, std::string fullName, const std::vector<StructDecl>& structs);
    std::size_t Allocate(std::size_t bytes);
    // Copies bytes into the shadow at offset and marks the block for upload if they changed it.
    void Store(std::size_t offset, const void* data, std::size_t bytes = 4) {
        if (IsInlineSize(bytes)) {
            StoreInline(offset, data, bytes);
        } else {
            StoreOtherSize(offset, data, bytes);
        }
    }
    // Store of an inline size, compared and copied in place without a call.
    void StoreInline(std::size_t offset, const void* data, std::size_t bytes) {
        std::byte* target = shadow_.data() + offset;
        const bool changed = bytes == 4    ? CopyIfChanged<4>(target, data)
                             : bytes == 12 ? CopyIfChanged<12>(target, data)
                             : bytes == 16 ? CopyIfChanged<16>(target, data)
                                           : CopyIfChanged<64>(target, data);
        if (changed && offset < blockSize_) blockDirty_ = true;
    }
    template <std::size_t Bytes>
    static bool CopyIfChanged(std::byte* target, const void* data) {
        if (std::memcmp(target, data, Bytes) == 0) return false;
        std::memcpy(target, data, Bytes);
        return true;
    }
    void StoreOtherSize(std::size_t offset, const void* data, std::size_t bytes);
    // WriteMatrix for every other layout and base type.
    void WriteOtherMatrix(int node, const float (&m)[4][4]);
    // A float component stored as an integer or boolean.
    void StoreConverted(std::size_t offset, BaseType base, float value);
    // Write of anything else: part of a value, scattered components, structures and arrays.
    void WritePart(int node, const void* data, std::size_t bytes);
    void Index(int node);
    void GrowIndex();
    bool PlacedApart(const std::vector<int>& inBlock) const;
    bool ReflectedShapeMatches(int node) const;
    template <typename Component>
    void StoreDense(const ParameterNode& n, Component component);
    template <typename F>
    void ForEachComponent(int node, F&& f) const;

    std::vector<ParameterNode> nodes_;
    std::vector<int> topLevel_;
    // A text looked up before: as a full name, the node it named; as a member name, the
    // member's distance from its parent (MemberAt), so the members of all elements of an array
    // share one entry per name. A fixed text (IsFixedText) is known by its address alone; any
    // other is compared again.
    struct RecentName {
        const char* text = nullptr;
        int index = -1;
        int nameId = -1;  // of a member name
        bool fixed = false;
    };
    // The member of parent at a distance in node numbers, if it is called by the name nameId
    // stands for: every element of an array of structures is numbered alike, so one distance
    // serves the members of all of them. One comparison of each node's MemberKey.
    int MemberAt(int parent, int distance, int nameId) const {
        const auto child = static_cast<std::size_t>(parent) + static_cast<std::size_t>(distance);
        return child < memberKeys_.size() && memberKeys_[child] == MemberKey(parent, nameId) ? static_cast<int>(child)
                                                                                             : -1;
    }
    static std::uint64_t MemberKey(int parent, int nameId) {
        return std::uint64_t{static_cast<std::uint32_t>(parent)} << 32 | static_cast<std::uint32_t>(nameId);
    }
    int RecentMember(int parent, const char* name) const {
        const RecentName& recent = recentMembers_[RecentSlot(name)];
        if (recent.text != name) return -1;
        const int child = MemberAt(parent, recent.index, recent.nameId);
        if (child < 0 || recent.fixed) return child;
        const std::string& known = nodes_[static_cast<std::size_t>(child)].name;
        return std::strncmp(name, known.c_str(), known.size() + 1) == 0 ? child : -1;
    }
    int FindNewMemberText(int parent, const char* name) const;
    // Gives every node its nameId and MemberKey, once all parameters are built.
    void NumberNames();
    static constexpr unsigned kRecentBits = 7;
    static std::size_t RecentSlot(const char* text) {
        const std::uint64_t key = reinterpret_cast<std::uintptr_t>(text);
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kRecentBits));
    }
    static constexpr std::size_t kRecentNames = std::size_t{1} << kRecentBits;
    mutable std::array<RecentName, kRecentNames> recentNames_{};
    mutable std::array<RecentName, kRecentNames> recentMembers_{};
    std::vector<NameSlot> names_;  // open addressing, a power of two in size, at most half full
    std::size_t named_ = 0;
    std::vector<std::uint64_t> memberKeys_;  // per node: MemberKey of its parent and name
    std::vector<std::byte> shadow_;
    std::size_t blockSize_ = 0;
    bool blockDirty_ = false;
    bool sound_ = true;
};

// A float as a 32-bit integer, saturated (NaN gives 0): out-of-range conversions are undefined.
inline std::int32_t ToInt(float value) {
    constexpr float limit = 2147483520.0f;  // the largest float below 2^31
    return value != value ? 0 : static_cast<std::int32_t>(value < -limit ? -limit : value > limit ? limit : value);
}

// The tightly packed layout used for values no shader reads.
BlockType PackedLayout(const TypeRef& type, UINT elements, const std::vector<StructDecl>& structs);

}  // namespace vellmora::d3dx::effect
