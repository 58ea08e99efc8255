/*
 * Checks that whole_characters, given text and a byte budget, returns how many leading bytes can
 * be kept without cutting a UTF-8 sequence. Bytes that form no valid sequence count as characters
 * of their own.
 */
#include "whole_characters.h"

#include <gtest/gtest.h>

namespace torvan {
namespace {

TEST(WholeCharacters, ACutNeverSplitsAUtf8Sequence) {
    struct Case {
        const char* what;
        std::string_view text;
        std::size_t bytes, kept;
    };
    // The bytes C9 B0 form a valid two-byte sequence, so a cut after two bytes keeps only the x,
    // while E9 followed by s forms none and is kept.
    const Case cases[] = {
        {"shorter than the field", "abc", 8, 3},
        {"ascii cut", "abcdef", 4, 4},
        {"two-byte sequence fits exactly", "ab\xCE\x94", 4, 4},
        {"two-byte sequence across the cut", "abc\xCE\x94", 4, 3},
        {"three bytes, one kept", "ab\xE2\x82\xAC", 3, 2},
        {"three bytes, two kept", "ab\xE2\x82\xAC", 4, 2},
        {"four bytes, three kept", "a\xF0\x9F\x98\x80z", 4, 1},
        {"a whole sequence before the cut", "\xCE\x94\xCE\x94", 2, 2},
        {"no room at all", "\xCE\x94", 1, 0},
        {"zero bytes", "abc", 0, 0},
        // 8-bit text of a file: each byte is a character of its own.
        {"latin-1 byte before an ascii one", "caf\xE9s", 4, 4},
        {"latin-1 degree sign after the cut", "25\xB0", 2, 2},
        {"a sequence that may be 8-bit text too", "x\xC9\xB0", 2, 1},
        {"stray continuation bytes", "\x80\x80\x80\x80\x80", 3, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(whole_characters(c.text, c.bytes), c.kept) << c.what;
}

}  // namespace
}  // namespace torvan
