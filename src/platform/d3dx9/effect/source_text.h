// Effect source as read from a file, made ready for the preprocessor: the byte-order mark of a
// UTF-8 file removed, other encodings refused, and the escapes of string literals hidden.
// glslang's preprocessor decodes escapes in strings and writes the result out bare, so that
// "a\"b" and ".\\" no longer read as strings and "\n" splits a line; hidden, they pass
// through unchanged and the FX tokenizer decodes them.
#pragma once

#include <string>
#include <string_view>

namespace vellmora::d3dx::effect {

// Marks a hidden escape: kEscape followed by the escaped character, or by kEscapedQuote or
// kEscapedBackslash for those two.
inline constexpr char kEscape = '\x01';
inline constexpr char kEscapedQuote = '\x02';
inline constexpr char kEscapedBackslash = '\x03';

// False with a message for text that is not UTF-8 or ASCII (UTF-16 and UTF-32, with or without
// a byte-order mark).
bool PrepareSourceText(std::string& text, std::string& error);

// The characters a string token stands for, its quotes removed and its escapes decoded.
std::string DecodeStringToken(std::string_view token);

}  // namespace vellmora::d3dx::effect
