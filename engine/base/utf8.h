// UTF-8, read and written in one place: the checks of outside text (the address rule, quoting for error
// lines) and the conversions to and from the UTF-16 of Java strings.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace eng::utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// One sequence read at a byte offset. A well-formed one (no overlong form, no surrogate, nothing past
// U+10FFFF) is `valid` and carries its code point. A malformed one spans its lead byte and the continuation
// bytes that followed it, up to as many as the lead announced, so that a reader replacing it by one U+FFFD
// goes on after all of them; a byte that cannot lead spans itself alone.
struct Sequence {
    char32_t codePoint = 0;
    size_t length = 1;
    bool valid = false;
};
// `at` must be below text.size().
Sequence read(std::string_view text, size_t at);

// Appends the UTF-8 form of a code point; a surrogate or a value past U+10FFFF is written as U+FFFD.
void append(std::string& out, char32_t codePoint);

// Each malformed sequence becomes one U+FFFD.
std::u16string toUtf16(std::string_view text);
// An unpaired surrogate becomes U+FFFD.
std::string fromUtf16(std::u16string_view text);

}  // namespace eng::utf8
