// Which texts are fixed for the life of the process: the executable's string literals only.
#include "fixed_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using vellmora::d3dx::effect::IsFixedText;

// This array has static storage just as a literal does, yet its characters can be changed, so the
// table expects false for it.
char g_mutableName[] = "lights";
const char* const g_literal = "worldViewProjectionMatrix";

TEST(FixedText, OnlyTheExecutablesLiteralsAreFixed) {
    char onStack[] = "material.diffuse";
    // Forty characters are more than the common std::string implementations keep inside the
    // object, so c_str() here points to separately allocated storage.
    const std::string inString(40, 'x');
    const auto onHeap = std::make_unique<char[]>(16);
    std::strcpy(onHeap.get(), "pos");
    const struct {
        const char* text;
        bool fixed;
        const char* what;
    } cases[] = {
        {"ambientColor", true, "a literal"},
        {g_literal, true, "a literal through a pointer"},
        {g_literal + 5, true, "inside a literal"},
        {onStack, false, "a stack buffer"},
        {onHeap.get(), false, "a heap buffer"},
        {inString.c_str(), false, "a string's characters"},
        {g_mutableName, false, "a writable global array"},
        {nullptr, false, "no text"},
    };
    for (const auto& c : cases) {
        // The description is printed on failure because a bare address would not tell which kind
        // of storage was misjudged.
        EXPECT_EQ(IsFixedText(c.text), c.fixed) << c.what;
    }
}

}  // namespace
