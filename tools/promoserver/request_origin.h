// What a request tells the server about how the client reached it, read strictly: the server's own address as
// the client wrote it (Host, and the scheme a TLS front passes on), and the header names a cross-origin page
// asks to send. Anything not well formed is refused whole, never repaired.
#pragma once
#include <string>

namespace promoserver {

// "http://HOST/" (or "https://HOST/" when forwardedProto is exactly "https"), when host is a well-formed
// authority: a DNS name, an IPv4 address or a bracketed IPv6 address, with an optional port 1 … 65535, and
// nothing else (no user part, path, spaces or '|'). Empty otherwise.
std::string baseFromHost(const std::string& host, const std::string& forwardedProto);

// The header names of a preflight's Access-Control-Request-Headers ("x-a, content-type"), normalised to
// "x-a, content-type"; empty when the value is empty or anything in it is not a header name.
std::string requestedHeaderNames(const std::string& value);

}  // namespace promoserver
