// The not-cleared notice's nodes and its drop.
#include "scenes/play/not_clear_panel.h"

#include <string>

#include "engine/core/actions.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "scenes/play/play_nodes.h"
#include "scenes/play/play_tags.h"

namespace porcamo::play {

// Builds the notice out of sight and later brings it down over a darkening screen. build places
// the notice and both buttons one screen height too high and the mask at opacity 0, and keeps the
// language and the height that show needs. show must therefore follow build, and as its moves are
// relative, one build is good for one drop.
void NotClearPanel::build(eng::Node& scene, eng::Size visible, int language, Taps taps) {
    const float w = visible.width;
    const float h = visible.height;
    language_ = language;
    height_ = h;
    const std::string lang = std::to_string(language);

    auto mask = eng::Sprite::create("back/BG_Mask.png");
    mask->setPosition(w / 2, h / 2);
    mask->setOpacity(0);
    nodes_.mask = mask.get();
    scene.addChild(mask, z::kNotClearMask);

    auto notice = eng::Sprite::create("back/StageClear/Notcleared01.png");
    // On a height of 960 this is 480 + 960 = 1440; the move by -960 in show ends at 480, the
    // middle.
    notice->setPosition(w / 2, h / 2 + h);
    nodes_.notice = notice.get();
    scene.addChild(notice, z::kNotClearNotice);

    auto retry =
        eng::MenuItem::create("back/StageClear/retry" + lang + ".png", "back/StageClear/retry_p" + lang + ".png",
                              [tap = std::move(taps.retry)](eng::Node*) { tap(); });
    retry->setPosition(w / 2 + 105, h / 2 + h - 70);
    nodes_.retryItem = retry.get();
    nodes_.retryMenu = addButton(scene, retry, z::kNotClearButtons);

    auto title =
        eng::MenuItem::create("back/StageClear/gotitle" + lang + ".png", "back/StageClear/gotitle_p" + lang + ".png",
                              [tap = std::move(taps.title)](eng::Node*) { tap(); });
    title->setPosition(w / 2 - 105, h / 2 + h - 70);
    nodes_.titleItem = title.get();
    nodes_.titleMenu = addButton(scene, title, z::kNotClearButtons);
}

void NotClearPanel::show(int reason, std::function<void()> landed) {
    const float h = height_;
    nodes_.mask->setOpacity(0);
    nodes_.mask->runAction(eng::FadeIn::create(3.0));
    // Language comes before reason in the name: 1 and 2 give Notcleared12.png. The picture from
    // build is replaced before the drop starts.
    nodes_.notice->setTexture("back/StageClear/Notcleared" + std::to_string(language_) + std::to_string(reason) +
                              ".png");
    // The sequence holds landed back until the bounce is over.
    nodes_.notice->runAction(eng::sequence({
        eng::EaseBounceOut::create(eng::MoveBy::create(3.0, {0, -h})),
        eng::CallFunc::create(std::move(landed)),
    }));
    // The menus move, not the items in them, so the items keep their raised positions and the
    // menus end at (0, -h).
    nodes_.retryMenu->runAction(eng::EaseBounceOut::create(eng::MoveBy::create(3.0, {0, -h})));
    nodes_.titleMenu->runAction(eng::EaseBounceOut::create(eng::MoveBy::create(3.0, {0, -h})));
}

}  // namespace porcamo::play
