// Strict readers of the Host and preflight headers (see request_origin.h).
#include "request_origin.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace promoserver {
namespace {

// Checks text from request headers and the config strictly, giving back a result only when the
// whole of it fits. Both address readers rely on isAuthority, which splits off the port and passes
// the host to the IPv6 or the DNS check; the header list is cut at commas and each piece must be a
// token. Nothing is kept between calls, and refused input gives false or an empty string.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Dot-separated labels of letters, digits and inner hyphens, 1 … 63 each, 253 in all (an IPv4 address is one).
bool isDnsName(const std::string& s) {
    if (s.empty() || s.size() > 253) return false;
    size_t start = 0;
    while (true) {
        const size_t dot = s.find('.', start);
        const size_t end = dot == std::string::npos ? s.size() : dot;
        const size_t length = end - start;
        // The empty label is tested first, which keeps s[end - 1] inside the label. "a..b" and a
        // trailing dot as in "a." both fail here.
        if (length == 0 || length > 63 || s[start] == '-' || s[end - 1] == '-') return false;
        for (size_t i = start; i < end; ++i)
            if (!isAlnum(s[i]) && s[i] != '-') return false;
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

// "[...]" holding hex digits, colons and dots (an embedded IPv4 tail), at least one colon.
bool isBracketedIpv6(const std::string& s) {
    // The shortest form is "[::]", 4 characters; the longest IPv6 text is 45, 47 with its
    // brackets.
    if (s.size() < 4 || s.size() > 47 || s.front() != '[' || s.back() != ']') return false;
    bool colon = false;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        const char c = s[i];
        if (c == ':') {
            colon = true;
        } else if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.') {
            return false;
        }
    }
    return colon;
}

bool isPort(const std::string& s) {
    // At most five digits always fit an int, so the from_chars result needs no check below.
    if (s.empty() || s.size() > 5) return false;
    for (char c : s)
        if (!isDigit(c)) return false;
    int port = 0;
    std::from_chars(s.data(), s.data() + s.size(), port);
    return port >= 1 && port <= 65535;
}

bool isAuthority(const std::string& host) {
    std::string name = host, port;
    const size_t close = host.rfind(']');
    const size_t colon = host.rfind(':');
    // A colon starts a port only after the last ']': "[::1]:80" splits at index 5, while in
    // "[::1]" the last colon is inside the brackets and the whole is the name. A colon with
    // nothing after it is refused by isPort.
    if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
        name = host.substr(0, colon);
        port = host.substr(colon + 1);
        if (!isPort(port)) return false;
    }
    // Input such as ":80" leaves no name, and front() must not be called on an empty string.
    if (name.empty()) return false;
    return name.front() == '[' ? isBracketedIpv6(name) : isDnsName(name);
}

// A header name: RFC 9110's token characters.
bool isToken(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isAlnum(c) && std::string("!#$%&'*+-.^_`|~").find(c) == std::string::npos) return false;
    return true;
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

std::string loopbackBaseFromHost(const std::string& host) {
    if (host.empty() || !isAuthority(host)) return {};
    const size_t close = host.rfind(']');
    const size_t colon = host.rfind(':');
    const std::string name =
        colon != std::string::npos && (close == std::string::npos || colon > close) ? host.substr(0, colon) : host;
    bool loopback = name == "localhost" || name == "[::1]";
    if (!loopback && name.rfind("127.", 0) == 0) {
        // Four numbers 0 … 255: a name like "127.evil.example" is not an address.
        int parts = 0;
        bool numbers = true;
        size_t start = 0;
        while (numbers && start <= name.size()) {
            const size_t dot = std::min(name.find('.', start), name.size());
            int v = -1;
            const auto [end, error] = std::from_chars(name.data() + start, name.data() + dot, v);
            numbers = error == std::errc() && end == name.data() + dot && dot - start <= 3 && v <= 255;
            ++parts;
            start = dot + 1;
        }
        loopback = numbers && parts == 4;
    }
    // Built from host, not name, so the client's port stays in the address.
    return loopback ? "http://" + host + "/" : "";
}

bool isPublicBase(const std::string& text) {
    size_t start = 0;
    if (text.rfind("https://", 0) == 0) {
        start = 8;
    } else if (text.rfind("http://", 0) == 0) {
        start = 7;
    } else {
        return false;
    }
    const size_t slash = text.find('/', start);
    if (slash == std::string::npos || !isAuthority(text.substr(start, slash - start)) || text.back() != '/')
        return false;
    for (size_t i = slash; i < text.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up compare as above 0x7f and are refused instead of
        // turning negative.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c >= 0x7f || std::string("|?#\"<>\\").find(static_cast<char>(c)) != std::string::npos)
            return false;
    }
    return true;
}

std::string requestedHeaderNames(const std::string& value) {
    std::string out;
    size_t start = 0;
    // The <= lets a trailing comma yield one last empty piece, which isToken refuses: "a," gives
    // an empty result, as does an empty value.
    while (start <= value.size()) {
        const size_t comma = value.find(',', start);
        const std::string name =
            trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!isToken(name)) return {};
        out += (out.empty() ? "" : ", ") + name;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace promoserver
