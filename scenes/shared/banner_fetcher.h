// The promotion banner of a scene: the banner's addresses from the promotion server, then its picture, placed
// at the top of the scene in place of the last one and fitted into the banner's box there. A scene holds one
// as a member; the requests are bound to the scene's life, and a reply is dropped unless the scene still
// wants it when it arrives and no later fetch has replaced its request.
#pragma once
#include <functional>
#include <string>

#include "engine/base/types.h"
#include "online/banner_reply.h"

namespace eng {
class Layer;
struct HttpResponse;
}  // namespace eng

class BannerFetcher {
public:
    // The banner's box: the top of the screen, its whole width and the room the layouts leave the banner there
    // (the title's top margin; the play scene's clear panel sits as much lower). A picture larger than the box
    // is shrunk into it; one that fits keeps its size, centred at the top.
    static constexpr float kBoxHeight = 110;
    // `scene` shows the banner where `place` says; `wanted` tells, when a reply arrives, whether the scene
    // still takes it (for example: it is the running scene and is not being left).
    BannerFetcher(eng::Layer& scene, porcamo::online::BannerPlace place, std::function<bool()> wanted);

    // Forgets the last addresses and asks for the banner's; nothing is sent when no server is configured. The
    // replies of an earlier fetch still in flight are dropped from now on.
    void fetch(eng::Size visible);
    // Whether a picture arriving from now on shows at once (the play scene's, once its banner is up).
    void setShowsAtOnce(bool shown) { place_.shown = shown; }

    // The replies as they are read once the scene has taken them: the addresses (then the picture's request),
    // and the picture, placed. The fuzzing feeds them directly.
    void onAddressReply(const eng::HttpResponse& response);
    void onPictureReply(const eng::HttpResponse& response);

    const std::string& imageUrl() const { return imageUrl_; }
    const std::string& linkUrl() const { return linkUrl_; }
    // Whether the banner's picture is on the scene (for test drivers, which wait on it before a tap).
    bool placed() const;
    // Hands the banner's link to the host, which opens it.
    void openLink() const;

    // Tests only: addresses as if the address reply had brought them, with no request.
    void setAddressesForTesting(std::string imageUrl, std::string linkUrl);

private:
    void fetchPicture();
    // Shrinks the placed picture into the box, at the top centre.
    void fitIntoBox();

    eng::Layer& scene_;
    porcamo::online::BannerPlace place_;
    std::function<bool()> wanted_;
    eng::Size visible_;
    unsigned fetches_ = 0;  // the replies of fetch number fetches_ only are taken
    std::string imageUrl_;
    std::string linkUrl_;
};
