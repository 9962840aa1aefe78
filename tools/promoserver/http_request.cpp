// The strict request-head reader (see http_request.h).
#include "http_request.h"

#include <algorithm>
#include <cctype>

namespace promoserver {
namespace {

// The characters HTTP allows in a method or header name. The cast matters: isalnum is undefined
// for negative values, which a plain char above 0x7f can be.
bool isTokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Strips only spaces and tabs, the blanks HTTP allows around a header value; the result still
// points into the caller's bytes.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A query's name or value: "+" is a space, "%XX" a byte; a broken escape stays as sent.
std::string decode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            // Both rules together: "a+b%20c%4" becomes "a b c%4", as the last escape lacks a
            // digit. "%41" gives 4 * 16 + 1 = 65, the letter A.
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Splits before decoding, so an escaped "%26" or "%3D" stays inside its name or value. Empty
// pairs, as in "a=1&&b=2", are passed over, and a name without "=" gets an empty value. emplace
// keeps an existing entry: "a=1&a=2" leaves a as 1.
void parseQuery(std::string_view q, std::map<std::string, std::string>& out) {
    while (!q.empty()) {
        const size_t amp = q.find('&');
        const std::string_view pair = q.substr(0, amp);
        const size_t eq = pair.find('=');
        if (!pair.empty())
            out.emplace(decode(pair.substr(0, eq)), eq == std::string_view::npos ? "" : decode(pair.substr(eq + 1)));
        if (amp == std::string_view::npos) break;
        q.remove_prefix(amp + 1);
    }
}

// "METHOD /path?query HTTP/1.x"; only the origin form (and "*" for OPTIONS) is taken.
bool parseRequestLine(std::string_view line, Request& out) {
    const size_t sp1 = line.find(' ');
    if (sp1 == std::string_view::npos || sp1 == 0) return false;
    const size_t sp2 = line.find(' ', sp1 + 1);
    // Exactly two spaces are accepted, so a target with a raw space in it is refused instead of
    // being cut at a guess.
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) return false;
    const std::string_view method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                           version = line.substr(sp2 + 1);
    if (!std::all_of(method.begin(), method.end(), isTokenChar)) return false;
    if (version == "HTTP/1.0") {
        out.http10 = true;
    } else if (version != "HTTP/1.1") {
        return false;
    }
    // Refuses control bytes; bytes from 0x80 up pass and stay as sent.
    for (const char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    out.method = std::string(method);
    if (target == "*" && method == "OPTIONS") {
        out.path.assign(1, '*');  // (GCC 12 warns falsely of an overlap on = "*")
        return true;
    }
    if (target.empty() || target.front() != '/') return false;
    const size_t question = target.find('?');
    // Without a "?" the position is npos, and substr then takes the whole target.
    out.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) parseQuery(target.substr(question + 1), out.query);
    return true;
}

// "Name: value"; no space before the colon, no folded lines, no control bytes but tab.
bool parseHeaderLine(std::string_view line, Request& out) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view name = line.substr(0, colon);
    // This also refuses a space before the colon and a folded line, whose leading blank is no
    // token character.
    if (!std::all_of(name.begin(), name.end(), isTokenChar)) return false;
    const std::string_view value = trim(line.substr(colon + 1));
    for (const char c : value)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return false;
    // Lower case here is what lets header() and count() compare names exactly; they must be asked
    // with lower-case names.
    out.headers.emplace_back(lower(name), std::string(value));
    return true;
}

}  // namespace

// Returns the first match. An absent header and an empty one look the same here; count() tells
// them apart.
std::string Request::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (n == name) return v;
    return {};
}

size_t Request::count(std::string_view name) const {
    return static_cast<size_t>(
        std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return h.first == name; }));
}

// "close" wins over everything else. Otherwise HTTP/1.1 stays open by default, and HTTP/1.0 only
// when the client asks for keep-alive.
bool Request::keepAlive() const {
    const std::string connection = lower(header("connection"));
    if (connection.find("close") != std::string::npos) return false;
    return !http10 || connection.find("keep-alive") != std::string::npos;
}

// Keeps no state between calls: each one parses from the first byte again, so the caller passes
// the same bytes plus whatever has arrived since. `consumed` is set only with Done, and `out` may
// be half filled after any other result. Its strings are copies, so the caller may erase the bytes
// afterwards.
HeadStatus parseHead(std::string_view bytes, const HeadLimits& limits, Request& out, size_t& consumed) {
    out = Request{};
    size_t start = 0, lines = 0;
    // Line ends are looked for only within the limit, so a head longer than maxBytes is never
    // accepted, even if all of it has arrived. One of exactly maxBytes still fits.
    const std::string_view window = bytes.substr(0, limits.maxBytes);
    while (true) {
        const size_t lf = window.find('\n', start);
        if (lf == std::string_view::npos)
            return bytes.size() >= limits.maxBytes ? HeadStatus::TooLarge : HeadStatus::Incomplete;
        std::string_view line = window.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = lf + 1;
        if (lines == 0) {
            // Blank lines before a request are allowed (a client's stray CRLF after a previous one).
            if (line.empty()) {
                // `start` counts the blank bytes so far: four CRLF pairs (8 bytes) are let
                // through, a fifth makes 10 and is refused.
                if (start > 8) return HeadStatus::Bad;
                continue;
            }
            if (!parseRequestLine(line, out)) return HeadStatus::Bad;
        } else if (line.empty()) {
            consumed = start;
            return HeadStatus::Done;
        } else if (lines > limits.maxHeaders) {
            return HeadStatus::TooLarge;
        } else if (!parseHeaderLine(line, out)) {
            return HeadStatus::Bad;
        }
        // The request line counts as one, so at the check above `lines` is the number of the
        // header at hand: with a limit of 64, the 64th passes and a 65th is too many.
        ++lines;
    }
}

}  // namespace promoserver
