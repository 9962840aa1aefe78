// The heads-up display over the board: the curtain with the level and the moves left, the cats freed of the
// level's cats, the pause button and the parent cat on the field's counter.
#pragma once
#include <functional>

#include "engine/base/types.h"
#include "engine/render/label.h"
#include "engine/render/menu.h"

namespace porcamo::play {

class Hud {
public:
    struct Start {
        int language = 0;  // the curtain's picture
        int level = 1;
        int catCount = 0;
        int movesLeft = 0;
    };

    // `fieldTop` is where the parent cat stands; `pause` is the pause button's tap.
    void build(eng::Node& scene, eng::Size visible, float fieldTop, const Start& start, std::function<void()> pause);

    void setLevel(int level);
    void setMovesLeft(int moves);
    void setCatsFreed(int freed);
    void setCatCount(int cats);

    // Where the pause button's centre is.
    static eng::Vec2 pauseButtonAt(eng::Size visible) { return {42, visible.height - 56}; }

    struct Nodes {
        eng::MenuItem* pauseItem = nullptr;
        eng::Label* level = nullptr;
        eng::Label* moves = nullptr;
        eng::Label* catsFreed = nullptr;
        eng::Label* catCount = nullptr;
    };
    const Nodes& nodes() const { return nodes_; }

private:
    Nodes nodes_;
};

}  // namespace porcamo::play
