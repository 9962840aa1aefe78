// The address rule, read byte by byte: no URL library, so that the C++ and the Java hosts can hold the very
// same steps.
#include "online/address_rule.h"

#include "engine/base/utf8.h"

namespace porcamo::online {
namespace {

// The length of the scheme prefix ("http://" and the like, compared without case) text starts with, or 0.
size_t schemePrefix(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return 0;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return 0;
    }
    return prefix.size();
}

size_t webScheme(std::string_view text) {
    const size_t http = schemePrefix(text, "http://");
    return http ? http : schemePrefix(text, "https://");
}

// Controls, spaces, and the invisible characters that change how the text around them reads: the bidi
// marks, embeddings, overrides and isolates (a link that shows "gnp.exe" backwards), the zero-width
// characters and the byte order mark.
bool isRefusedCodePoint(char32_t cp) {
    if (cp <= 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
    if (cp == 0x061C || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
        (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF)
        return true;
    switch (cp) {
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return cp >= 0x2000 && cp <= 0x200A;
    }
}

// The part of a web address between its scheme prefix (`start` bytes) and the path, query or fragment.
std::string_view authorityOf(std::string_view text, size_t start) {
    const size_t end = text.find_first_of("/?#", start);
    return text.substr(start, end == std::string_view::npos ? end : end - start);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isLetterOrDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Four decimal parts of 0-255 joined by dots. A part with a leading zero is refused: some readers take it as
// octal, so "010.0.0.1" would name another machine to them.
bool isIpv4(std::string_view text) {
    int parts = 0;
    size_t i = 0;
    for (;;) {
        const size_t start = i;
        int value = 0;
        while (i < text.size() && isDigit(text[i]) && i - start < 3) value = value * 10 + (text[i++] - '0');
        const size_t length = i - start;
        if (length == 0 || value > 255 || (length > 1 && text[start] == '0')) return false;
        ++parts;
        if (i == text.size()) return parts == 4;
        if (text[i] != '.' || parts == 4) return false;
        ++i;
    }
}

// What stands between an IPv6 literal's brackets: eight groups of one to four hex digits joined by colons,
// the last two of which may be written as an IPv4 address, and one "::" at most standing for one or more
// groups of zeros. No zone ("%eth0"): it names an interface of the machine that reads it.
bool isIpv6(std::string_view text) {
    size_t groups = 0;
    bool elided = false;
    size_t i = 0;
    if (text.substr(0, 2) == "::") {
        elided = true;
        i = 2;
    } else if (!text.empty() && text[0] == ':') {
        return false;
    }
    while (i < text.size()) {
        const size_t end = text.find(':', i);
        const std::string_view piece = text.substr(i, end == std::string_view::npos ? end : end - i);
        if (end == std::string_view::npos && piece.find('.') != std::string_view::npos) {
            if (!isIpv4(piece)) return false;
            groups += 2;
            break;
        }
        if (piece.empty() || piece.size() > 4) return false;
        for (const char c : piece)
            if (!isHexDigit(c)) return false;
        ++groups;
        if (end == std::string_view::npos) break;
        i = end + 1;
        if (i == text.size()) return false;  // a lone ':' at the end
        if (text[i] == ':') {
            if (elided) return false;
            elided = true;
            ++i;
        }
    }
    return elided ? groups <= 7 : groups == 8;
}

// A label that is a number, as browsers read the last label of a name: all digits, or "0x" and hex digits.
bool isNumberLabel(std::string_view label) {
    const bool hex = label.size() >= 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X');
    if (hex)
        label.remove_prefix(2);
    else if (label.empty())
        return false;
    for (const char c : label)
        if (!(hex ? isHexDigit(c) : isDigit(c))) return false;
    return true;
}

// A registered name as DNS has it: labels of 1-63 letters, digits and '-', never starting or ending with '-',
// joined by dots, 253 bytes at most. An internationalised name passes only in its ASCII form ("xn--").
bool isRegisteredName(std::string_view text) {
    if (text.empty() || text.size() > 253) return false;
    std::string_view last;
    for (size_t start = 0;;) {
        const size_t end = text.find('.', start);
        const std::string_view label = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (const char c : label)
            if (!isLetterOrDigit(c) && c != '-') return false;
        last = label;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // A browser reads a name whose last label is a number as an IPv4 address ("127.1", "0x7f.1"): only the
    // plain four-part form is taken as one.
    return !isNumberLabel(last);
}

// The host and optional port of an authority whose user part, if any, is already taken off: a registered
// name, an IPv4 address or a bracketed IPv6 address, then nothing or ':' and a port of 1-5 digits up to 65535.
bool isHostAndPort(std::string_view authority) {
    const size_t close = authority.rfind(']');
    const size_t colon = authority.find(':', close == std::string_view::npos ? 0 : close);
    const std::string_view host = authority.substr(0, colon);
    bool hostOk = false;
    if (!host.empty() && host.front() == '[')
        hostOk = host.size() > 2 && host.back() == ']' && isIpv6(host.substr(1, host.size() - 2));
    else
        hostOk = isIpv4(host) || isRegisteredName(host);
    if (!hostOk) return false;
    if (colon == std::string_view::npos) return true;
    const std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    int value = 0;
    for (const char c : port) {
        if (!isDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    return value <= 65535;
}

}  // namespace

bool isCleanField(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const eng::utf8::Sequence s = eng::utf8::read(text, i);
        if (!s.valid || isRefusedCodePoint(s.codePoint)) return false;
        i += s.length;
    }
    return true;
}

bool isPictureAddress(std::string_view text) {
    const size_t start = webScheme(text);
    if (!start || !isCleanField(text)) return false;
    // The transfer takes a user part as its credentials; only the host is needed.
    const std::string_view authority = authorityOf(text, start);
    const size_t at = authority.rfind('@');
    return isHostAndPort(at == std::string_view::npos ? authority : authority.substr(at + 1));
}

bool isStoreLink(std::string_view text) {
    size_t start = 0;
    for (const std::string_view scheme : {"market://", "itms-apps://", "itms-appss://"}) {
        if ((start = schemePrefix(text, scheme))) break;
    }
    return start && text.size() > start && isCleanField(text);
}

bool isOpenableAddress(std::string_view text) {
    if (isStoreLink(text)) return true;
    const size_t start = webScheme(text);
    if (!start || !isCleanField(text)) return false;
    const std::string_view authority = authorityOf(text, start);
    // A user part is refused: "http://trusted.example@other.example/" shows one host and opens another.
    return authority.find('@') == std::string_view::npos && isHostAndPort(authority);
}

}  // namespace porcamo::online
