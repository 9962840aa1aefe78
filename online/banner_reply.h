// The promotion banner's two replies as every scene that shows a banner takes them: the addresses to fetch,
// then the picture placed at the top of the scene.
#pragma once
#include <string>

#include "engine/base/types.h"

namespace eng {
class Node;
struct HttpResponse;
}  // namespace eng

namespace porcamo::online {

// The banner-address reply: true, with both addresses read, when it names a picture and a link to fetch.
bool readBannerReply(const eng::HttpResponse& response, std::string& imageUrl, std::string& linkUrl);

// Where a scene keeps its banner: its texture's cache key (one banner texture at a time per key), its z-order
// and tag among the scene's children, and whether it shows at once.
struct BannerPlace {
    const char* textureKey;
    int z;
    int tag;
    bool shown;
};

// Puts the picture of a banner-picture reply at the top centre of a scene of size `visible`, in place of the
// scene's child tagged place.tag. False, with the scene unchanged, for a failed reply or a body that is not a
// picture the decoder takes.
bool placeBanner(eng::Node& scene, eng::Size visible, const eng::HttpResponse& response, const BannerPlace& place);

}  // namespace porcamo::online
