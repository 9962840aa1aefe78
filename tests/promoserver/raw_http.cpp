// Hand-spoken HTTP over loopback (see raw_http.h).
#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace promotest {

int connectTo(int port, const char* source, double seconds) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    timeval tv{static_cast<time_t>(seconds), static_cast<suseconds_t>((seconds - static_cast<long>(seconds)) * 1e6)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string readUntilClosed(int fd, double seconds) {
    timeval tv{static_cast<time_t>(seconds), static_cast<suseconds_t>((seconds - static_cast<long>(seconds)) * 1e6)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string out;
    char buffer[65536];
    while (true) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

std::vector<Reply> parseReplies(const std::string& bytes, const std::vector<size_t>& toHead) {
    std::vector<Reply> replies;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find("\r\n\r\n", at);
        if (end == std::string::npos || bytes.compare(at, 9, "HTTP/1.1 ") != 0) break;
        Reply r;
        r.status = std::atoi(bytes.c_str() + at + 9);
        size_t line = bytes.find("\r\n", at) + 2;
        while (line < end + 2) {
            const size_t next = bytes.find("\r\n", line);
            const std::string text = bytes.substr(line, next - line);
            line = next + 2;
            const size_t colon = text.find(':');
            if (colon == std::string::npos) continue;
            std::string name = text.substr(0, colon);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const size_t value = text.find_first_not_of(' ', colon + 1);
            r.headers[name] = value == std::string::npos ? "" : text.substr(value);
        }
        const bool head = std::find(toHead.begin(), toHead.end(), replies.size()) != toHead.end();
        const size_t length = r.headers.count("content-length") && !head ? std::stoul(r.headers["content-length"]) : 0;
        if (end + 4 + length > bytes.size()) break;
        r.body = bytes.substr(end + 4, length);
        replies.push_back(r);
        at = end + 4 + length;
    }
    return replies;
}

Reply honestGet(int port, const std::string& target, double seconds) {
    const int fd = connectTo(port, "127.0.0.1", seconds);
    if (fd < 0) return {};
    std::string bytes;
    if (sendAll(fd, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"))
        bytes = readUntilClosed(fd, seconds);
    ::close(fd);
    const std::vector<Reply> replies = parseReplies(bytes);
    return replies.size() == 1 ? replies[0] : Reply{};
}

}  // namespace promotest
