// The one rule for addresses that come from outside the game (the promotion server's replies) and for what
// any host is asked to open. Plain code with no engine, so that every host can link it; the Java host keeps
// a line-for-line copy (host/java/org/gamehost/cpp/AddressRule.java) that the same table test runs.
#pragma once
#include <string_view>

namespace porcamo::online {

// A field of a reply as the game may keep it: valid UTF-8 (no overlong form, no surrogate, nothing past
// U+10FFFF) holding no control character (U+0000-U+001F, U+007F-U+009F) and no space (U+0020 and the
// other Unicode space, line and paragraph separators). An empty field is clean.
bool isCleanField(std::string_view text);

// Where a picture may be fetched from: a clean http or https address with a host.
bool isPictureAddress(std::string_view text);

// A store's own link: a clean market://, itms-apps:// or itms-appss:// address with something after the
// scheme.
bool isStoreLink(std::string_view text);

// What a host may be asked to open: a clean http or https address naming no user ("user@") and whose host
// does not start with '-' (a browser or xdg-open would read it as an option), or a store link.
bool isOpenableAddress(std::string_view text);

}  // namespace porcamo::online
