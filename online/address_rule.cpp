// The address rule, read byte by byte: no URL library, so that the C++ and the Java hosts can hold the very
// same steps.
#include "online/address_rule.h"

#include <cstdint>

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

bool isControlOrSpace(uint32_t cp) {
    if (cp <= 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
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

// The code point at text[i], advancing i past it; false for bytes that are not well-formed UTF-8.
bool nextCodePoint(std::string_view text, size_t& i, uint32_t& cp) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t low = 0;  // the smallest code point of this length: anything below is an overlong form
    if (lead < 0x80) {
        cp = lead;
        ++i;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1Fu, low = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0Fu, low = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07u, low = 0x10000;
    } else {
        return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    if (cp < low || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += length;
    return true;
}

// The part of a web address between its scheme prefix (`start` bytes) and the path, query or fragment.
std::string_view authorityOf(std::string_view text, size_t start) {
    const size_t end = text.find_first_of("/?#", start);
    return text.substr(start, end == std::string_view::npos ? end : end - start);
}

// The host of an authority that names no user, the port left off; an IPv6 literal keeps the colons inside
// its brackets.
std::string_view hostOf(std::string_view authority) {
    const size_t close = authority.rfind(']');
    return authority.substr(0, authority.find(':', close == std::string_view::npos ? 0 : close));
}

}  // namespace

bool isCleanField(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        if (!nextCodePoint(text, i, cp) || isControlOrSpace(cp)) return false;
    }
    return true;
}

bool isPictureAddress(std::string_view text) {
    const size_t start = webScheme(text);
    if (!start || !isCleanField(text)) return false;
    // The transfer takes a user part as its credentials; only the host is needed.
    const std::string_view authority = authorityOf(text, start);
    const size_t at = authority.rfind('@');
    return !hostOf(at == std::string_view::npos ? authority : authority.substr(at + 1)).empty();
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
    if (authority.find('@') != std::string_view::npos) return false;
    const std::string_view host = hostOf(authority);
    return !host.empty() && host[0] != '-';
}

}  // namespace porcamo::online
