// What a request tells the server about how the client reached it, read strictly: the server's own address as
// the client wrote it (Host, taken only when it names this machine), and the header names a cross-origin page
// asks to send; and the configured public address checked. Anything not well formed is refused whole.
#pragma once
#include <string>

namespace promoserver {

// "http://HOST/" when host is a well-formed authority that names this machine: "localhost", an IPv4 address
// in 127.0.0.0/8 or "[::1]", with an optional port 1 … 65535, and nothing else. Empty otherwise: a name
// from the network is never taken on the client's word.
std::string loopbackBaseFromHost(const std::string& host);

// Whether text is a base address for replies: "http://" or "https://", a well-formed authority, then a
// path ending with '/' that holds nothing a reply's field or a URL would read differently (no space,
// control byte, '|', '?', '#', quote or angle bracket).
bool isPublicBase(const std::string& text);

// The header names of a preflight's Access-Control-Request-Headers ("x-a, content-type"), normalised to
// "x-a, content-type"; empty when the value is empty or anything in it is not a header name.
std::string requestedHeaderNames(const std::string& value);

}  // namespace promoserver
