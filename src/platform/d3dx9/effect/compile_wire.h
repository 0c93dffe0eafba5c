// The byte format spoken between the effect framework and its compiler process: frames of
// "u32 payload length, u8 kind, payload", fields as little-endian u32 and length-prefixed text.
// A reader never trusts a length: a short or malformed frame sets the reader's failed flag.
#pragma once

#include "diagnostics.h"
#include "spirv_glsl.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellmora::d3dx::effect {

enum class FrameKind : std::uint8_t {
    Request = 'R',         // to the compiler: the effect file's name, text and macros
    IncludeRequest = 'I',  // from the compiler: open a file named by #include
    IncludeReply = 'F',    // to the compiler: the included text, or a refusal
    Compiling = 'C',       // from the compiler: the shader call it starts on
    Result = 'D',          // from the compiler: the outcome; the last frame
};

// Frames larger than this are refused: no effect produces anything close.
inline constexpr std::size_t kMaxFrameBytes = 256u << 20;

class WireWriter {
public:
    void U32(std::uint32_t value);
    void Text(std::string_view text);
    void Location(const Diagnostic& d);
    void Stage(const GlslStage& stage);
    // The frame with its header, ready to send.
    std::string Frame(FrameKind kind) const;

private:
    void Type(const BlockType& type);
    void Members(const std::vector<BlockMember>& members);

    std::string bytes_;
};

class WireReader {
public:
    explicit WireReader(std::string_view payload) : data_(payload) {}

    std::uint32_t U32();
    std::string Text();
    Diagnostic Location();
    GlslStage Stage();
    // True when every read so far was within the payload and well formed.
    bool Ok() const { return ok_; }
    bool AtEnd() const { return ok_ && pos_ == data_.size(); }

private:
    BlockType Type(int depth);
    std::vector<BlockMember> Members(int depth);
    std::uint32_t Count(std::size_t minimumBytesEach);

    std::string_view data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Splits complete frames off the front of a byte stream as they arrive.
class FrameBuffer {
public:
    void Append(const char* data, std::size_t size) { pending_.append(data, size); }
    // Takes the next complete frame; false when none is complete yet or the stream is malformed.
    bool Next(FrameKind& kind, std::string& payload);
    bool Malformed() const { return malformed_; }
    bool Empty() const { return pending_.empty(); }

private:
    std::string pending_;
    bool malformed_ = false;
};

}  // namespace vellmora::d3dx::effect
