// The UTF-8 reader and writer.
#include "engine/base/utf8.h"

namespace eng::utf8 {
namespace {

bool isSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

}  // namespace

// Gathers the lead byte's payload bits, then six from each continuation byte: E2 82 AC goes 0x2,
// 0x82, 0x20AC.
Sequence read(std::string_view text, size_t at) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1, true};
    size_t length = 0;
    char32_t cp = 0;
    char32_t low = 0;  // the smallest code point of this length: anything below is an overlong form
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1Fu, low = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0Fu, low = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07u, low = 0x10000;
    } else {
        return {};  // a continuation byte, or a lead no code point has
    }
    size_t k = 1;
    // Stops at the end of the text or at the first byte that is not a continuation, so k is the
    // number of bytes that belong together.
    for (; k < length && at + k < text.size() && (byte(at + k) & 0xC0) == 0x80; ++k)
        cp = (cp << 6) | (byte(at + k) & 0x3Fu);
    // In E2 82 41 the span is 2, so the reader resumes at 41 and that letter is not swallowed.
    if (k < length) return {0, k, false};  // cut short
    // These have all their bytes but no permitted value, so the full length is skipped: C0 80 is
    // an overlong zero, ED A0 80 a surrogate.
    if (cp < low || cp > 0x10FFFF || isSurrogate(cp)) return {0, length, false};
    return {cp, length, true};
}

// The replacement comes first, so the branches below see only encodable values; 0x20AC is written
// as E2 82 AC.
void append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || isSurrogate(cp)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Sequence s = read(text, i);
        // The length is at least 1 even for malformed input, which keeps the loop moving.
        i += s.length;
        const char32_t cp = s.valid ? s.codePoint : kReplacement;
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            // U+1F600 less 0x10000 is 0xF600; its upper ten bits give D83D and its lower ten DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        // The bound on i + 1 comes before the read, so a high surrogate at the very end counts as
        // unpaired.
        const bool pairs =
            unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pairs) {
            // Reverses the split in toUtf16(): D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The extra ++i then passes over the low half.
            append(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else {
            append(out, unit);  // a lone surrogate is written as U+FFFD
        }
    }
    return out;
}

}  // namespace eng::utf8
