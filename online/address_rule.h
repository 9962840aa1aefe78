// The one rule for addresses that come from outside the game (the promotion server's replies) and for what
// any host is asked to open. Plain code (of the engine only its UTF-8 reader), so that every host can link
// it; the Java host keeps a line-for-line copy (host/java/org/gamehost/cpp/AddressRule.java) that the same
// table test runs.
#pragma once
#include <string_view>

namespace porcamo::online {

// A field of a reply as the game may keep it: valid UTF-8 (no overlong form, no surrogate, nothing past
// U+10FFFF) holding no control character (U+0000-U+001F, U+007F-U+009F), no space (U+0020 and the other
// Unicode space, line and paragraph separators) and none of the invisible characters that change how text
// reads: the bidi marks and controls (U+061C, U+200E-U+200F, U+202A-U+202E, U+2066-U+2069), the zero-width
// and other invisible format characters (U+200B-U+200D, U+2060-U+2065, U+206A-U+206F) and the byte order
// mark U+FEFF. An empty field is clean.
bool isCleanField(std::string_view text);

// A web address's host, as every check below takes it: a registered name (labels of letters, digits and '-'
// joined by dots, no label starting or ending with '-'; an internationalised name only in its ASCII "xn--"
// form), a four-part IPv4 address or a bracketed IPv6 address; then, if any, ':' and a port up to 65535.

// Where a picture may be fetched from: a clean http or https address with such a host (a user part before
// it is allowed: the transfer takes it as credentials).
bool isPictureAddress(std::string_view text);

// A store's own link: a clean market://, itms-apps:// or itms-appss:// address with something after the
// scheme.
bool isStoreLink(std::string_view text);

// What a host may be asked to open: a clean http or https address naming no user ("user@") with such a host
// (so nothing a browser or xdg-open would read as an option or a shell would read as a command), or a store
// link.
bool isOpenableAddress(std::string_view text);

}  // namespace porcamo::online
