// The game's address rule (online/address_rule.h) on the host's side, step for step the same: what a host
// may be asked to open. Java strings are UTF-16, so text that is not valid Unicode shows here as an unpaired
// surrogate, where the game sees bytes that are not UTF-8.
package org.gamehost.cpp;

final class AddressRule {
    private AddressRule() {}

    private static final String[] STORE_SCHEMES = {"market://", "itms-apps://", "itms-appss://"};

    // Valid Unicode holding no control character (U+0000-U+001F, U+007F-U+009F), no space (U+0020 and the
    // other space, line and paragraph separators) and none of the invisible characters that change how the
    // text around them reads: bidi marks and controls, zero-width characters, the byte order mark.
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
            if (Character.isISOControl(cp) || Character.isSpaceChar(cp) || Character.isWhitespace(cp)
                || isInvisibleFormat(cp)) {
                return false;
            }
            i += Character.charCount(cp);
        }
        return true;
    }

    // The bidi marks, embeddings, overrides and isolates (a link that shows "gnp.exe" backwards), the
    // zero-width characters and the byte order mark.
    private static boolean isInvisibleFormat(int cp) {
        return cp == 0x061C || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E)
            || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF;
    }

    // A store's own link with something after the scheme.
    static boolean isStoreLink(String text) {
        if (text == null) return false;
        for (String scheme : STORE_SCHEMES) {
            if (startsWithNoCase(text, scheme)) return text.length() > scheme.length() && isCleanField(text);
        }
        return false;
    }

    // A clean http or https address naming no user, whose host is a registered name, an IPv4 address or a
    // bracketed IPv6 address with an optional port; or a store link.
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
        // A user part shows one host and opens another.
        return authority.indexOf('@') < 0 && isHostAndPort(authority);
    }

    // The host, then nothing or ':' and a port of 1-5 digits up to 65535; an IPv6 literal keeps the colons
    // inside its brackets.
    private static boolean isHostAndPort(String authority) {
        final int close = authority.lastIndexOf(']');
        final int colon = authority.indexOf(':', Math.max(close, 0));
        final String host = colon < 0 ? authority : authority.substring(0, colon);
        final boolean hostOk;
        if (host.startsWith("[")) {
            hostOk = host.length() > 2 && host.endsWith("]") && isIpv6(host.substring(1, host.length() - 1));
        } else {
            hostOk = isIpv4(host) || isRegisteredName(host);
        }
        if (!hostOk) return false;
        if (colon < 0) return true;
        final String port = authority.substring(colon + 1);
        if (port.isEmpty() || port.length() > 5) return false;
        int value = 0;
        for (int i = 0; i < port.length(); ++i) {
            final char c = port.charAt(i);
            if (!isDigit(c)) return false;
            value = value * 10 + (c - '0');
        }
        return value <= 65535;
    }

    // Four decimal parts of 0-255; a part with a leading zero is refused, as some readers take it as octal.
    private static boolean isIpv4(String text) {
        int parts = 0;
        int i = 0;
        for (;;) {
            final int start = i;
            int value = 0;
            while (i < text.length() && isDigit(text.charAt(i)) && i - start < 3)
                value = value * 10 + (text.charAt(i++) - '0');
            final int length = i - start;
            if (length == 0 || value > 255 || (length > 1 && text.charAt(start) == '0')) return false;
            ++parts;
            if (i == text.length()) return parts == 4;
            if (text.charAt(i) != '.' || parts == 4) return false;
            ++i;
        }
    }

    // Eight groups of 1-4 hex digits (the last two may be an IPv4 address), one "::" at most, no zone.
    private static boolean isIpv6(String text) {
        int groups = 0;
        boolean elided = false;
        int i = 0;
        if (text.startsWith("::")) {
            elided = true;
            i = 2;
        } else if (text.startsWith(":")) {
            return false;
        }
        while (i < text.length()) {
            final int end = text.indexOf(':', i);
            final String piece = end < 0 ? text.substring(i) : text.substring(i, end);
            if (end < 0 && piece.indexOf('.') >= 0) {
                if (!isIpv4(piece)) return false;
                groups += 2;
                break;
            }
            if (piece.isEmpty() || piece.length() > 4) return false;
            for (int k = 0; k < piece.length(); ++k) {
                if (!isHexDigit(piece.charAt(k))) return false;
            }
            ++groups;
            if (end < 0) break;
            i = end + 1;
            if (i == text.length()) return false;
            if (text.charAt(i) == ':') {
                if (elided) return false;
                elided = true;
                ++i;
            }
        }
        return elided ? groups <= 7 : groups == 8;
    }

    // Labels of 1-63 ASCII letters, digits and '-', not starting or ending with '-', joined by dots, 253
    // characters at most; a last label that is a number would make a browser read the name as IPv4.
    private static boolean isRegisteredName(String text) {
        if (text.isEmpty() || text.length() > 253) return false;
        String last = "";
        for (int start = 0;;) {
            final int end = text.indexOf('.', start);
            final String label = end < 0 ? text.substring(start) : text.substring(start, end);
            if (label.isEmpty() || label.length() > 63 || label.startsWith("-") || label.endsWith("-")) return false;
            for (int k = 0; k < label.length(); ++k) {
                final char c = label.charAt(k);
                if (!isLetterOrDigit(c) && c != '-') return false;
            }
            last = label;
            if (end < 0) break;
            start = end + 1;
        }
        return !isNumberLabel(last);
    }

    // All digits, or "0x" and hex digits.
    private static boolean isNumberLabel(String label) {
        final boolean hex =
            label.length() >= 2 && label.charAt(0) == '0' && (label.charAt(1) == 'x' || label.charAt(1) == 'X');
        final String digits = hex ? label.substring(2) : label;
        if (!hex && digits.isEmpty()) return false;
        for (int k = 0; k < digits.length(); ++k) {
            final char c = digits.charAt(k);
            if (!(hex ? isHexDigit(c) : isDigit(c))) return false;
        }
        return true;
    }

    // ASCII only: Character.isDigit and isLetter would take other scripts' digits and letters.
    private static boolean isDigit(char c) { return c >= '0' && c <= '9'; }

    private static boolean isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    private static boolean isLetterOrDigit(char c) {
        return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }

    private static boolean startsWithNoCase(String text, String prefix) {
        return text.regionMatches(true, 0, prefix, 0, prefix.length());
    }
}
