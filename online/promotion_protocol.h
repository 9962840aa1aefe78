// The promotion server's requests and the reading of its replies, shared by the scenes that ask it. Every
// reader takes the reply as it came (any bytes, any size) and never throws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
struct HttpResponse;
namespace image {
class DecodedImage;
}
}  // namespace eng

namespace porcamo::online {

// Text replies are a number or two addresses: anything longer is not a reply of this server.
inline constexpr size_t kMaxTextReplyBytes = 64u << 10;

// The request addresses, on the configured base; empty when no server is configured.
std::string newReleaseAddress();
std::string tweetUrlAddress();
std::string bannerUrlAddress();

// Sends a GET of url; done runs on the main thread unless owner (when given) has been destroyed by then.
// Bodies over maxBytes fail like any other transfer.
void sendRequest(const std::string& url, std::weak_ptr<void> owner, bool hasOwner,
                 std::function<void(const eng::HttpResponse&)> done, size_t maxBytes = kMaxTextReplyBytes);

// The largest banner picture taken: twice the design's width (the banner fills the width at the game's
// content scale of 2) and a quarter of its height. A larger one is refused before it is decoded.
inline constexpr int kBannerMaxWidth = 960;
inline constexpr int kBannerMaxHeight = 240;

// The banner picture's GET: its body (up to 8 MiB) is decoded off the frame thread, so that the completion on
// the main thread only makes the texture.
void sendPictureRequest(const std::string& url, std::weak_ptr<void> owner,
                        std::function<void(const eng::HttpResponse&)> done);
// The transfer-thread step of a picture reply: the decoded picture into response.prepared (none when the
// body is not a picture the decoder takes).
void decodePictureReply(eng::HttpResponse& response);
// The picture a picture reply carries, decoded; null for a failed reply or one that is not a picture.
std::shared_ptr<eng::image::DecodedImage> decodedPicture(const eng::HttpResponse& response);

// The fields of text up to each separator, as a stream's get-line reads them: "a|b" → a, b; "|b" → "", b;
// "a||b" → a, "", b; "a|" → a; "" → nothing.
std::vector<std::string> split(const std::string& text, char separator);

// The common start of every text reply: false for no response, a failure, an empty body or "error";
// otherwise the body's bytes as text. One line end at the end of the body (CR LF, LF or CR) is not part of
// the reply.
bool replyText(const eng::HttpResponse* response, std::string& text);

// The app count: leading spaces and a sign, then the digits up to the first non-digit; no digits → 0. A
// number beyond 32 bits is held at the nearest 32-bit value.
int32_t readAppCount(const std::string& text);

// The most apps a maker's count may name: far above one maker's own catalogue, so an honest count always
// passes. The count is kept as acknowledged and the badge shows only for a larger one, so a count such as
// 2147483647, once kept, would hide the badge for good, and a negative one would put it up for any reply.
inline constexpr int32_t kMaxAppCount = 10000;
// Whether a count read from the server may be believed: 0 to kMaxAppCount. Any other is as no reply.
bool isPlausibleAppCount(int32_t count);

// The store-link text appended to share texts: "\nios:" + the first field unless it is "NON", then
// "\nAndroid:" + the second unless it is "NON". A field that is missing or not an address a host may open
// (online/address_rule.h: a web address or the store's own link) adds nothing.
std::string storeLinks(const std::string& body);

// The banner reply's picture and link addresses; false (both empty) unless there are two fields, the first
// a picture address and the second one a host may open (online/address_rule.h), so that nothing else is
// fetched and no banner can open anything else.
bool bannerAddresses(const std::string& body, std::string& imageUrl, std::string& linkUrl);

}  // namespace porcamo::online
