/*
 * Checks the strict UTF-8 test against a table of byte strings, then against a null pointer. A
 * failing row prints its description and the remaining rows still run.
 */
#include "presets/StrictUtf8.h"

#include <gtest/gtest.h>

#include <string>

TEST (StrictUtf8, AcceptsUtf8AndRefusesEverythingElse)
{
    struct Case { const char* what; std::string bytes; bool valid; };
    // Strings with a NUL inside need an explicit length, or the constructor would stop at the NUL
    // and drop the bytes under test. The edges row holds U+0080, U+07FF, U+0800, U+D7FF, U+E000,
    // U+FFFF, U+10000 and U+10FFFF.
    const Case cases[] = {
        { "empty", "", true },
        { "ASCII", "Kick Super Tight", true },
        { "two, three and four bytes", "Caf\xc3\xa9 \xe5\xa4\xaa\xe9\xbc\x93 \xf0\x9f\xa5\x81", true },
        { "the edges of the ranges", "\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", true },
        { "text after a NUL is not read", std::string ("ok\0\xff", 4), true },
        { "overlong NUL", "User/\xc0\x80", false },
        { "overlong '>'", "\xc0\xbe", false },
        { "overlong three bytes", "\xe0\x80\xaf", false },
        { "overlong four bytes", "\xf0\x80\x80\xaf", false },
        { "a surrogate", "\xed\xa0\x80", false },
        { "past U+10FFFF", "\xf4\x90\x80\x80", false },
        { "lead bytes that never start a character", "\xf5\x80\x80\x80", false },
        { "Latin-1", "Caf\xe9.vel", false },
        { "a stray continuation byte", "a\x80z", false },
        { "a sequence cut short", "ab\xe5\xa4", false },
        { "a sequence cut by a NUL", std::string ("\xe5\0\xa4", 3), false },
        { "a byte-order mark of UTF-16", "\xff\xfe<", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (zolv::isStrictUtf8 (c.bytes), c.valid) << c.what;

    // A null pointer counts as empty text at length 0 only; with length 3 it is refused.
    EXPECT_TRUE (zolv::isStrictUtf8 (nullptr, 0));
    EXPECT_FALSE (zolv::isStrictUtf8 (nullptr, 3));
}
