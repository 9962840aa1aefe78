// The title scene: its build for short and tall screens, the sound toggle, the buttons and their guards, and the
// advertisement on every appearance but the first after launch. Its server requests and sharing are in online/.
#include "scenes/title/title_scene.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/director.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "engine/services/audio.h"
#include "online/host_requests.h"
#include "scenes/shared/save_notice.h"
#include "scenes/shared/screen_layout.h"
#include "state/common_item.h"
#include "state/navigation.h"
#include "state/progress.h"
#include "state/running_layer.h"
#include "state/sound_effect.h"

namespace {
namespace z = porcamo::title::z;
using porcamo::title::kBannerTag;
constexpr const char* kButtonSound = "sound/button1.ogg";
constexpr const char* kTitleMusic = "sound/title.ogg";
}  // namespace

std::shared_ptr<eng::Scene> TitleScene::createScene() { return eng::sceneWith(create()); }

std::shared_ptr<TitleScene> TitleScene::create() { return eng::createLayer<TitleScene>(); }

// The listener added in `init` is registered under `this` and its callback holds a bare pointer to
// the title, so it has to be removed before the object is gone.
TitleScene::~TitleScene() { eng::Director::getInstance()->touchDispatcher().removeListenersFor(this); }

// Lays the title out from the bottom up: each row's position is computed from the size and
// position of the row below it, so the build order matters. The start button comes first, then the
// row above it, then the share row, and the name takes what height is left.
bool TitleScene::init() {
    if (!eng::Layer::init()) return false;
    CommonItem* ci = CommonItem::sharedCommonItem();

    auto listener = eng::TouchListener::create();
    listener->onTouchesEnded = [this](const std::vector<eng::Touch>& touches) { onTouchesEnded(touches); };
    eng::Director::getInstance()->touchDispatcher().addListener(listener, this);

    const ScreenLayout screen = ScreenLayout::current();
    visibleSize = screen.visible;
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    bottomMargin = screen.bottomMargin;
    topMargin = screen.titleTopMargin;
    bannerEnabled = screen.titleBanner;
    showBottomStrip = screen.tall;

    auto back = eng::Sprite::create("back/Title/Tback.png");
    // Anchored at the middle of its bottom edge, the picture stands exactly on top of the strip,
    // or on the screen's bottom edge when the margin is 0.
    back->setAnchorPoint({0.5f, 0.0f});
    back->setPosition(w / 2, bottomMargin);
    addChild(back, z::kBackground);
    if (showBottomStrip) {
        auto strip = eng::Sprite::create("back/Title/back0.png");
        strip->setAnchorPoint({0.5f, 0.0f});
        strip->setPosition(w / 2, 0);
        addChild(strip, z::kBackground);
    }

    // Each button alone in its own menu at (0, 0), so item positions are scene positions.
    auto addButton = [this](const std::string& normal, const std::string& pressed,
                            void (TitleScene::*tap)(eng::Node*)) {
        // The callback keeps a bare `this`, which holds because the item sits in a menu that is a
        // child of this layer. The pointer handed back owns nothing and is good only while that
        // menu keeps the item.
        auto item = eng::MenuItem::create(normal, pressed, [this, tap](eng::Node* sender) { (this->*tap)(sender); });
        auto menu = eng::Menu::create({item});
        menu->setPosition(0, 0);
        addChild(menu, z::kButtons);
        return item.get();
    };
    // The image language's number is part of the file names, so every language needs its own
    // start, other-apps, how-to and name pictures.
    const std::string index = std::to_string(ci->imageLanguage());
    startItem =
        addButton("back/Title/Start" + index + ".png", "back/Title/Start_Push" + index + ".png", &TitleScene::tapStart);
    const eng::Size ss = startItem->getContentSize();
    // Positions are centres, hence the half height: on a tall screen a button 100 units high would
    // stand at 75 + 15 + 50 = 140, leaving 15 units free above the strip.
    startItem->setPosition(w / 2, bottomMargin + 15 + ss.height / 2);

    osusumeItem =
        addButton("back/Title/Game" + index + ".png", "back/Title/Game_Push" + index + ".png", &TitleScene::tapOsusume);
    const eng::Size os = osusumeItem->getContentSize();
    // Centred in the right half, as the how-to button is in the left: at a width of 480 they stand
    // at x = 360 and x = 120, on the same height.
    osusumeItem->setPosition(w / 2 + w / 4, startItem->getPositionY() + ss.height / 2 + 15 + os.height / 2);

    helpItem =
        addButton("back/Title/Howto" + index + ".png", "back/Title/Howto_Push" + index + ".png", &TitleScene::tapHelp);
    const eng::Size hs = helpItem->getContentSize();
    helpItem->setPosition(w / 4, osusumeItem->getPositionY());

    twitterItem = addButton("back/Title/twitter.png", "back/Title/twitter_white.png", &TitleScene::tapTwitter);
    const eng::Size ts = twitterItem->getContentSize();
    twitterItem->setPosition(ts.width / 2 + 15, helpItem->getPositionY() + hs.height / 2 + 15 + ts.height / 2);

    auto name = eng::Sprite::create("back/Title/Tname" + index + ".png");
    // Screens just taller than 3 : 4 get the margins but little more room: there
    // the name shrinks to fit between the banner's room and the share row, which
    // it would otherwise cover.
    const float nameTop = h - topMargin - 15;
    // Height left for the name, with 15 units kept free above the share row. For example, with h =
    // 700 and a top margin of 110, `nameTop` is 575; a share row whose top is at 400 leaves 160,
    // so a name 200 high is scaled to 0.8 and centred at 575 - 80 = 495.
    const float room = nameTop - (twitterItem->getPositionY() + ts.height / 2 + 15);
    const float nameHeight = name->getContentSize().height;
    // With no room at all the name keeps its full size, since a scale of zero or below would make
    // it vanish or flip. It is never enlarged.
    if (room > 0 && room < nameHeight) name->setScale(room / nameHeight);
    name->setPosition(w / 2, nameTop - nameHeight * name->getScale() / 2);
    titleName = name.get();
    addChild(name, z::kName);

    auto badge = eng::Sprite::create("back/Sinsaku.png");
    // The badge's centre lies 30 units inside the upper left corner of the other-apps button.
    badge->setPosition(osusumeItem->getPositionX() - os.width / 2 + 30,
                       osusumeItem->getPositionY() + os.height / 2 - 30);
    badge->setVisible(false);
    newReleaseBadge = badge.get();
    addChild(badge, z::kBadge);
    newReleaseShown = false;
    newReleaseCount = 0;

    // The saved setting has to be loaded before the toggle is made, because it picks the toggle's
    // picture. 0 means that sound is on.
    ci->soundOff = Progress::soundFlag();
    musicToggle =
        addButton(ci->soundOff == 0 ? "back/Title/music.png" : "back/Title/music_no.png", "", &TitleScene::tapSound);
    musicToggle->setPosition(w - 15 - musicToggle->getContentSize().width / 2, twitterItem->getPositionY());

    // Along the top edge, over the banner and the pages: the first thing to read when saving has stopped.
    porcamo::addSaveNotice(*this, {w / 2, h - 24}, z::kSaveNotice, porcamo::SaveNoticeKind::UnsavedOrEvictable);

    // `mayTap` holds the overlay's taps back while another action is under way, and `closed`
    // undoes what `tapHelp` set: the flag and the buttons' lost focus.
    help.build(*this, visibleSize, bottomMargin, topMargin, z::kHelp,
               {.mayTap = [this] { return !busy; },
                .closed =
                    [this] {
                        helpShown = false;
                        setButtonsFocusable(true);
                    }});

    // Music already playing (back from level selection's own start of it) goes on unchanged.
    porcamo::music::startUnlessPlaying(kTitleMusic, 1.0f);
    porcamo::music::readyEffects(kButtonSound);

    busy = false;
    helpShown = false;
    // Comes last because the requests read `bannerEnabled` and `visibleSize`, and the app count's
    // reply turns on the badge made above. They also bind themselves through `weak_from_this`, so
    // a shared pointer must already own the title here.
    startServerRequests();
    return true;
}

void TitleScene::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    CommonItem* ci = CommonItem::sharedCommonItem();
    // The flag spares a single appearance: launch and a new layout after a screen change set it,
    // and it is cleared here whether or not it was used, so the next appearance asks for the
    // advertisement.
    if (!ci->skipInterstitial) HostBridge::HostRequests::launchInterstitial();
    ci->skipInterstitial = false;
}

void TitleScene::onTouchesEnded(const std::vector<eng::Touch>& touches) {
    if (helpShown) return;
    // Only the first touch that hits the banner acts; the rest of the event is dropped.
    for (const eng::Touch& touch : touches) {
        // The banner is a child of this layer, so its bounding box is in the layer's own space and
        // the touch has to be converted into that space first.
        const eng::Vec2 p = convertToNodeSpace(touch.getLocation());
        // Looked up by tag at each touch, since the picture arrives only with a reply and may be
        // replaced later. Until one is there the lookup gives null and the touch does nothing.
        if (eng::Node* picture = getChildByTag(kBannerTag); picture && picture->getBoundingBox().containsPoint(p)) {
            soundPlay(kButtonSound);
            bannerFetcher.openLink();
            return;
        }
    }
}

// Switches picture, shared flag and audio together. Only turning the sound on is confirmed with
// the button sound.
void TitleScene::toggleSound() {
    CommonItem* ci = CommonItem::sharedCommonItem();
    if (ci->soundOff == 0) {
        musicToggle->setNormalImage("back/Title/music_no.png");
        ci->soundOff = 1;
        eng::AudioEngine::getInstance()->end();
    } else {
        musicToggle->setNormalImage("back/Title/music.png");
        ci->soundOff = 0;
        porcamo::music::start(kTitleMusic, 0.7f);
        porcamo::music::readyEffects(kButtonSound);
        soundPlay(kButtonSound);
    }
    // Saved after either branch, so the next title built reads the same setting back in `init`.
    Progress::setSoundFlag(ci->soundOff);
}

// `busy` is not tested, so the toggle still works during the second in which the share button
// waits for its dialog.
void TitleScene::tapSound(eng::Node*) {
    if (!helpShown) toggleSound();
}

// Uses the five button pointers without a null check, so it may run only once `init` has made them
// all.
void TitleScene::setButtonsFocusable(bool focusable) {
    for (eng::MenuItem* item : {startItem, osusumeItem, helpItem, twitterItem, musicToggle})
        item->setFocusable(focusable);
}

void TitleScene::tapStart(eng::Node*) {
    // `busy` is one guard shared by the start, other-apps, how-to and share buttons. It also stays
    // set while a share is waiting, so a tap on start within that second is dropped.
    if (busy || helpShown) return;
    busy = true;
    soundPlay(kButtonSound);
    // Kept set once the title is on its way out, so a second finger on another
    // button in the same event does nothing.
    if (!Navigation::toSelectLevel(SceneTransition::TiledFade)) busy = false;
}

void TitleScene::tapOsusume(eng::Node*) {
    if (busy || helpShown) return;
    busy = true;
    // Opening the other apps acknowledges the new count. With 5 stored and 7 received the badge
    // shows; the tap stores 7, and a later reply of 7 is no longer greater, so the badge stays
    // hidden until the count rises again.
    if (newReleaseShown) {
        newReleaseShown = false;
        newReleaseBadge->setVisible(false);
        Progress::setAppCount(newReleaseCount);
    }
    soundPlay(kButtonSound);
    HostBridge::HostRequests::openURL(CommonItem::sharedCommonItem()->developerUrl.c_str());
    busy = false;
}

// Hands the guard over from `busy` to `helpShown`: the latter blocks the title's buttons and the
// banner until the overlay reports that it has closed, while `busy` must be cleared again, as the
// overlay's `mayTap` refuses taps as long as it is set.
void TitleScene::tapHelp(eng::Node*) {
    if (busy || helpShown) return;
    busy = true;
    helpShown = true;
    setButtonsFocusable(false);
    help.open();
    Progress::setHowToPlaySeen();
    soundPlay(kButtonSound);
    busy = false;
}

void TitleScene::soundPlay(std::string path) { porcamo::playSoundEffect(path); }

TitleScene* TitleScene::running() { return porcamo::runningLayer<TitleScene>(); }

// Reads the buttons, name and badge through their pointers unchecked, so it needs a title whose
// `init` has finished. The positions can be read as scene positions because each button's menu
// stands at (0, 0).
nlohmann::json TitleScene::dumpState() const {
    auto at = [](const eng::Node* n) { return nlohmann::json::array({n->getPositionX(), n->getPositionY()}); };
    return {
        {"soundOff", CommonItem::sharedCommonItem()->soundOff},
        {"musicToggle", musicToggle->getImagePath()},
        {"helpShown", helpShown},
        {"helpPage", help.page()},
        {"helpImage", help.image()->getImagePath()},
        {"busy", busy},
        {"newReleaseShown", newReleaseShown},
        {"bottomMargin", bottomMargin},
        {"topMargin", topMargin},
        {"bannerEnabled", bannerEnabled},
        {"bannerShown", bannerFetcher.placed()},
        {"showBottomStrip", showBottomStrip},
        {"start", at(startItem)},
        {"osusume", at(osusumeItem)},
        {"help", at(helpItem)},
        {"twitter", at(twitterItem)},
        {"toggle", at(musicToggle)},
        {"name", at(titleName)},
        {"badge", at(newReleaseBadge)},
    };
}
