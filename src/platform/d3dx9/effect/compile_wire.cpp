/*
 * Packs values into a growing byte string and unpacks them again under bounds checks. WireWriter
 * collects the payload, and Frame puts the length and kind in front of it. FrameBuffer cuts such
 * frames back out of a stream that arrives in arbitrary pieces, and WireReader then walks one
 * payload. The reader's failure flag is never cleared, so once one read fails the later ones
 * return zero or empty values, and callers can test once at the end.
 */
#include "compile_wire.h"

#include <cstring>

namespace vellmora::d3dx::effect {
namespace {

// Nesting of structures inside the parameter block that a reader accepts.
constexpr int kMaxTypeDepth = 32;

void PutU32(std::string& out, std::uint32_t value) {
    // Lowest byte first, whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::uint32_t GetU32(const char* p) {
    std::uint32_t value = 0;
    // The cast keeps a byte of 0x80 or more from being sign-extended over the higher bytes where
    // char is signed.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(p[i]);
    return value;
}

}  // namespace

void WireWriter::U32(std::uint32_t value) { PutU32(bytes_, value); }

void WireWriter::Text(std::string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    bytes_.append(text);
}

void WireWriter::Location(const Diagnostic& d) {
    Text(d.file);
    U32(static_cast<std::uint32_t>(d.line));
    U32(static_cast<std::uint32_t>(d.column));
    Text(d.message);
}

void WireWriter::Stage(const GlslStage& stage) {
    Text(stage.glsl);
    U32(stage.hasBlock ? 1 : 0);
    U32(static_cast<std::uint32_t>(stage.block.size));
    Members(stage.block.members);
    U32(static_cast<std::uint32_t>(stage.samplers.size()));
    for (const std::string& sampler : stage.samplers) Text(sampler);
}

void WireWriter::Type(const BlockType& type) {
    U32(static_cast<std::uint32_t>(type.base));
    U32(type.rows);
    U32(type.columns);
    U32(static_cast<std::uint32_t>(type.rowStride));
    U32(static_cast<std::uint32_t>(type.columnStride));
    U32(type.elements);
    U32(static_cast<std::uint32_t>(type.arrayStride));
    Members(type.members);
}

void WireWriter::Members(const std::vector<BlockMember>& members) {
    U32(static_cast<std::uint32_t>(members.size()));
    for (const BlockMember& m : members) {
        Text(m.name);
        U32(static_cast<std::uint32_t>(m.offset));
        U32(m.read ? 1 : 0);
        // A member carries its type as a one-element vector; at(0) throws if it is empty.
        Type(m.type.at(0));
    }
}

std::string WireWriter::Frame(FrameKind kind) const {
    std::string frame;
    PutU32(frame, static_cast<std::uint32_t>(bytes_.size()));
    frame.push_back(static_cast<char>(kind));
    frame += bytes_;
    return frame;
}

std::uint32_t WireReader::U32() {
    // pos_ never passes the end, so the subtraction cannot wrap. Comparing what is left, rather
    // than adding to pos_, also avoids overflow with large sizes in Text.
    if (!ok_ || data_.size() - pos_ < 4) {
        ok_ = false;
        return 0;
    }
    const std::uint32_t value = GetU32(data_.data() + pos_);
    pos_ += 4;
    return value;
}

std::string WireReader::Text() {
    const std::uint32_t size = U32();
    if (!ok_ || data_.size() - pos_ < size) {
        ok_ = false;
        return {};
    }
    std::string text(data_.substr(pos_, size));
    pos_ += size;
    return text;
}

Diagnostic WireReader::Location() {
    Diagnostic d;
    d.file = Text();
    d.line = static_cast<int>(U32());
    d.column = static_cast<int>(U32());
    d.message = Text();
    return d;
}

GlslStage WireReader::Stage() {
    GlslStage stage;
    stage.glsl = Text();
    stage.hasBlock = U32() != 0;
    stage.block.size = U32();
    stage.block.members = Members(0);
    const std::uint32_t samplers = Count(4);
    for (std::uint32_t i = 0; ok_ && i < samplers; ++i) stage.samplers.push_back(Text());
    return stage;
}

BlockType WireReader::Type(int depth) {
    BlockType type;
    const std::uint32_t base = U32();
    // The range check relies on String having the highest value in BaseType.
    if (base > static_cast<std::uint32_t>(BaseType::String)) ok_ = false;
    type.base = static_cast<BaseType>(base);
    type.rows = U32();
    type.columns = U32();
    type.rowStride = U32();
    type.columnStride = U32();
    type.elements = U32();
    type.arrayStride = U32();
    // Type and Members recurse on nesting taken from the payload, so this bounds the stack used:
    // types at depth 0 to 31 are read, and one at depth 32 fails.
    if (depth >= kMaxTypeDepth) {
        ok_ = false;
        return type;
    }
    type.members = Members(depth + 1);
    return type;
}

std::vector<BlockMember> WireReader::Members(int depth) {
    std::vector<BlockMember> members;
    // Each member takes well over 16 bytes (name length, offset, read flag and the type's fields),
    // so this bound never refuses a valid list.
    const std::uint32_t count = Count(16);
    for (std::uint32_t i = 0; ok_ && i < count; ++i) {
        BlockMember m;
        m.name = Text();
        m.offset = U32();
        m.read = U32() != 0;
        m.type.push_back(Type(depth));
        members.push_back(std::move(m));
    }
    return members;
}

// A count of items that each take at least minimumBytesEach: one that cannot fit is malformed.
std::uint32_t WireReader::Count(std::size_t minimumBytesEach) {
    const std::uint32_t count = U32();
    // Dividing avoids overflow in count * minimumBytesEach. With 40 bytes left and a minimum of 4,
    // a count of 10 passes and 11 fails before anything is stored.
    if (ok_ && count > (data_.size() - pos_) / minimumBytesEach) ok_ = false;
    return ok_ ? count : 0;
}

bool FrameBuffer::Next(FrameKind& kind, std::string& payload) {
    if (malformed_ || pending_.size() < 5) return false;
    const std::uint32_t size = GetU32(pending_.data());
    // Checked as soon as the 5-byte header is there, so an oversized frame is refused without
    // first buffering its payload. The stream cannot be resumed after that: each later call
    // returns false.
    if (size > kMaxFrameBytes) {
        malformed_ = true;
        return false;
    }
    // A header announcing 3 bytes needs 8 in the buffer; until then nothing is consumed and the
    // outputs stay untouched.
    if (pending_.size() - 5 < size) return false;
    kind = static_cast<FrameKind>(pending_[4]);
    payload.assign(pending_, 5, size);
    pending_.erase(0, 5 + std::size_t{size});
    return true;
}

}  // namespace vellmora::d3dx::effect
