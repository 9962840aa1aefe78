// One HTTP/1.x request head read from the bytes a client sent, strictly and within fixed bounds: the request
// line and the header lines up to the blank line, nothing of a body.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace promoserver {

struct HeadLimits {
    size_t maxBytes = 16 * 1024;  // the request line, the headers and the blank line
    size_t maxHeaders = 64;
};

struct Request {
    std::string method;                                        // "GET"
    std::string path;                                          // "/getBannerURL.php", percent escapes left as sent
    std::map<std::string, std::string> query;                  // decoded names and values; the first of a name wins
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, values trimmed
    bool http10 = false;
    // The value of a header (empty when absent) and how many times it came.
    std::string header(std::string_view name) const;
    size_t count(std::string_view name) const;
    // Whether the client lets the connection stay open after the reply.
    bool keepAlive() const;
};

enum class HeadStatus {
    Incomplete,  // more bytes may complete it
    Done,        // `consumed` bytes hold the head
    Bad,         // not a well-formed request (400)
    TooLarge,    // over the limits (431)
};

// Reads the head at the start of `bytes`. Lines end with CRLF or LF.
HeadStatus parseHead(std::string_view bytes, const HeadLimits& limits, Request& out, size_t& consumed);

}  // namespace promoserver
