// The address rule's cases, shared by the game's own check and the Java host's copy so that both are held
// to one table.
#pragma once
#include <string>
#include <vector>

namespace porcamo::test {

struct AddressCase {
    std::string text;     // the bytes as they came from the server
    std::u16string java;  // the same text as the Java host gets it; for bytes that are not UTF-8, each stray
                          // byte is an unpaired surrogate (text that is not Unicode)
    bool clean;           // a field the game keeps
    bool picture;         // fetched as a picture
    bool openable;        // a host may be asked to open it
};

// A code point below U+10000 in UTF-8, as the game gets it (the Java host gets it as one UTF-16 unit).
inline std::string utf8Of(char32_t cp) {
    if (cp < 0x80) return std::string(1, static_cast<char>(cp));
    if (cp < 0x800) return {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    return {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))};
}

inline const std::vector<AddressCase> kAddressCases = [] {
    std::vector<AddressCase> cases = {
        {"market://details?id=x", u"market://details?id=x", true, false, true},
        {"itms-apps://apps.apple.com/app/id1", u"itms-apps://apps.apple.com/app/id1", true, false, true},
        {"itms-appss://apps.apple.com/app/id1", u"itms-appss://apps.apple.com/app/id1", true, false, true},
        {"MARKET://details?id=x", u"MARKET://details?id=x", true, false, true},
        {"https://ok.example/a", u"https://ok.example/a", true, true, true},
        {"HTTP://OK.EXAMPLE:8080/a?b=c#d", u"HTTP://OK.EXAMPLE:8080/a?b=c#d", true, true, true},
        {"http://[::1]:8/b.png", u"http://[::1]:8/b.png", true, true, true},
        {"https://ok.example/\xE7\x8C\xAB", u"https://ok.example/\u732B", true, true, true},
        {"http://-h", u"http://-h", true, false, false},
        {"http://127.0.0.1@-h/", u"http://127.0.0.1@-h/", true, false, false},
        {"https://user@ok.example/", u"https://user@ok.example/", true, true, false},
        // The host: a registered name, IPv4 or bracketed IPv6, and a port that is a port. The addresses the game
        // itself sends first: the store, the loopback test server, the share page.
        {"https://play.google.com/store/apps/details?id=net.velkora.tamblin&hl=ja",
         u"https://play.google.com/store/apps/details?id=net.velkora.tamblin&hl=ja", true, true, true},
        {"http://127.0.0.1:8125/banner.png", u"http://127.0.0.1:8125/banner.png", true, true, true},
        {"http://localhost:65535", u"http://localhost:65535", true, true, true},
        {"https://twitter.com/intent/tweet?text=Level%207", u"https://twitter.com/intent/tweet?text=Level%207", true,
         true, true},
        {"https://xn--r8jz45g.xn--zckzah/", u"https://xn--r8jz45g.xn--zckzah/", true, true, true},  // ASCII form only
        {"https://\xE7\x8C\xAB.example/", u"https://\u732B.example/", true, false, false},
        {"https://a-b.c0.example/", u"https://a-b.c0.example/", true, true, true},
        {"http://" + std::string(63, 'a') + ".example/", u"http://" + std::u16string(63, u'a') + u".example/", true,
         true, true},
        {"http://" + std::string(64, 'a') + ".example/", u"http://" + std::u16string(64, u'a') + u".example/", true,
         false, false},
        {"http://;rm", u"http://;rm", true, false, false},
        {"http://a;b.example/", u"http://a;b.example/", true, false, false},
        {"http://$(x).example/", u"http://$(x).example/", true, false, false},
        {"http://a_b.example/", u"http://a_b.example/", true, false, false},
        {"http://-a.example/", u"http://-a.example/", true, false, false},
        {"http://a-.example/", u"http://a-.example/", true, false, false},
        {"http://a..example/", u"http://a..example/", true, false, false},
        {"http://ok.example./", u"http://ok.example./", true, false, false},
        {"http://256.0.0.1/", u"http://256.0.0.1/", true, false, false},
        {"http://010.0.0.1/", u"http://010.0.0.1/", true, false, false},  // octal to some readers
        {"http://127.1/", u"http://127.1/", true, false, false},          // 127.0.0.1 to a browser
        {"http://0x7f.1/", u"http://0x7f.1/", true, false, false},
        {"http://1.2.3.4.5/", u"http://1.2.3.4.5/", true, false, false},
        {"http://[1:2:3:4:5:6:7:8]/", u"http://[1:2:3:4:5:6:7:8]/", true, true, true},
        {"http://[::ffff:127.0.0.1]:80/", u"http://[::ffff:127.0.0.1]:80/", true, true, true},
        {"http://[1::]/", u"http://[1::]/", true, true, true},
        {"http://[1:2:3:4:5:6:7:8:9]/", u"http://[1:2:3:4:5:6:7:8:9]/", true, false, false},
        {"http://[1::2::3]/", u"http://[1::2::3]/", true, false, false},
        {"http://[1:2]/", u"http://[1:2]/", true, false, false},
        {"http://[fe80::1%25eth0]/", u"http://[fe80::1%25eth0]/", true, false, false},
        {"http://[v1.x]/", u"http://[v1.x]/", true, false, false},
        {"http://[]/", u"http://[]/", true, false, false},
        {"http://[::1/", u"http://[::1/", true, false, false},
        {"http://[::1]x/", u"http://[::1]x/", true, false, false},
        {"http://::1/", u"http://::1/", true, false, false},
        {"https://ok.example:-1/", u"https://ok.example:-1/", true, false, false},
        {"https://ok.example:65536/", u"https://ok.example:65536/", true, false, false},
        {"https://ok.example:/", u"https://ok.example:/", true, false, false},
        {"https://ok.example:80:80/", u"https://ok.example:80:80/", true, false, false},
        {"javascript:alert(1)", u"javascript:alert(1)", true, false, false},
        {"file:///etc/passwd", u"file:///etc/passwd", true, false, false},
        {"-oProxyCommand=x", u"-oProxyCommand=x", true, false, false},
        {"http://", u"http://", true, false, false},
        {"http://:80/", u"http://:80/", true, false, false},
        {"market://", u"market://", true, false, false},
        {"", u"", true, false, false},
        {"https://ok.example/a b", u"https://ok.example/a b", false, false, false},
        {"https://ok.example/a\n", u"https://ok.example/a\n", false, false, false},
        {"https://ok.example/a\t", u"https://ok.example/a\t", false, false, false},
        {std::string("https://ok.example/a\0b", 22), std::u16string(u"https://ok.example/a\0b", 22), false, false,
         false},
        {"market://details?id=x\r", u"market://details?id=x\r", false, false, false},
        {"https://ok.example/\xC2\x85", u"https://ok.example/\u0085", false, false, false},        // C1 control
        {"https://ok.example/\xE3\x80\x80", u"https://ok.example/\u3000", false, false, false},    // ideographic space
        {"https://ok.example/\xC2\xA0", u"https://ok.example/\u00A0", false, false, false},        // no-break space
        {"https://ok.example/\xC3\x28", u"https://ok.example/\xDCC3(", false, false, false},       // cut sequence
        {"https://ok.example/\xC0\xAF", u"https://ok.example/\xDCC0\xDCAF", false, false, false},  // overlong '/'
        {"https://ok.example/\xED\xA0\x80", u"https://ok.example/\xD800", false, false, false},    // a surrogate
        {"https://ok.example/\xFF", u"https://ok.example/\xDCFF", false, false, false},
        {"market://details?id=\xF0\x9F\x90", u"market://details?id=\xDCF0\xDC9F\xDC90", false, false, false},
    };
    // The invisible characters that change how the text around them reads (a link that shows "gnp.exe"
    // backwards), refused wherever they stand; their neighbours are ordinary text.
    for (const char32_t cp : {0x061C, 0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E,
                              0x2060, 0x2064, 0x2065, 0x2066, 0x2067, 0x2068, 0x2069, 0x206A, 0x206F, 0xFEFF}) {
        const std::u16string java(1, static_cast<char16_t>(cp));
        cases.push_back({"https://ok.example/" + utf8Of(cp) + "gnp.exe", u"https://ok.example/" + java + u"gnp.exe",
                         false, false, false});
        cases.push_back({"market://details?id=x" + utf8Of(cp), u"market://details?id=x" + java, false, false, false});
        cases.push_back({utf8Of(cp), java, false, false, false});
    }
    for (const char32_t cp : {0x061B, 0x061D, 0x2010, 0x2027, 0x2070, 0xFEFC}) {
        cases.push_back({"https://ok.example/" + utf8Of(cp),
                         u"https://ok.example/" + std::u16string(1, static_cast<char16_t>(cp)), true, true, true});
    }
    return cases;
}();

}  // namespace porcamo::test
