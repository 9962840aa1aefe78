// Quoting outside text for error lines.
#include "engine/base/quote.h"

#include "engine/base/utf8.h"

namespace eng {
namespace {

// Escapes the first maxChars characters; `cut` tells whether text went on.
std::string escaped(const std::string& text, size_t maxChars, bool quotes, bool& cut) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    size_t chars = 0, i = 0;
    while (i < text.size() && chars < maxChars) {
        const auto ch = static_cast<unsigned char>(text[i]);
        // Counts characters read, not written: a whole UTF-8 sequence counts once, and so does a
        // byte that becomes a four-character \xNN.
        ++chars;
        if (ch >= 0x80) {
            // An invalid sequence falls through and only its first byte is escaped; the bytes
            // after it are judged afresh on the next turns.
            if (const utf8::Sequence s = utf8::read(text, i); s.valid) {
                const size_t n = s.length;
                // C1 controls (U+0080 … U+009F) act on a terminal as the escapes they stand for.
                if (!(ch == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
                    out.append(text, i, n);
                    i += n;
                    continue;
                }
                // Both bytes are written out, so U+0085 appears as \xc2\x85.
                out += "\\xc2\\x";
                out += hex[static_cast<unsigned char>(text[i + 1]) >> 4];
                out += hex[static_cast<unsigned char>(text[i + 1]) & 15];
                i += 2;
                continue;
            }
        }
        ++i;
        // Only quoted() escapes these two. printable() leaves them, so a line that already
        // contains quoted text does not gain a second layer of backslashes.
        if (quotes && (ch == '"' || ch == '\\')) {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\t') {
            // Other control characters, DEL and bytes outside valid UTF-8 end up here; an escape
            // character becomes \x1b.
            out += "\\t";
        } else if (ch < 0x20 || ch >= 0x7f) {
            out += "\\x";
            out += hex[ch >> 4];
            out += hex[ch & 15];
        } else {
            out += static_cast<char>(ch);
        }
    }
    // Text of exactly maxChars characters is used up and does not count as cut.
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
