// The review prompt's nodes and movements.
#include "scenes/play/review_prompt.h"

#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "scenes/play/play_nodes.h"
#include "scenes/play/play_tags.h"

namespace porcamo::play {

// Builds a window and two buttons off screen to the right and moves them in and out by one screen
// width. The moves are relative and cancel out, so after slideIn and close the nodes are back
// where build left them. The width and the node pointers come from build, which has to run before
// either move.
void ReviewPrompt::build(eng::Node& scene, eng::Size visible, Taps taps) {
    const float w = visible.width;
    const float h = visible.height;
    width_ = w;

    auto window = eng::Sprite::create("back/Review/Review_Window.png");
    window->setPosition(w / 2 + w, h / 2);
    nodes_.window = window.get();
    scene.addChild(window, z::kReview);
    // The buttons stand on their lower edge, 30 above the window's: a window 300 high centred at
    // 480 gives 360.
    const float buttonY = window->getPositionY() - window->getContentSize().height / 2 + 30;

    auto later = eng::MenuItem::create("back/Review/Review_Kondo.png", "back/Review/Review_Kondo_Push.png",
                                       [tap = std::move(taps.later)](eng::Node*) { tap(); });
    later->setAnchorPoint({0.5f, 0.0f});
    // The buttons keep 15 clear on either side of the window's middle: at 200 wide, this one is
    // centred 115 to the left of it.
    later->setPosition(w / 2 - 15 - later->getContentSize().width / 2 + w, buttonY);
    nodes_.laterItem = later.get();
    nodes_.laterMenu = addButton(scene, later, z::kReview);

    auto now = eng::MenuItem::create("back/Review/Review_Neko.png", "back/Review/Review_neko_Push.png",
                                     [tap = std::move(taps.now)](eng::Node*) { tap(); });
    now->setAnchorPoint({0.5f, 0.0f});
    now->setPosition(w / 2 + 15 + now->getContentSize().width / 2 + w, buttonY);
    nodes_.nowItem = now.get();
    nodes_.nowMenu = addButton(scene, now, z::kReview);
}

void ReviewPrompt::slideIn() {
    // The state is Up from this call on, although the slide itself waits 2.8 s.
    state_ = State::Up;
    slideInFromTheRight(*nodes_.window, width_);
    slideInFromTheRight(*nodes_.laterMenu, width_);
    slideInFromTheRight(*nodes_.nowMenu, width_);
}

void ReviewPrompt::close(std::function<void()> gone) {
    state_ = State::Closing;
    nodes_.window->runAction(eng::sequence({
        slideOutToTheRight(width_),
        eng::CallFunc::create([this, gone = std::move(gone)] {
            // Set before gone runs, so shown() is already false inside it.
            state_ = State::Away;
            gone();
        }),
    }));
    nodes_.laterMenu->runAction(slideOutToTheRight(width_));
    nodes_.nowMenu->runAction(slideOutToTheRight(width_));
}

}  // namespace porcamo::play
