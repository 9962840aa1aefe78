// The one UTF-8 reader and writer: what counts as a well-formed sequence, how far a malformed one reaches
// (one U+FFFD each, as Java strings and quoting take it), and UTF-16 both ways with unpaired surrogates.
#include "engine/base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, ReadsWellFormedSequencesAndSaysHowFarAMalformedOneReaches) {
    struct Case {
        std::string text;
        bool valid;
        char32_t codePoint;
        size_t length;
    };
    const Case cases[] = {
        {"A", true, U'A', 1},
        {"\xC3\xA9", true, 0xE9, 2},
        {"\xE7\x8C\xAB", true, 0x732B, 3},
        {"\xF0\x9F\x90\xB1", true, 0x1F431, 4},
        {"\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
        {"\xC0\xAF", false, 0, 2},              // overlong '/'
        {"\xE0\x80\xAF", false, 0, 3},          // overlong '/'
        {"\xF0\x8F\xBF\xBF", false, 0, 4},      // overlong U+FFFF
        {"\xED\xA0\x80", false, 0, 3},          // a surrogate
        {"\xF4\x90\x80\x80", false, 0, 4},      // past U+10FFFF
        {"\x80", false, 0, 1},                  // a stray continuation byte
        {"\xF8\x88\x80\x80\x80", false, 0, 1},  // a lead no code point has
        {"\xE3\x83", false, 0, 2},              // cut short by the end
        {"\xE3\x41", false, 0, 1},              // cut short by a character, which is read again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        const eng::utf8::Sequence s = eng::utf8::read(c.text, 0);
        EXPECT_EQ(s.valid, c.valid);
        EXPECT_EQ(s.length, c.length);
        if (c.valid) {
            EXPECT_EQ(s.codePoint, c.codePoint);
        }
    }
}

TEST(Utf8, Utf16BothWaysReplacesWhatIsNotUnicode) {
    EXPECT_EQ(eng::utf8::toUtf16("a\xE7\x8C\xAB\xF0\x9F\x90\xB1"), u"a\u732B\U0001F431");
    EXPECT_EQ(eng::utf8::toUtf16("\xC0\xAF|\xE3\x83"), u"\uFFFD|\uFFFD");
    const std::pair<std::u16string, std::string> fromCases[] = {
        {u"a\u732B\U0001F431", "a\xE7\x8C\xAB\xF0\x9F\x90\xB1"},
        {std::u16string{u'x', char16_t(0xD83D)}, "x\xEF\xBF\xBD"},  // a high surrogate at the end
        {std::u16string{char16_t(0xDC31), u'y'}, "\xEF\xBF\xBDy"},  // a low one alone
        {std::u16string{char16_t(0xD83D), u'z'}, "\xEF\xBF\xBDz"},  // a high one before no low
        {std::u16string{char16_t(0xDC31), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // the wrong order
    };
    for (const auto& [utf16, utf8] : fromCases) EXPECT_EQ(eng::utf8::fromUtf16(utf16), utf8);
}

}  // namespace
