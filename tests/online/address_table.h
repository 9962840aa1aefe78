// The address rule's cases, shared by the game's own check and the Java host's copy so that both are held
// to one table.
#pragma once
#include <string>

namespace porcamo::test {

struct AddressCase {
    std::string text;     // the bytes as they came from the server
    std::u16string java;  // the same text as the Java host gets it; for bytes that are not UTF-8, each stray
                          // byte is an unpaired surrogate (text that is not Unicode)
    bool clean;           // a field the game keeps
    bool picture;         // fetched as a picture
    bool openable;        // a host may be asked to open it
};

inline const AddressCase kAddressCases[] = {
    {"market://details?id=x", u"market://details?id=x", true, false, true},
    {"itms-apps://apps.apple.com/app/id1", u"itms-apps://apps.apple.com/app/id1", true, false, true},
    {"itms-appss://apps.apple.com/app/id1", u"itms-appss://apps.apple.com/app/id1", true, false, true},
    {"MARKET://details?id=x", u"MARKET://details?id=x", true, false, true},
    {"https://ok.example/a", u"https://ok.example/a", true, true, true},
    {"HTTP://OK.EXAMPLE:8080/a?b=c#d", u"HTTP://OK.EXAMPLE:8080/a?b=c#d", true, true, true},
    {"http://[::1]:8/b.png", u"http://[::1]:8/b.png", true, true, true},
    {"https://ok.example/\xE7\x8C\xAB", u"https://ok.example/\u732B", true, true, true},
    {"http://-h", u"http://-h", true, true, false},
    {"http://127.0.0.1@-h/", u"http://127.0.0.1@-h/", true, true, false},
    {"https://user@ok.example/", u"https://user@ok.example/", true, true, false},
    {"https://ok.example:-1/", u"https://ok.example:-1/", true, true, true},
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
    {std::string("https://ok.example/a\0b", 22), std::u16string(u"https://ok.example/a\0b", 22), false, false, false},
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

}  // namespace porcamo::test
