// Tokens of preprocessed effect source. The text keeps its "#line" directives, so every token
// knows the file and line it came from.
#pragma once

#include "diagnostics.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vellmora::d3dx::effect {

enum class TokenKind { Identifier, Number, String, Punctuation, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;
    std::size_t begin = 0;  // byte range in the tokenized text
    std::size_t end = 0;
    int file = 0;  // index into TokenizedSource::files
    int line = 0;
    int column = 0;
};

struct TokenizedSource {
    std::vector<Token> tokens;  // always ends with an End token
    std::vector<std::string> files;
};

// Fails with a diagnostic on a character that starts no token or an unterminated string.
bool Tokenize(std::string_view text, const std::string& mainFile, TokenizedSource& out, Diagnostic& error);

}  // namespace vellmora::d3dx::effect
