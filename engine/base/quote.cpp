// Quoting outside text for error lines.
#include "engine/base/quote.h"

namespace eng {
namespace {

// The length of the well-formed UTF-8 sequence at text[i], or 0 when it is not one.
size_t sequenceLength(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t n = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4;
    if (n == 0 || i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if (lead == 0xE0 && byte(i + 1) < 0xA0) return 0;
    if (lead == 0xED && byte(i + 1) >= 0xA0) return 0;
    if (lead == 0xF0 && byte(i + 1) < 0x90) return 0;
    if (lead == 0xF4 && byte(i + 1) >= 0x90) return 0;
    return n;
}

// Escapes the first maxChars characters; `cut` tells whether text went on.
std::string escaped(const std::string& text, size_t maxChars, bool quotes, bool& cut) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    size_t chars = 0, i = 0;
    while (i < text.size() && chars < maxChars) {
        const auto ch = static_cast<unsigned char>(text[i]);
        ++chars;
        if (ch >= 0x80) {
            if (const size_t n = sequenceLength(text, i); n > 0) {
                // C1 controls (U+0080 … U+009F) act on a terminal as the escapes they stand for.
                if (!(ch == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
                    out.append(text, i, n);
                    i += n;
                    continue;
                }
                out += "\\xc2\\x";
                out += hex[static_cast<unsigned char>(text[i + 1]) >> 4];
                out += hex[static_cast<unsigned char>(text[i + 1]) & 15];
                i += 2;
                continue;
            }
        }
        ++i;
        if (quotes && (ch == '"' || ch == '\\')) {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (ch < 0x20 || ch >= 0x7f) {
            out += "\\x";
            out += hex[ch >> 4];
            out += hex[ch & 15];
        } else {
            out += static_cast<char>(ch);
        }
    }
    cut = i < text.size();
    return out;
}

}  // namespace

std::string quoted(const std::string& text, size_t maxChars) {
    bool cut = false;
    std::string out = "\"" + escaped(text, maxChars, true, cut) + "\"";
    if (cut) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string printable(const std::string& text, size_t maxChars) {
    bool cut = false;
    std::string out = escaped(text, maxChars, false, cut);
    return cut ? out + "..." : out;
}

}  // namespace eng
