// HTTP spoken by hand over loopback sockets, so a test can send what no well-behaved client would (a body
// with a GET, two Hosts, three requests at once, a head that never ends) and see every byte of the answer.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace promotest {

// A connected blocking socket to 127.0.0.1:port from `source` (another 127.x address is another client),
// whose reads and writes give up after `seconds`; -1 when it cannot connect.
int connectTo(int port, const char* source = "127.0.0.1", double seconds = 3);
// False when the server closed or stopped taking bytes.
bool sendAll(int fd, std::string_view bytes);
// What the server sends until it closes or `seconds` pass with nothing.
std::string readUntilClosed(int fd, double seconds = 3);

struct Reply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};
// The replies one after another in `bytes` (each by its Content-Length, but those to a HEAD, whose places
// are in `toHead`, have no body); a cut-off one is left out.
std::vector<Reply> parseReplies(const std::string& bytes, const std::vector<size_t>& toHead = {});

// An honest client's GET of `target` on a connection of its own: the one reply, or status 0 when none came.
Reply honestGet(int port, const std::string& target, double seconds = 3);

}  // namespace promotest
