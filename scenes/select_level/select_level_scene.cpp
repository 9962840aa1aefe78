// Level selection: the open flags under the running star gate, the page locks from the final total, the grid of
// level buttons with their stars, paging, and the way into a level.
#include "scenes/select_level/select_level_scene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/director.h"
#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "scenes/select_level/select_level_nodes.h"
#include "scenes/shared/screen_layout.h"
#include "state/common_item.h"
#include "state/navigation.h"
#include "state/progress.h"
#include "state/running_layer.h"
#include "state/sound_effect.h"

namespace {
using namespace porcamo::select_level;  // the tags and z-orders
// Shows the levels one page of twenty at a time and turns taps into navigation. init() reads the
// saved progress once into levelOpen, levelStars and pageLocked, works out the layout and builds
// the first page; makeLevelBtn() draws from those values, so they must be set before it runs.
// Turning a page removes the old nodes by tag and builds new ones, with the number from levelAt()
// linking grid place, tag and array index. busy is the shared lock: paging, level taps and the
// back key do nothing while it is set, and a navigation that starts leaves it set.
constexpr const char* kFont = "Font/nikumaru.otf";
constexpr const char* kButtonSound = "sound/button1.ogg";
constexpr eng::Color3B kBrown{90, 61, 27};
// Top edge of the star total's box drawn in "back/Stage/Level_Back.png", over the picture's foot.
constexpr float kStarBoxTop = 185;
}  // namespace

std::shared_ptr<eng::Scene> SelectLevelScene::createScene() { return eng::sceneWith(create()); }

std::shared_ptr<SelectLevelScene> SelectLevelScene::create() { return eng::createLayer<SelectLevelScene>(); }

// The back key handler registered in init() captures a raw this, so it has to go before the layer
// does.
SelectLevelScene::~SelectLevelScene() { eng::Director::getInstance()->touchDispatcher().removeListenersFor(this); }

// Order matters here: progress first, then the controls, since the grid is centred over the paging
// button's height, then the grid itself, and the back key last, once there is a complete scene to
// act on.
bool SelectLevelScene::init() {
    if (!eng::Layer::init()) return false;
    const ScreenLayout screen = ScreenLayout::current();
    visibleSize = screen.visible;
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    bottomMargin = screen.bottomMargin;
    topMargin = 0;
    showBottomStrip = screen.tall;

    currentPage = 1;
    totalStars = 0;
    for (bool& locked : pageLocked) locked = false;
    // levelOpen and levelStars hold 100 entries each, so Progress::kLevels must not exceed that.
    // Levels count from 1 and the arrays from 0.
    for (int i = 0; i < Progress::kLevels; ++i) {
        const int n = i + 1;
        levelOpen[i] = Progress::isOpen(n) ? 1 : 0;
        // A level past page 1 stays closed until the levels before it hold the stars its page asks for.
        if (totalStars < Progress::starsForPage(Progress::pageOf(n))) levelOpen[i] = 0;
        levelStars[i] = Progress::stars(n);
        // Added after the gate check, so a level is measured against the stars of the levels
        // before it and not its own. If page 2 asked for 30 stars and levels 1 to 20 held 28,
        // level 21 would be closed; two stars stored for level 21 would bring the sum to 30, and
        // level 22 would pass the gate.
        totalStars += levelStars[i];
    }
    // Index 0 stands for page 2 and index 3 for page 5; page 1 has no flag. This compares the
    // final total, not the running one, so a page can be without its lock while its first levels
    // are still closed by the loop above.
    for (int page = 2; page <= 5; ++page) pageLocked[page - 2] = totalStars < Progress::starsForPage(page);
    // Level 1 is open whatever the stored progress says, so there is a way in on a first start.
    levelOpen[0] = 1;

    auto back = eng::Sprite::create("back/Stage/Level_Back.png");
    back->setAnchorPoint({0.5f, 0.0f});
    back->setPosition(w / 2, bottomMargin);
    // The local shared_ptr ends with init(), so this and the other node members do not own what
    // they point to; they rely on the scene keeping the node as its child.
    levelBack = back.get();
    addChild(back, z::kBackground);
    if (showBottomStrip) {
        auto strip = eng::Sprite::create("back/Stage/back3.png");
        strip->setAnchorPoint({0.5f, 0.0f});
        strip->setPosition(w / 2, 0);
        addChild(strip, z::kBackground);
    }

    auto previous = eng::MenuItem::create("back/Stage/Back.png", "back/Stage/Back_Mask.png",
                                          [this](eng::Node* sender) { tapBack(sender); });
    const eng::Size bs = previous->getContentSize();
    previous->setPosition(bs.width / 2 + 15, bottomMargin + 15 + bs.height / 2);
    auto previousMenu = eng::Menu::create({previous});
    // With each menu at the origin, an item's position reads as scene coordinates; dumpState()
    // reports those positions as they are.
    previousMenu->setPosition(0, 0);
    backMenu = previousMenu.get();
    addChild(previousMenu, z::kControls);

    auto next = eng::MenuItem::create("back/Stage/Next.png", "back/Stage/Next_Mask.png",
                                      [this](eng::Node* sender) { tapNext(sender); });
    const eng::Size ns = next->getContentSize();
    next->setPosition(w - 15 - ns.width / 2, bottomMargin + 15 + ns.height / 2);
    auto nextMenuNode = eng::Menu::create({next});
    nextMenuNode->setPosition(0, 0);
    nextMenu = nextMenuNode.get();
    addChild(nextMenuNode, z::kControls);
    const float pagingY = next->getPositionY();

    auto page = eng::Label::createWithTTF("1", kFont, 30);
    page->setPosition(155, pagingY);
    page->setTextColor({94, 61, 27});
    pageLabel = page.get();
    addChild(page, z::kControls);
    auto suffix = eng::Label::createWithTTF(" / 5 ページ", kFont, 30);
    // Placed from the width of the "1" set above and not moved when the page number changes.
    suffix->setPosition(page->getPositionX() + page->getContentSize().width + suffix->getContentSize().width / 2,
                        pagingY);
    suffix->setTextColor(kBrown);
    pageSuffixLabel = suffix.get();
    addChild(suffix, z::kControls);

    // The most that can be reached: 100 levels with three stars each.
    auto most = eng::Label::createWithTTF("300", kFont, 25);
    most->setPosition(405, bottomMargin + 160);
    most->setTextColor(eng::colors::kWhite);
    addChild(most, z::kControls);
    auto total = eng::Label::createWithTTF(std::to_string(totalStars), kFont, 25);
    total->setPosition(330, bottomMargin + 160);
    total->setTextColor(eng::colors::kWhite);
    totalLabel = total.get();
    addChild(total, z::kControls);

    // Four rows of 80-unit buttons 15 apart (365 units) centred between 30 below the top and 15 above the paging.
    const float top = h - topMargin - 30;
    // m is the free space above and below the rows once the paging button, its two 15-unit gaps
    // and the rows' 365 units (4 * 80 + 3 * 15) are taken off. With top 1106, no bottom margin and
    // a button 80 high, m is (1106 - 475) / 2 = 315.5 and the grid starts at 790.5.
    const float m = (top - bottomMargin - 15 - bs.height - 15 - 365) / 2;
    gridTopY = top - m;
    // The star total's box is part of the room's picture, kStarBoxTop over its
    // foot. Where the centred rows would come down over it (3 : 4 and screens a
    // little taller), they are centred between it and the top instead, or stand
    // at the top where even that leaves too little room.
    const float clearOfStars = bottomMargin + kStarBoxTop + 10 + 365;
    // clearOfStars is the lowest grid top that keeps the last row 10 units over the box. With no
    // bottom margin it is 185 + 10 + 365 = 560. For top 610 and a button 80 high the centred grid
    // would start at 542.5, so it moves to 560 + 50 / 2 = 585. For top 540 the formula gives 550,
    // and min() holds it at 540.
    if (gridTopY < clearOfStars) gridTopY = std::min(top, clearOfStars + (top - clearOfStars) / 2);
    rowPitch = 95;
    // Five equal columns between side margins of 20. A width of 640 gives cw = 120 and centres at
    // 80, 200, 320, 440 and 560.
    const float cw = (w - 40) / 5;
    for (int k = 0; k < 5; ++k) columnX[k] = 20 + cw / 2 + k * cw;
    // One and a half row pitches, 142.5 units, below the grid's top edge, which puts the lock over
    // the second row.
    lockCenterY = gridTopY - rowPitch - rowPitch / 2;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) makeLevelBtn(r, c);

    eng::Director::getInstance()->touchDispatcher().addBackKeyHandler([this] { backKey(); }, this);
    // The title's music, when it is playing, goes on unchanged.
    porcamo::music::startUnlessPlaying("sound/title.ogg", 0.7f);
    porcamo::music::readyEffects(kButtonSound);
    busy = false;
    return true;
}

// Builds one level's button, number and stars for the current page, each tagged with n plus its
// kind's offset so that removeLevelBtn() and dumpState() can find them. Row 1, column 2 of page 2
// is level 28: menu 1028, number 528, empty stars 5028, 6028 and 7028.
void SelectLevelScene::makeLevelBtn(int row, int col) {
    const int n = levelAt(row, col);
    const bool open = levelOpen[n - 1] == 1;
    // A closed level looks the same pressed or not.
    auto item = eng::MenuItem::create(open ? "back/Stage/Stage1.png" : "back/Stage/Stage0.png", "back/Stage/Stage0.png",
                                      [this](eng::Node* sender) { tapLevel(sender); });
    // tapLevel() recovers the level from this tag, so the offset has to be the same in both
    // places.
    item->setTag(n + kItemTag);
    item->setFocusable(open);  // a closed level takes a touch (and does nothing) but never the keyboard's focus
    // Anchored at the top edge, so gridTopY is the top of row 0 and the offsets for number and
    // stars count down from the button's top.
    item->setAnchorPoint({0.5f, 1.0f});
    item->setPosition(columnX[col], gridTopY - row * rowPitch);
    auto menu = eng::Menu::create({item});
    menu->setPosition(0, 0);
    menu->setTag(n + kMenuTag);
    addChild(menu, z::kControls);
    const eng::Vec2 at = item->getPosition();

    auto number = eng::Label::createWithTTF(std::to_string(n), kFont, 28);
    number->setPosition(at.x, at.y - 35);
    number->setTag(n + kNumberTag);
    number->setTextColor(eng::colors::kWhite);
    addChild(number, z::kNumbers);

    for (int k = 0; k < 3; ++k) {
        // The three stars sit 26 units apart, at -26, 0 and +26 from the button's centre.
        const eng::Vec2 star{at.x + (k - 1) * 26.0f, at.y - 65};
        auto empty = eng::Sprite::create("back/Stage/SStar0.png");
        empty->setPosition(star);
        empty->setTag(n + kEmptyStarTag[k]);
        addChild(empty, z::kEmptyStars);
        // Filled stars lie over the empty ones, from the left: with two stars stored, k = 0 and k
        // = 1 get one and k = 2 stays empty.
        if (levelStars[n - 1] > k) {
            auto filled = eng::Sprite::create("back/Stage/SStar1.png");
            filled->setPosition(star);
            filled->setTag(n + kFilledStarTag[k]);
            addChild(filled, z::kFilledStars);
        }
    }
}

// Works out the level from currentPage, so it finds the right nodes only while currentPage is
// still the page they were built for.
void SelectLevelScene::removeLevelBtn(int row, int col) {
    const int n = levelAt(row, col);
    removeChildByTag(n + kMenuTag);
    removeChildByTag(n + kNumberTag);
    for (int k = 0; k < 3; ++k) {
        removeChildByTag(n + kEmptyStarTag[k]);
        removeChildByTag(n + kFilledStarTag[k]);
    }
}

void SelectLevelScene::showPage(int page) {
    // The old page must be cleared before currentPage changes: levelAt() would otherwise give the
    // new page's numbers and the old nodes would stay on the scene.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) removeLevelBtn(r, c);
    removeChildByTag(kLockTag);
    removeChildByTag(kLockLabelTag);
    currentPage = page;
    pageLabel->setString(std::to_string(currentPage));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) makeLevelBtn(r, c);
    // Page 1 is tested first because it has no entry in pageLocked; currentPage - 2 would be -1.
    if (currentPage != 1 && pageLocked[currentPage - 2]) {
        auto lock = eng::Sprite::create("back/Stage/Lock" +
                                        std::to_string(CommonItem::sharedCommonItem()->imageLanguage()) + ".png");
        lock->setPosition(visibleSize.width / 2, lockCenterY);
        lock->setTag(kLockTag);
        addChild(lock, z::kLock);
        auto need = eng::Label::createWithTTF(std::to_string(Progress::starsForPage(currentPage)), kFont, 28);
        need->setPosition(lock->getPositionX() - 40, lock->getPositionY() - 60);
        need->setTag(kLockLabelTag);
        need->setTextColor({255, 255, 0});
        need->enableOutline({90, 61, 27, 255}, 3);
        addChild(need, z::kLockLabel);
    }
}

void SelectLevelScene::tapNext(eng::Node*) { turnPage(+1); }

void SelectLevelScene::tapBack(eng::Node*) { turnPage(-1); }

// Steps past page 1 or 5 end before the lock is taken and without a sound.
void SelectLevelScene::turnPage(int step) {
    if (busy) return;
    const int page = currentPage + step;
    if (page < 1 || page > 5) return;
    busy = true;
    showPage(page);
    busy = false;
    soundPlay(kButtonSound);
}

void SelectLevelScene::tapLevel(eng::Node* sender) {
    if (busy) return;
    busy = true;
    soundPlay(kButtonSound);
    // An item tagged 128 is level 28, whose flag is levelOpen[27]. The range test below comes
    // before the array is read.
    const int n = sender->getTag() - kItemTag;
    if (n < 1 || n > Progress::kLevels || levelOpen[n - 1] != 1) {
        busy = false;
        return;
    }
    // Only reached for an open level, so a tap on a closed one plays the button sound and leaves
    // the music running.
    porcamo::music::stop();
    // Kept set through the fade, so no second level is chosen meanwhile.
    if (!Navigation::toLevel(n)) busy = false;
}

void SelectLevelScene::backKey() {
    if (busy) return;
    busy = true;
    // The lock is released only when the navigation did not start, so the scene can be used again.
    if (!Navigation::toTitle()) busy = false;
}

void SelectLevelScene::soundPlay(std::string path) { porcamo::playSoundEffect(path); }

SelectLevelScene* SelectLevelScene::running() { return porcamo::runningLayer<SelectLevelScene>(); }

// Reads stars, positions and the lock from the nodes on the scene rather than from the arrays, so
// the dump shows what was really built. It follows the label and menu pointers unchecked and needs
// init() to have run.
nlohmann::json SelectLevelScene::dumpState() const {
    nlohmann::json levels = nlohmann::json::array();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c) {
            const int n = levelAt(r, c);
            const eng::Node* menu = getChildByTag(n + kMenuTag);
            // The item is a child of its menu, not of the scene, so it is looked up in two steps;
            // a level without nodes is left out.
            const eng::Node* item = menu ? menu->getChildByTag(n + kItemTag) : nullptr;
            if (!item) continue;
            int filled = 0;
            for (int k = 0; k < 3; ++k) filled += getChildByTag(n + kFilledStarTag[k]) ? 1 : 0;
            levels.push_back({{"level", n},
                              {"open", levelOpen[n - 1] == 1},
                              {"at", {item->getPositionX(), item->getPositionY()}},
                              {"stars", filled}});
        }
    }
    // With no lock on the page the cast gives null, and the dump reports "lock" as null.
    const auto* lockLabel = dynamic_cast<const eng::Label*>(getChildByTag(kLockLabelTag));
    return {
        {"currentPage", currentPage},
        {"pageLabel", pageLabel->getString()},
        {"totalStars", totalStars},
        {"totalLabel", totalLabel->getString()},
        {"pageLocked", pageLocked},
        {"levelOpen", levelOpen},
        {"busy", busy},
        {"bottomMargin", bottomMargin},
        {"showBottomStrip", showBottomStrip},
        {"gridTopY", gridTopY},
        {"lockCenterY", lockCenterY},
        {"columnX", columnX},
        {"back", {backMenu->getChildren().front()->getPositionX(), backMenu->getChildren().front()->getPositionY()}},
        {"next", {nextMenu->getChildren().front()->getPositionX(), nextMenu->getChildren().front()->getPositionY()}},
        {"lock", lockLabel ? nlohmann::json(lockLabel->getString()) : nlohmann::json(nullptr)},
        {"levels", levels},
    };
}
