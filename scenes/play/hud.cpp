// The heads-up display's nodes and its counters.
#include "scenes/play/hud.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/armature/armature.h"
#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "scenes/play/play_tags.h"

namespace porcamo::play {
namespace {

constexpr const char* kFont = "Font/nikumaru.otf";
constexpr eng::Color3B kCounterBrown{119, 92, 47};

// The scene's child list keeps the label alive; the returned pointer is a plain observer, good
// only while the label stays in the scene.
eng::Label* addLabel(eng::Node& scene, const std::string& text, float size, eng::Color3B colour, eng::Vec2 at,
                     bool rightAligned) {
    auto label = eng::Label::createWithTTF(text, kFont, size);
    label->setTextColor(colour);
    // With the anchor on the right edge, a number that gains a digit, 9 to 10, grows leftwards and
    // its last digit stays put.
    if (rightAligned) label->setAnchorPoint({1.0f, 0.5f});
    label->setPosition(at.x, at.y);
    scene.addChild(label, z::kCounters);
    return label.get();
}

}  // namespace

// Must run before any setter, since it fills the pointers they write through. A second call would
// add a second set of nodes, and the setters would then reach only the newer labels.
void Hud::build(eng::Node& scene, eng::Size visible, float fieldTop, const Start& start, std::function<void()> pause) {
    const float w = visible.width;
    const float h = visible.height;

    auto curtain = eng::Sprite::create("back/Noren" + std::to_string(start.language) + ".png");
    // The curtain's centre, leaving its top edge 5 below the screen's: with h 960 and a curtain
    // 100 tall it is 905. The counters hang from this line, so they follow the curtain on any
    // screen height.
    const float curtainLine = h - curtain->getContentSize().height / 2 - 5;
    curtain->setPosition(w / 2, curtainLine);
    scene.addChild(curtain, z::kCurtain);

    auto pauseItem = eng::MenuItem::create("back/Itijiteisi.png", "back/Itijiteisi_push.png",
                                           [pause = std::move(pause)](eng::Node*) { pause(); });
    const eng::Vec2 pauseAt = pauseButtonAt(visible);
    pauseItem->setPosition(pauseAt.x, pauseAt.y);
    pauseItem->setScale(1.3f);
    nodes_.pauseItem = pauseItem.get();
    auto pauseMenu = eng::Menu::create({pauseItem});
    pauseMenu->setPosition(0, 0);
    scene.addChild(pauseMenu, z::kPauseButton);

    nodes_.catsFreed = addLabel(scene, "0", 18, kCounterBrown, {142, curtainLine - 9}, false);
    nodes_.catCount = addLabel(scene, std::to_string(start.catCount), 18, kCounterBrown, {175, curtainLine - 9}, false);
    nodes_.level = addLabel(scene, std::to_string(start.level), 28, eng::colors::kWhite, {310, curtainLine - 17}, true);
    nodes_.moves =
        addLabel(scene, std::to_string(start.movesLeft), 28, eng::colors::kWhite, {455, curtainLine - 17}, true);

    auto parent = eng::Armature::create("Oya");
    parent->getAnimation()->play("Oya");
    // Anchored at the feet, so scaling the cat down lowers its head and leaves it standing at the
    // same height.
    parent->setAnchorPoint({0.5f, 0.0f});
    parent->setPosition(75, fieldTop - 26);
    // On a wide screen (a tablet's) the field's top comes near the curtain: the cat is made smaller so that it
    // stands below the curtain, off the pause button and the counters.
    const float curtainBottom = curtainLine - curtain->getContentSize().height / 2;
    const float room = curtainBottom - (fieldTop - 26);
    const float tall = parent->getContentSize().height;
    // With room 81 and a cat 120 tall the scale is 0.675. A cat that fits keeps its size, and
    // negative room gives 0 instead of a flipped cat.
    if (tall > 0 && room < tall) parent->setScale(std::max(room, 0.0f) / tall);
    scene.addChild(parent, z::kParentCat);
}

void Hud::setLevel(int level) { nodes_.level->setString(std::to_string(level)); }
void Hud::setMovesLeft(int moves) { nodes_.moves->setString(std::to_string(moves)); }
void Hud::setCatsFreed(int freed) { nodes_.catsFreed->setString(std::to_string(freed)); }
void Hud::setCatCount(int cats) { nodes_.catCount->setString(std::to_string(cats)); }

}  // namespace porcamo::play
