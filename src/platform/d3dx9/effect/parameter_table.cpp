/*
 * Keeps an effect's parameters as a tree of nodes in one vector, with their numeric values in one
 * byte buffer, the shadow. The constant block described by reflection lies at the front of the
 * shadow; parameters without a place in it, and numeric annotations, get space behind it. The
 * constructor builds the nodes, checks that the reflected layout is usable, and only then writes
 * initial values into the block. Lookups go from a full name such as "lights[1].pos" to a node
 * index through a hash table, and reads and writes go from that index to the shadow by the node's
 * offset and strides. Nodes refer to one another by index, because the vector moves while it
 * grows.
 */
#include "parameter_table.h"

#include "fixed_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace vellmora::d3dx::effect {
namespace {

std::size_t LayoutSize(const BlockType& t) {
    std::size_t element = 0;
    if (!t.members.empty()) {
        // The size is the furthest end of a member, not a sum, so gaps between members are
        // included.
        for (const BlockMember& m : t.members) element = std::max(element, m.offset + LayoutSize(m.type[0]));
    } else {
        element = 4 * t.rows * t.columns;
    }
    return t.elements > 0 ? t.arrayStride * t.elements : element;
}

// Constants of any size become finite floats; out-of-range conversions are undefined in C++.
float ToFloat(double value) {
    constexpr double limit = std::numeric_limits<float>::max();
    // NaN is caught by the comparison with itself, since clamp would let it through.
    return value != value ? 0.0f : static_cast<float>(std::clamp(value, -limit, limit));
}

// A name's bytes eight at a time, then the odd ones; the length is mixed in first.
std::uint32_t HashName(std::string_view name) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
    std::size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        std::uint64_t v = 0;
        std::memcpy(&v, name.data() + i, 8);
        h = (h ^ v) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    // At most seven bytes remain here, so the shift never goes beyond 48.
    std::uint64_t tail = 0;
    for (std::size_t shift = 0; i < name.size(); ++i, shift += 8) {
        tail |= std::uint64_t(static_cast<unsigned char>(name[i])) << shift;
    }
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<std::uint32_t>(h ^ (h >> 29));
}

// Where a leaf's components lie: they fill their span without gaps, and whether in the API's
// row-by-row order.
void ClassifyLayout(ParameterNode& n) {
    if (n.elements > 0 || n.base == BaseType::Struct || n.parameterClass == D3DXPC_OBJECT) return;
    // The span runs from the first byte of the first component to the last byte of the last. A 4x4
    // with row stride 4 and column stride 16 gives 12 + 48 + 4 = 64, which is 4 * 16, so it is
    // dense. A 3x3 with the same strides gives 8 + 32 + 4 = 44 against 36, so it has gaps. The
    // bound of 64 is also the size of the local images that dense writes are assembled in.
    const std::size_t span = (n.rows - 1) * n.rowStride + (n.columns - 1) * n.columnStride + 4;
    n.dense = span == 4u * n.rows * n.columns && span <= 64 &&
              (n.rows == 1 || n.columns == 1 || n.rowStride == 4 || n.columnStride == 4);
    // Contiguous is the stricter property: the bytes also stand in the caller's row-by-row order,
    // so they can be copied without rearranging.
    n.contiguous = n.dense && (n.columns == 1 || n.columnStride == 4) && (n.rows == 1 || n.rowStride == 4 * n.columns);
    n.inlineWhole = n.contiguous && ParameterTable::IsInlineSize(n.bytes);
    n.floatScalar = n.base == BaseType::Float && n.rows == 1 && n.columns == 1;
    n.columnMatrix4x4 = n.dense && n.base == BaseType::Float && n.rows == 4 && n.columns == 4 && n.rowStride == 4 &&
                        (n.parameterClass == D3DXPC_MATRIX_ROWS || n.parameterClass == D3DXPC_MATRIX_COLUMNS);
}

// The type of a parameter's numbers; structures and objects are typed by the caller.
D3DXPARAMETER_TYPE ValueType(BaseType base) {
    switch (base) {
        case BaseType::Int: return D3DXPT_INT;
        case BaseType::Bool: return D3DXPT_BOOL;
        case BaseType::Float:
        case BaseType::Struct:
        case BaseType::Texture:
        case BaseType::Sampler:
        case BaseType::String: return D3DXPT_FLOAT;
    }
    return D3DXPT_FLOAT;
}

// More nodes than this are refused: the text declaring them came back from the compiler
// process or the cache, and an array of structures of arrays multiplies. A D3D9 effect's
// shaders read a few thousand components at most; one unread array of 65536 is allowed.
constexpr std::size_t kMaxNodes = std::size_t{1} << 18;

// The nodes a declaration makes, counted without making them (kMaxNodes + 1 for too many).
std::size_t NodeCount(const TypeRef& type, UINT elements, const std::vector<StructDecl>& structs, int depth = 0) {
    constexpr std::size_t tooMany = kMaxNodes + 1;
    // Ends the recursion for structures that contain themselves, directly or through others.
    if (depth > 32) return tooMany;
    if (elements > 0) {
        const std::size_t each = NodeCount(type, 0, structs, depth + 1);
        // Dividing first avoids an overflow in the product. For 65536 floats, 262145 / 65536 is 4
        // and each is 1, so the result is 65537; one more level of nesting with four nodes per
        // element would be refused.
        return each >= tooMany / elements ? tooMany : 1 + elements * each;
    }
    std::size_t count = 1;
    if (type.base == BaseType::Struct && type.structIndex >= 0 &&
        static_cast<std::size_t>(type.structIndex) < structs.size()) {
        for (const StructMember& m : structs[static_cast<std::size_t>(type.structIndex)].members) {
            count = std::min(tooMany, count + NodeCount(m.type, m.elements, structs, depth + 1));
        }
    }
    return count;
}

}  // namespace

// Lays a type out without padding, for values that no reflected block places: a float3 followed by
// a float2 sits at offsets 0 and 12 and takes 20 bytes in all.
BlockType PackedLayout(const TypeRef& type, UINT elements, const std::vector<StructDecl>& structs) {
    BlockType t;
    t.base = type.base;
    t.rows = type.rows;
    t.columns = type.columns;
    t.rowStride = 4 * type.columns;
    t.columnStride = 4;
    if (type.base == BaseType::Struct) {
        std::size_t offset = 0;
        for (const StructMember& m : structs[static_cast<std::size_t>(type.structIndex)].members) {
            BlockMember member{m.name, offset, {PackedLayout(m.type, m.elements, structs)}};
            offset += LayoutSize(member.type[0]);
            t.members.push_back(std::move(member));
        }
    }
    if (elements > 0) {
        t.elements = elements;
        BlockType single = t;
        single.elements = 0;
        // The element is measured with its count cleared, or LayoutSize would multiply by a stride
        // not yet set. The minimum of 4 keeps elements of an empty structure at different offsets.
        t.arrayStride = std::max<std::size_t>(LayoutSize(single), 4);
    }
    return t;
}

// The order of the steps matters: nodes are counted before any is made, all are built before
// placement is checked, and sampler textures and name numbers come last because they need the
// complete set of nodes.
ParameterTable::ParameterTable(const EffectSource& source, const ReflectedBlock& block) {
    blockSize_ = block.size;
    shadow_.resize(blockSize_);
    std::size_t nodes = 0;
    for (const ParameterDecl& p : source.parameters) {
        nodes = std::min(nodes + NodeCount(p.type, p.elements, source.structs), kMaxNodes + 1);
    }
    if (nodes > kMaxNodes) {
        // The table stays without nodes in this case, and sound_ is what tells it apart from an
        // effect with no parameters.
        sound_ = false;
        return;
    }
    std::vector<int> inBlock;
    for (const ParameterDecl& p : source.parameters) {
        int node = -1;
        const auto reflected = std::find_if(block.members.begin(), block.members.end(),
                                            [&](const BlockMember& m) { return m.name == p.name; });
        if (p.type.base == BaseType::Texture || p.type.base == BaseType::Sampler || p.type.base == BaseType::String) {
            // Objects hold no numbers, so they get a node and an index entry but no space in the
            // shadow.
            ParameterNode n;
            n.name = n.fullName = p.name;
            n.parameterClass = D3DXPC_OBJECT;
            n.type = p.type.objectType;
            n.base = p.type.base;
            n.rows = n.columns = 0;
            if (p.initialValue && p.initialValue->text) n.text = *p.initialValue->text;
            nodes_.push_back(std::move(n));
            node = static_cast<int>(nodes_.size() - 1);
            Index(node);
        } else if (reflected != block.members.end() && reflected->type.size() == 1) {
            node = Build(p.type, p.elements, reflected->type[0], reflected->offset, reflected->read, p.name, p.name,
                         source.structs);
            inBlock.push_back(node);
        } else {
            // The shader block has no place for this parameter, yet its value must still be kept
            // for reading back, so it is stored behind the block.
            const BlockType layout = PackedLayout(p.type, p.elements, source.structs);
            node = Build(p.type, p.elements, layout, Allocate(LayoutSize(layout)), false, p.name, p.name, source.structs);
        }
        nodes_[static_cast<std::size_t>(node)].semantic = p.semantic;
        topLevel_.push_back(node);
        // Building annotations appends to nodes_ and can move it, so the node is looked up again
        // afterwards and no reference is held across the call.
        const std::vector<int> annotations = BuildAnnotations(p.annotations);
        nodes_[static_cast<std::size_t>(node)].annotations = annotations;
    }
    // The block's layout came from outside this process: nothing is written until every
    // component it places is known to lie inside the block apart from all others.
    sound_ = PlacedApart(inBlock);
    for (std::size_t i = 0; sound_ && i < source.parameters.size(); ++i) {
        const ParameterDecl& p = source.parameters[i];
        const int node = topLevel_[i];
        if (p.initialValue && !p.initialValue->numbers.empty()) {
            // One float per component, starting at zero: a float4 initialised with two numbers
            // gets them followed by two zeros, and surplus numbers are dropped.
            std::vector<float> packed(nodes_[static_cast<std::size_t>(node)].bytes / 4, 0.0f);
            const std::vector<double>& numbers = p.initialValue->numbers;
            std::transform(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(std::min(numbers.size(), packed.size())),
                           packed.begin(), ToFloat);
            // Initial values are numbers; ints and bools are stored converted.
            std::size_t at = 0;
            ForEachComponent(node, [&](int leaf, UINT r, UINT c) {
                if (at < packed.size()) WriteComponent(leaf, r, c, packed[at++]);
            });
        }
    }
    for (std::size_t i = 0; i < source.parameters.size(); ++i) {
        nodes_[static_cast<std::size_t>(topLevel_[i])].sampler = source.parameters[i].samplerStage;
        nodes_[static_cast<std::size_t>(topLevel_[i])].samplerStates = source.parameters[i].samplerStates;
        if (source.parameters[i].samplerTexture.empty()) continue;
        // Done in a pass of its own so that a sampler may name a texture declared after it. Find
        // gives -1 for a name that is not there.
        nodes_[static_cast<std::size_t>(topLevel_[i])].texture = Find(source.parameters[i].samplerTexture);
    }
    NumberNames();
    MarkBlockDirty();
}

// Marks one flag per four-byte cell of the block and fails on a component that is misaligned,
// outside the block or on a cell already taken. Two float4 at offsets 0 and 12 fail, because both
// claim cell 3.
bool ParameterTable::PlacedApart(const std::vector<int>& inBlock) const {
    if (blockSize_ % 4 != 0) return false;
    std::vector<bool> taken(blockSize_ / 4, false);
    bool apart = true;
    const auto place = [&](int leaf, UINT r, UINT c) {
        const ParameterNode& n = nodes_[static_cast<std::size_t>(leaf)];
        const std::size_t at = n.offset + r * n.rowStride + c * n.columnStride;
        // Comparing at with blockSize_ first keeps the subtraction after it from wrapping below
        // zero.
        if (!apart || at % 4 != 0 || at >= blockSize_ || blockSize_ - at < 4 || taken[at / 4]) {
            apart = false;
            return;
        }
        taken[at / 4] = true;
    };
    for (int node : inBlock) {
        // Checked before placement, because a member that Build left out has no node and would go
        // unnoticed there.
        if (!ReflectedShapeMatches(node)) return false;
        ForEachComponent(node, place);
    }
    return apart;
}

// The declaration's structure members each found a place in the reflected layout.
bool ParameterTable::ReflectedShapeMatches(int node) const {
    const ParameterNode& n = nodes_[static_cast<std::size_t>(node)];
    // Build stops at the shorter of the declared and the reflected member lists, so fewer children
    // than declared members means the reflection lacks some. An array node is passed over here and
    // judged through its elements.
    if (n.base == BaseType::Struct && n.elements == 0 && n.children.size() != n.declaredMembers) return false;
    return std::all_of(n.children.begin(), n.children.end(), [&](int child) { return ReflectedShapeMatches(child); });
}

void ParameterTable::NumberNames() {
    // The keys are views into the nodes' own strings, which holds because nodes_ does not change
    // size in this function.
    std::unordered_map<std::string_view, int> first;
    memberKeys_.reserve(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        ParameterNode& n = nodes_[i];
        // A name's number is the index of the first node that bears it, so equal names share one
        // number wherever they stand in the tree. memberKeys_ runs parallel to nodes_.
        n.nameId = first.try_emplace(n.name, static_cast<int>(i)).first->second;
        memberKeys_.push_back(MemberKey(n.parent, n.nameId));
    }
}

std::vector<int> ParameterTable::BuildAnnotations(const std::vector<Annotation>& annotations) {
    std::vector<int> out;
    for (const Annotation& a : annotations) {
        int node = -1;
        if (a.type.base == BaseType::String || a.value.text) {
            ParameterNode n;
            n.name = n.fullName = a.name;
            n.parameterClass = D3DXPC_OBJECT;
            n.type = D3DXPT_STRING;
            n.base = BaseType::String;
            n.text = a.value.text.value_or("");
            nodes_.push_back(std::move(n));
            node = static_cast<int>(nodes_.size() - 1);
        } else {
            const BlockType layout = PackedLayout(a.type, 0, {});
            // Annotation values are written before the block's layout has been checked. That is
            // sound because Allocate places them behind the block.
            node = Build(a.type, 0, layout, Allocate(LayoutSize(layout)), false, a.name, a.name, {});
            std::size_t i = 0;
            ForEachComponent(node, [&](int leaf, UINT r, UINT c) {
                if (i < a.value.numbers.size()) {
                    WriteComponent(leaf, r, c, ToFloat(a.value.numbers[i++]));
                }
            });
        }
        out.push_back(node);
    }
    return out;
}

// Adds a node for the type and, below it, one for each array element or structure member, and
// returns its index. A node comes before its descendants in nodes_, and nodes of equal types are
// numbered in the same pattern.
int ParameterTable::Build(const TypeRef& type, UINT elements, const BlockType& layout, std::size_t offset, bool read,
                          std::string name, std::string fullName, const std::vector<StructDecl>& structs) {
    ParameterNode n;
    n.name = std::move(name);
    n.fullName = std::move(fullName);
    n.base = type.base;
    n.rows = type.base == BaseType::Struct ? 1 : type.rows;
    n.columns = type.base == BaseType::Struct ? 1 : type.columns;
    n.elements = elements;
    n.offset = offset;
    n.rowStride = layout.rowStride;
    n.columnStride = layout.columnStride;
    n.type = type.base == BaseType::Struct ? D3DXPT_VOID : ValueType(type.base);
    // D3DX describes a matrix no shader reads by rows: no shader's packing applies to it.
    n.parameterClass = type.base == BaseType::Struct ? D3DXPC_STRUCT
                       : type.isMatrix ? (type.rowMajor || !read ? D3DXPC_MATRIX_ROWS : D3DXPC_MATRIX_COLUMNS)
                       : type.columns > 1           ? D3DXPC_VECTOR
                                                    : D3DXPC_SCALAR;
    nodes_.push_back(n);
    const int index = static_cast<int>(nodes_.size() - 1);
    std::vector<int> children;
    // Counts the components' own bytes without padding, as callers pass them: float3[2] with a
    // stride of 16 has 24 bytes here, although it spans 28 in the shadow.
    UINT bytes = 0;
    if (elements > 0) {
        // With the count cleared, the element is built as a plain value instead of as an array
        // again.
        BlockType single = layout;
        single.elements = 0;
        for (UINT i = 0; i < elements; ++i) {
            std::string element(1, '[');
            element.append(std::to_string(i)).push_back(']');
            const int child = Build(type, 0, single, offset + i * layout.arrayStride, read, element,
                                    nodes_[static_cast<std::size_t>(index)].fullName + element, structs);
            children.push_back(child);
            bytes += nodes_[static_cast<std::size_t>(child)].bytes;
        }
    } else if (type.base == BaseType::Struct) {
        const StructDecl& decl = structs[static_cast<std::size_t>(type.structIndex)];
        nodes_[static_cast<std::size_t>(index)].declaredMembers = decl.members.size();
        for (std::size_t i = 0; i < decl.members.size() && i < layout.members.size(); ++i) {
            const StructMember& m = decl.members[i];
            const BlockMember& lm = layout.members[i];
            const int child = Build(m.type, m.elements, lm.type[0], offset + lm.offset, read, m.name,
                                    nodes_[static_cast<std::size_t>(index)].fullName + "." + m.name, structs);
            children.push_back(child);
            bytes += nodes_[static_cast<std::size_t>(child)].bytes;
        }
    } else {
        bytes = 4 * type.rows * type.columns;
    }
    for (int child : children) nodes_[static_cast<std::size_t>(child)].parent = index;
    // A reference is taken only now, after the last child has been appended; one taken earlier
    // could dangle.
    ParameterNode& self = nodes_[static_cast<std::size_t>(index)];
    self.children = std::move(children);
    self.bytes = bytes;
    // Needs bytes to be set, since the inline test depends on it.
    ClassifyLayout(self);
    Index(index);
    return index;
}

// Starts at the next multiple of 16, so a shadow of 20 bytes gives offset 32. The shadow may move
// when it grows, which is why nodes keep offsets and not pointers. Even an empty request takes 4
// bytes, so the next one gets another offset.
std::size_t ParameterTable::Allocate(std::size_t bytes) {
    const std::size_t offset = (shadow_.size() + 15) / 16 * 16;
    shadow_.resize(offset + std::max<std::size_t>(bytes, 4));
    return offset;
}

// The first node of a name keeps it: a top-level parameter wins over a later annotation.
void ParameterTable::Index(int node) {
    const std::string& name = nodes_[static_cast<std::size_t>(node)].fullName;
    if (Find(name) >= 0) return;
    // Keeps at least half of the slots empty: 16 slots hold 8 names and the ninth doubles them.
    // The probing loops rely on this, as they end only at an empty slot or a match.
    if (2 * (named_ + 1) > names_.size()) GrowIndex();
    const std::uint32_t hash = HashName(name);
    // Works as a mask because the table starts at 16 slots and only ever doubles.
    const std::size_t mask = names_.size() - 1;
    std::size_t i = hash & mask;
    while (names_[i].node >= 0) i = (i + 1) & mask;
    names_[i] = {hash, node};
    ++named_;
}

// Slots have to be placed anew because the mask changes with the size. The stored hash spares
// hashing the names again.
void ParameterTable::GrowIndex() {
    std::vector<NameSlot> old = std::move(names_);
    names_.assign(std::max<std::size_t>(16, 2 * old.size()), NameSlot{});
    const std::size_t mask = names_.size() - 1;
    for (const NameSlot& slot : old) {
        if (slot.node < 0) continue;
        std::size_t i = slot.hash & mask;
        while (names_[i].node >= 0) i = (i + 1) & mask;
        names_[i] = slot;
    }
}

int ParameterTable::Find(std::string_view fullName) const {
    // Without slots the mask below would wrap around to the largest size_t.
    if (names_.empty()) return -1;
    const std::uint32_t hash = HashName(fullName);
    const std::size_t mask = names_.size() - 1;
    for (std::size_t i = hash & mask; names_[i].node >= 0; i = (i + 1) & mask) {
        // The hash is compared first, so strings are compared only when the full 32 bits agree.
        if (names_[i].hash == hash && nodes_[static_cast<std::size_t>(names_[i].node)].fullName == fullName) {
            return names_[i].node;
        }
    }
    return -1;
}

int ParameterTable::FindText(const char* fullName) const {
    if (const int known = Recent(fullName); known >= 0) return known;
    const int node = Find(fullName);
    // Only names that were found are remembered; an unknown name is searched for again on the next
    // call.
    if (node >= 0) recentNames_[RecentSlot(fullName)] = {fullName, node, -1, IsFixedText(fullName)};
    return node;
}

// A plain name is compared with the direct children only. One containing a dot or bracket is taken
// as a path below the parent: "a.b" under "s" is looked up as "s.a.b".
int ParameterTable::FindMember(int parent, std::string_view name) const {
    const ParameterNode& p = nodes_[static_cast<std::size_t>(parent)];
    // Not find_first_of: that searches the set once per character, on a lookup made per frame.
    if (std::none_of(name.begin(), name.end(), [](char c) { return c == '.' || c == '['; })) {
        for (int child : p.children) {
            if (nodes_[static_cast<std::size_t>(child)].name == name) return child;
        }
        return -1;
    }
    // A path below the member: looked up by the whole name, joined on the stack when it fits.
    constexpr std::size_t kJoined = 256;
    const std::size_t length = p.fullName.size() + 1 + name.size();
    if (length > kJoined) return Find(p.fullName + "." + std::string(name));
    char joined[kJoined];
    std::memcpy(joined, p.fullName.data(), p.fullName.size());
    joined[p.fullName.size()] = '.';
    std::memcpy(joined + p.fullName.size() + 1, name.data(), name.size());
    return Find(std::string_view(joined, length));
}

int ParameterTable::FindNewMemberText(int parent, const char* name) const {
    const std::vector<int>& children = nodes_[static_cast<std::size_t>(parent)].children;
    const int node = FindMember(parent, name);
    // Only a member found by its own name: a path's text is not the name of the node it leads to.
    const auto position = std::find(children.begin(), children.end(), node);
    if (node >= 0 && position != children.end() && nodes_[static_cast<std::size_t>(node)].name == name) {
        // Stores the distance from parent to member instead of the member's index. Build numbers
        // equal structures alike, so the distance to "pos" is the same from "lights[0]" as from
        // "lights[1]".
        recentMembers_[RecentSlot(name)] = {name, node - parent, nodes_[static_cast<std::size_t>(node)].nameId,
                                            IsFixedText(name)};
    }
    return node;
}

// Visits components in declaration order, array elements by index and matrices row by row,
// whatever their order in the shadow. Callers that keep a running position in packed data depend
// on exactly this order. Objects contribute nothing.
template <typename F>
void ParameterTable::ForEachComponent(int node, F&& f) const {
    const ParameterNode& n = nodes_[static_cast<std::size_t>(node)];
    if (n.parameterClass == D3DXPC_OBJECT) return;
    if (!IsLeaf(node)) {
        for (int child : n.children) ForEachComponent(child, f);
        return;
    }
    for (UINT r = 0; r < n.rows; ++r) {
        for (UINT c = 0; c < n.columns; ++c) f(node, r, c);
    }
}

// Puts every component of a dense leaf in its place in a local image of its span, then stores
// the span at once.
template <typename Component>
void ParameterTable::StoreDense(const ParameterNode& n, Component component) {
    // Left uninitialised because a dense leaf writes each byte of its span, and ClassifyLayout
    // allows no span above 64 bytes.
    std::byte image[64];
    for (UINT r = 0; r < n.rows; ++r) {
        for (UINT c = 0; c < n.columns; ++c) component(r, c, image + r * n.rowStride + c * n.columnStride);
    }
    Store(n.offset, image, n.bytes);
}

// Writes packed data by the cheapest way the layout permits: a straight copy, a rearranged image
// stored at once, or one component at a time. Components the data does not reach keep their
// values.
void ParameterTable::WritePart(int node, const void* data, std::size_t bytes) {
    const auto* source = static_cast<const std::byte*>(data);
    const ParameterNode& self = nodes_[static_cast<std::size_t>(node)];
    if (self.contiguous) {
        // Cuts the length to whole components, so 10 bytes write 8.
        const std::size_t whole = std::min<std::size_t>(bytes, self.bytes) / 4 * 4;
        if (whole > 0) Store(self.offset, source, whole);
        return;
    }
    // Short data cannot fill the image, so it takes the component path below.
    if (self.dense && bytes >= self.bytes) {
        StoreDense(self, [&](UINT r, UINT c, std::byte* to) { std::memcpy(to, source + 4 * (r * self.columns + c), 4); });
        return;
    }
    std::size_t at = 0;
    ForEachComponent(node, [&](int leaf, UINT r, UINT c) {
        if (at + 4 > bytes) return;
        const ParameterNode& n = nodes_[static_cast<std::size_t>(leaf)];
        Store(n.offset + r * n.rowStride + c * n.columnStride, source + at);
        at += 4;
    });
}

// The counterpart of WritePart: copies the stored bits without conversion and closes the gaps. For
// float3[2] with stride 16, the component at shadow offset 16 lands at byte 12. Bytes of data
// beyond the node's size are left untouched.
void ParameterTable::Read(int node, void* data, std::size_t bytes) const {
    auto* target = static_cast<std::byte*>(data);
    std::size_t at = 0;
    ForEachComponent(node, [&](int leaf, UINT r, UINT c) {
        if (at + 4 > bytes) return;
        const ParameterNode& n = nodes_[static_cast<std::size_t>(leaf)];
        std::memcpy(target + at, shadow_.data() + n.offset + r * n.rowStride + c * n.columnStride, 4);
        at += 4;
    });
}

void ParameterTable::StoreOtherSize(std::size_t offset, const void* data, std::size_t bytes) {
    std::byte* target = shadow_.data() + offset;
    // Storing an equal value does not mark the block as changed.
    if (std::memcmp(target, data, bytes) == 0) return;
    std::memcpy(target, data, bytes);
    // Storage behind the block is not part of it, so writes there leave the flag alone.
    if (offset < blockSize_) blockDirty_ = true;
}

// For ints and bools only, as the result is stored as an integer whatever base says. A bool
// becomes 1 for any value other than zero, so 0.5 gives 1.
void ParameterTable::StoreConverted(std::size_t offset, BaseType base, float value) {
    const std::int32_t integer = base == BaseType::Bool ? (value != 0.0f ? 1 : 0) : ToInt(value);
    Store(offset, &integer);
}

void ParameterTable::WriteOtherMatrix(int node, const float (&m)[4][4]) {
    const ParameterNode& n = nodes_[static_cast<std::size_t>(node)];
    // Four columns are required because the rows of m are 16 bytes apart; a contiguous 3x4 is then
    // simply its first 48 bytes.
    if (n.contiguous && n.base == BaseType::Float && n.columns == 4) {
        Store(n.offset, m, n.bytes);
        return;
    }
    if (n.dense && n.base == BaseType::Float) {
        float image[16];
        for (UINT r = 0; r < n.rows; ++r) {
            // With row stride 4 and column stride 16, m[1][2] goes to (4 + 32) / 4 = 9, which
            // transposes the matrix.
            for (UINT c = 0; c < n.columns; ++c) image[(r * n.rowStride + c * n.columnStride) / 4] = m[r][c];
        }
        Store(n.offset, image, n.bytes);
        return;
    }
    // Layouts with gaps, and ints or bools, which need converting, go one component at a time.
    for (UINT r = 0; r < n.rows; ++r) {
        for (UINT c = 0; c < n.columns; ++c) WriteComponent(node, r, c, m[r][c]);
    }
}

float ParameterTable::ReadComponent(int node, UINT row, UINT column) const {
    const ParameterNode& n = nodes_[static_cast<std::size_t>(node)];
    const std::byte* source = shadow_.data() + n.offset + row * n.rowStride + column * n.columnStride;
    if (n.base == BaseType::Float) {
        float value = 0;
        std::memcpy(&value, source, 4);
        return value;
    }
    std::int32_t integer = 0;
    std::memcpy(&integer, source, 4);
    // Ints beyond 2^24 may be rounded: 16777217 comes back as 16777216.
    return static_cast<float>(integer);
}

}  // namespace vellmora::d3dx::effect
