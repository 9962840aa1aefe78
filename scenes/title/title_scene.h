// The title: start, the maker's other apps (with a new-release badge), how-to-play pages, share, the sound toggle
// and, on tall screens, the promotion banner. Asks for a full-screen advertisement whenever it has come on screen,
// except the first time after launch.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/scene.h"
#include "engine/core/touch.h"
#include "scenes/shared/banner_fetcher.h"
#include "scenes/shared/help_overlay.h"
#include "scenes/title/title_nodes.h"

namespace eng {
class Sprite;
class MenuItem;
struct HttpResponse;
}  // namespace eng

class TitleScene : public eng::Layer {
public:
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<TitleScene> create();
    ~TitleScene() override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onTouchesEnded(const std::vector<eng::Touch>& touches);

    void tapStart(eng::Node* sender);
    void tapOsusume(eng::Node* sender);
    void tapHelp(eng::Node* sender);
    void tapTwitter(eng::Node* sender);
    void tapSound(eng::Node* sender);
    void soundPlay(std::string path);

    // The promotion server's requests, started at the end of the build; they live with the rest of the scene's
    // online members.
    void startServerRequests();
    void execGetHttpRequestGetNewRelease();
    // The app count's reply, once the request has found this title still current (the fuzzing feeds it).
    void onHttpRequestCompletedGetNewRelease(const eng::HttpResponse& response);
    void execGetHttpRequestGetTweetURL();

    // The title layer of the running scene, or null; and what the headless driver's dump shows of it.
    static TitleScene* running();
    nlohmann::json dumpState() const;

    // The how-to-play overlay and the promotion banner (on tall screens).
    HelpOverlay help;
    BannerFetcher bannerFetcher{
        *this, {"promotion:title-banner", porcamo::title::z::kBanner, porcamo::title::kBannerTag, true}, [this] {
            return promotionReplyWanted();
        }};
    bool helpShown = false;
    eng::Sprite* newReleaseBadge = nullptr;
    bool newReleaseShown = false;
    int newReleaseCount = 0;
    bool busy = false;
    eng::Size visibleSize;
    float bottomMargin = 0;
    float topMargin = 0;
    bool bannerEnabled = false;
    bool showBottomStrip = false;
    eng::MenuItem* musicToggle = nullptr;

    // The buttons, for the driver's dump and the tests (scene positions: each sits alone in a menu at 0, 0).
    eng::MenuItem* startItem = nullptr;
    eng::MenuItem* osusumeItem = nullptr;
    eng::MenuItem* helpItem = nullptr;
    eng::MenuItem* twitterItem = nullptr;
    eng::Sprite* titleName = nullptr;

private:
    // A promotion reply may act on this scene: the title is the current scene.
    bool promotionReplyWanted() const;
    void toggleSound();
    // The title's own buttons take no keyboard focus while the how-to-play pages lock them.
    void setButtonsFocusable(bool focusable);
};
