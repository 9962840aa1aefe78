// The game's address rule (online/address_rule.h) on the host's side, step for step the same: what a host
// may be asked to open. Java strings are UTF-16, so text that is not valid Unicode shows here as an unpaired
// surrogate, where the game sees bytes that are not UTF-8.
package org.gamehost.cpp;

final class AddressRule {
    private AddressRule() {}

    private static final String[] STORE_SCHEMES = {"market://", "itms-apps://", "itms-appss://"};

    // Valid Unicode holding no control character (U+0000-U+001F, U+007F-U+009F) and no space (U+0020 and
    // the other space, line and paragraph separators).
    static boolean isCleanField(String text) {
        if (text == null) return false;
        for (int i = 0; i < text.length();) {
            final char c = text.charAt(i);
            int cp = c;
            if (Character.isHighSurrogate(c)) {
                if (i + 1 >= text.length() || !Character.isLowSurrogate(text.charAt(i + 1))) return false;
                cp = Character.toCodePoint(c, text.charAt(i + 1));
            } else if (Character.isLowSurrogate(c)) {
                return false;
            }
            if (Character.isISOControl(cp) || Character.isSpaceChar(cp) || Character.isWhitespace(cp)) return false;
            i += Character.charCount(cp);
        }
        return true;
    }

    // A store's own link with something after the scheme.
    static boolean isStoreLink(String text) {
        if (text == null) return false;
        for (String scheme : STORE_SCHEMES) {
            if (startsWithNoCase(text, scheme)) return text.length() > scheme.length() && isCleanField(text);
        }
        return false;
    }

    // A clean http or https address naming no user and whose host does not start with '-', or a store link.
    static boolean isOpenableAddress(String text) {
        if (isStoreLink(text)) return true;
        if (text == null || !isCleanField(text)) return false;
        int start;
        if (startsWithNoCase(text, "http://")) {
            start = 7;
        } else if (startsWithNoCase(text, "https://")) {
            start = 8;
        } else {
            return false;
        }
        int end = text.length();
        for (int i = start; i < text.length(); ++i) {
            final char c = text.charAt(i);
            if (c == '/' || c == '?' || c == '#') {
                end = i;
                break;
            }
        }
        final String authority = text.substring(start, end);
        if (authority.indexOf('@') >= 0) return false;
        // An IPv6 literal keeps the colons inside its brackets.
        final int close = authority.lastIndexOf(']');
        final int colon = authority.indexOf(':', Math.max(close, 0));
        final String host = colon < 0 ? authority : authority.substring(0, colon);
        return !host.isEmpty() && host.charAt(0) != '-';
    }

    private static boolean startsWithNoCase(String text, String prefix) {
        return text.regionMatches(true, 0, prefix, 0, prefix.length());
    }
}
