// Request addresses and reply readers of the promotion protocol.
#include "online/promotion_protocol.h"

#include <limits>

#include "engine/render/image.h"
#include "engine/services/http.h"
#include "online/address_rule.h"
#include "state/game_settings.h"

namespace porcamo::online {
namespace {

// The two strings are joined as they are, so the configured base has to end with whatever
// separator the address needs. An empty base gives an empty string instead of a relative address
// such as "getTweetURL.php?aid=…".
std::string onBase(const std::string& pathAndQuery) {
    const std::string& base = settings::promotionServerBase();
    return base.empty() ? std::string() : base + pathAndQuery;
}

// hasOwner travels beside owner because an expired weak_ptr cannot tell "no owner was given" from
// "the owner is gone".
eng::HttpRequest requestOf(const std::string& url, std::weak_ptr<void> owner, bool hasOwner,
                           std::function<void(const eng::HttpResponse&)> done, size_t maxBytes) {
    eng::HttpRequest request;
    request.url = url;
    request.owner = std::move(owner);
    request.hasOwner = hasOwner;
    request.onComplete = std::move(done);
    request.maxBodyBytes = maxBytes;
    return request;
}

}  // namespace

std::string newReleaseAddress() {
    return onBase(std::string("getNewRelease.php?osid=") + settings::kPlatformCode + "&aid=" + settings::kAppId);
}

std::string tweetUrlAddress() { return onBase(std::string("getTweetURL.php?aid=") + settings::kAppId); }

std::string bannerUrlAddress() {
    return onBase(std::string("getBannerURL.php?osid=") + settings::kPlatformCode + "&aid=" + settings::kAppId);
}

void sendRequest(const std::string& url, std::weak_ptr<void> owner, bool hasOwner,
                 std::function<void(const eng::HttpResponse&)> done, size_t maxBytes) {
    eng::HttpClient::getInstance()->send(requestOf(url, std::move(owner), hasOwner, std::move(done), maxBytes));
}

void sendPictureRequest(const std::string& url, std::weak_ptr<void> owner,
                        std::function<void(const eng::HttpResponse&)> done) {
    // hasOwner is fixed to true, so unlike sendRequest there is no form without an owner: the
    // caller passes one that is alive.
    eng::HttpRequest request = requestOf(url, std::move(owner), true, std::move(done), eng::image::kMaxEncodedBytes);
    request.prepare = decodePictureReply;
    eng::HttpClient::getInstance()->send(std::move(request));
}

void decodePictureReply(eng::HttpResponse& response) {
    const std::vector<unsigned char> bytes(response.body.begin(), response.body.end());
    response.prepared = eng::image::DecodedImage::decodeBytes(bytes, {kBannerMaxWidth, kBannerMaxHeight});
    response.body.clear();  // the pixels are all the completion needs
    response.body.shrink_to_fit();
}

std::shared_ptr<eng::image::DecodedImage> decodedPicture(const eng::HttpResponse& response) {
    if (!response.succeeded) return nullptr;
    // The cast is unchecked, so this may only be given replies to sendPictureRequest, whose
    // prepare step stores a DecodedImage here. A null prepared stays null.
    return std::static_pointer_cast<eng::image::DecodedImage>(response.prepared);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    // For "a|" start becomes 2, the size of the text, and the loop ends without an empty last
    // field. storeLinks and bannerAddresses then see one field and stop at their size test.
    while (start < text.size()) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

bool replyText(const eng::HttpResponse* response, std::string& text) {
    // Cleared before the checks, so a failed reply cannot leave the text of an earlier one behind.
    text.clear();
    if (!response || !response->succeeded) return false;
    text.assign(response->body.begin(), response->body.end());
    // A server may end its body with a line end, as a text file does; anything more stays in the last field.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    else if (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // Tested after the line end is cut, so "error\n" and a body of only "\n" are refused too. For
    // "error" the word is still in text: go by the return value.
    return !text.empty() && text != "error";
}

int32_t readAppCount(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    // One sign at most is stepped over: "-12" reads as -12, while "+-5" stops at the second sign
    // and gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    // 2147483648, one above the largest int32_t, so that its negation is exactly the smallest one.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding the value at each digit keeps the next value * 10 well inside 64 bits, however
        // long the run of digits is.
        if (value > kLimit) value = kLimit;
    }
    if (negative) return static_cast<int32_t>(-value);
    // Only the positive side needs the step down: "2147483648" gives 2147483647, and "-2147483648"
    // has already returned unchanged.
    return static_cast<int32_t>(value == kLimit ? kLimit - 1 : value);
}

bool isPlausibleAppCount(int32_t count) { return count >= 0 && count <= kMaxAppCount; }

std::string storeLinks(const std::string& body) {
    const std::vector<std::string> fields = split(body, '|');
    std::string links;
    if (fields.size() < 2) return links;
    // Each field is judged by itself, so "NON|" followed by an openable address gives just the
    // Android line.
    if (fields[0] != "NON" && isOpenableAddress(fields[0])) links += "\nios:" + fields[0];
    if (fields[1] != "NON" && isOpenableAddress(fields[1])) links += "\nAndroid:" + fields[1];
    return links;
}

bool bannerAddresses(const std::string& body, std::string& imageUrl, std::string& linkUrl) {
    // The outputs are emptied before body is read, so body must not be one of the two strings.
    imageUrl.clear();
    linkUrl.clear();
    const std::vector<std::string> fields = split(body, '|');
    if (fields.size() < 2 || !isPictureAddress(fields[0]) || !isOpenableAddress(fields[1])) return false;
    imageUrl = fields[0];
    linkUrl = fields[1];
    return true;
}

}  // namespace porcamo::online
