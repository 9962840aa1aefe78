// The board's pieces on screen and their movements: the eat with its flying copies, the falls and the shift
// (each piece takes the tag of the cell it goes to as it starts), the cats' escape and the kittens.
#include "scenes/play/board_view.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <string>

#include "engine/armature/armature.h"
#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/core/node.h"
#include "engine/render/sprite.h"
#include "scenes/play/play_tags.h"
#include "scenes/shared/screen_layout.h"
#include "state/sound_effect.h"

namespace porcamo::play {

// The scene is kept by reference, so it must outlive this view. The sprites are handed to the
// scene as children, and field_ is only a bare pointer to one of them, good as long as the scene
// keeps that child.
BoardView::BoardView(eng::Node& scene, const ScreenLayout& screen) : scene_(scene), bottomMargin_(screen.bottomMargin) {
    const float w = screen.visible.width;
    auto back = eng::Sprite::create("back/gback.png");
    back->setAnchorPoint({0.5f, 0.0f});
    back->setPosition(w / 2, bottomMargin_);
    scene.addChild(back, z::kBackground);
    if (screen.tall) {
        auto strip = eng::Sprite::create("back/back1.png");
        strip->setAnchorPoint({0.5f, 0.0f});
        strip->setPosition(w / 2, 0);
        scene.addChild(strip, z::kBackground);
    }
    auto field = eng::Sprite::create("back/field.png");
    field->setAnchorPoint({0.5f, 0.0f});
    field->setPosition(w / 2, bottomMargin_);
    field_ = field.get();
    scene.addChild(field, z::kField);
}

// The field is anchored at its bottom edge, so its y position plus its height gives the upper
// edge.
float BoardView::fieldTop() const { return field_->getPositionY() + field_->getContentSize().height; }

eng::Vec2 BoardView::cellCentre(int x, int y) const {
    // Cells are 46 apart and the grid begins 33 in from the left and from the bottom margin. Cell
    // (2, 0) with a margin of 0 has its centre at 2.5 * 46 + 33 = 148 across and 0.5 * 46 + 33 =
    // 56 up.
    const double px = (x + 0.5) * 46 + 33;
    const double py = (y + 0.5) * 46 + static_cast<double>(bottomMargin_) + 33;
    return {static_cast<float>(px), static_cast<float>(py)};
}

// The scan goes on after a hit, which is what lets a later cell replace an earlier one. Boxes are
// taken where the nodes are at this moment, but cells come from tags, so a piece still moving
// answers for the cell it is going to.
std::optional<rules::Cell> BoardView::cellAt(eng::Vec2 point) const {
    std::optional<rules::Cell> hit;
    for (int x = 0; x < rules::kSize; ++x) {
        for (int y = 0; y < rules::kSize; ++y) {
            eng::Node* node = piece(x, y);
            if (node && node->getBoundingBox().containsPoint(point)) hit = rules::Cell{x, y};
        }
    }
    return hit;
}

// The tag is the only link between a cell and its node. Two nodes with one cell tag would make
// this lookup ambiguous, which is why pieces that leave lose their tag at once.
eng::Node* BoardView::piece(int x, int y) const { return scene_.getChildByTag(cellTag(x, y)); }

void BoardView::layOut(const rules::Board& board) {
    std::vector<eng::Node*> old;
    // The nodes are gathered first and removed afterwards, because removing a child while walking
    // the child list would disturb the loop.
    for (const auto& child : scene_.getChildren()) {
        const int tag = child->getTag();
        if (isCellTag(tag) || (tag >= kKittenTag && tag < kKittenTag + kittens_)) old.push_back(child.get());
    }
    for (eng::Node* node : old) scene_.removeChild(node);
    kittens_ = 0;
    // Kitten callbacks still waiting from escape() compare this number with the one they captured
    // and do nothing once it has changed.
    ++layouts_;
    for (int x = 0; x < rules::kSize; ++x) {
        for (int y = 0; y < rules::kSize; ++y) {
            const int code = board.at(x, y);
            assert(code >= rules::kEmpty && code <= rules::kCat && "a layout holds codes -1 … 5");
            if (code == rules::kEmpty) continue;
            std::shared_ptr<eng::Armature> node;
            if (code == rules::kCat) {
                node = eng::Armature::create("Nekodassyutu");
                node->getAnimation()->play("Normal");
            } else {
                node = eng::Armature::create("sushi" + std::to_string(code));
                node->getAnimation()->play("Normal" + std::to_string(code));
            }
            node->setPosition(cellCentre(x, y));
            scene_.addChild(node, z::kPiece, cellTag(x, y));
        }
    }
}

double BoardView::eat(const rules::Eat& eat, int code) {
    // The cat is held weakly because the delayed steps below run on the scene and may come due
    // after a new layout has removed it.
    std::weak_ptr<eng::Armature> cat;
    if (eng::Node* node = piece(eat.eater.x, eat.eater.y))
        cat = std::dynamic_pointer_cast<eng::Armature>(node->shared_from_this());
    const eng::Vec2 catPoint = cellCentre(eat.eater.x, eat.eater.y);
    const std::string name = "sushi" + std::to_string(code);

    // Copies set off 0.06 s apart: for three pieces at 0.2, 0.26 and 0.32 s, which leaves the
    // delay at 0.38 after the loop. Taking back the unused 0.06 and adding the 0.1 s flight gives
    // an arrival of 0.42 s.
    float delay = 0.2f;
    for (const rules::Cell& c : eat.group) {
        if (eng::Node* node = piece(c.x, c.y)) {
            node->runAction(eng::RemoveSelf::create());
            // The node stays a child until its action runs, so the tag is cleared now to make the
            // cell count as empty for the fall that follows.
            node->setTag(-1);
        }
        auto copy = eng::Armature::create(name);
        copy->getAnimation()->play(name);
        copy->setPosition(cellCentre(c.x, c.y));
        scene_.addChild(copy, z::kFlyingCopy);
        copy->runAction(eng::sequence({
            eng::DelayTime::create(static_cast<double>(delay)),
            eng::spawn({eng::MoveTo::create(0.1, {catPoint.x, catPoint.y + 5}), eng::RotateBy::create(0.1, 1440)}),
            eng::CallFunc::create([] { playSoundEffect("sound/eat.ogg"); }),
            eng::RemoveSelf::create(),
        }));
        delay = static_cast<float>(static_cast<double>(delay) + 0.06);
    }
    playSoundEffect("sound/del.ogg");

    auto playOnCat = [cat](const char* movement) {
        return [cat, movement] {
            if (auto c = cat.lock()) c->getAnimation()->play(movement);
        };
    };
    // At 0.3 s the first copy lands: 0.2 s of waiting and 0.1 s of flight.
    after(0.3, playOnCat("Mogu"));
    // The cat swallows when the last copy reaches it.
    const double arrival = static_cast<double>(delay) - 0.06 + 0.1;
    scene_.runAction(eng::sequence({eng::DelayTime::create(static_cast<double>(static_cast<float>(arrival))),
                                    eng::CallFunc::create(playOnCat("Gokun")), eng::DelayTime::create(0.46),
                                    eng::CallFunc::create(playOnCat("Normal"))}));
    return static_cast<double>(static_cast<float>(arrival));
}

// Moves must come in an order that vacates a cell before another piece takes its tag. With pieces
// going 1 to 0 and 2 to 1, the second done first would put two nodes under the tag of cell 1, and
// the next lookup could pick the wrong one.
eng::Node* BoardView::startMove(const char* what, rules::Cell from, rules::Cell to) {
    eng::Node* node = piece(from.x, from.y);
    if (!node) {
        eng::log::error("game", std::string(what) + ": no piece node at cell " + std::to_string(cellTag(from)));
        return nullptr;
    }
    // The tag goes with the piece at once, so the cell it goes to finds it.
    node->setTag(cellTag(to));
    return node;
}

bool BoardView::fall(const std::vector<rules::FallMove>& moves) {
    for (const rules::FallMove& m : moves) {
        eng::Node* node = startMove("fall", {m.x, m.fromY}, {m.x, m.toY});
        if (!node) continue;
        auto* armature = dynamic_cast<eng::Armature*>(node);
        const bool bounces = m.code != rules::kCat;
        node->runAction(eng::sequence({
            eng::MoveTo::create(kMoveTime, cellCentre(m.x, m.toY)),
            eng::CallFunc::create([armature, bounces] {
                if (bounces && armature) armature->getAnimation()->play("Bound");
            }),
        }));
    }
    // The result speaks of the list, not the nodes: it is true even if a listed piece was missing
    // and skipped.
    return !moves.empty();
}

bool BoardView::shift(const std::vector<rules::ShiftMove>& moves) {
    for (const rules::ShiftMove& m : moves)
        if (eng::Node* node = startMove("shift", {m.fromX, m.y}, {m.toX, m.y}))
            node->runAction(eng::MoveTo::create(kMoveTime, cellCentre(m.toX, m.y)));
    return !moves.empty();
}

// The time returned covers the walk alone, at 360 units a second: from column 2, 148 / 360 is
// about 0.41 s. The 0.2 s hop and 0.3 s pause before it are not included. With no columns it is 0.
double BoardView::escape(const std::vector<int>& columns, int firstKitten) {
    float farthest = 0;
    for (int x : columns) farthest = std::max(farthest, cellCentre(x, 0).x);
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (eng::Node* cat = piece(columns[k], 0)) {
            const float px = cat->getPositionX();
            const eng::Size size = cat->getContentSize();
            const float groundY = bottomMargin_ + size.height / 2 + 10;
            auto* armature = dynamic_cast<eng::Armature*>(cat);
            // Off the board at once, so the cell's tag finds only what lands there next.
            cat->setTag(-1);
            cat->runAction(eng::sequence({
                eng::JumpTo::create(0.2, {px, groundY}, 20, 1),
                eng::DelayTime::create(0.3),
                eng::CallFunc::create([armature] {
                    if (armature) armature->getAnimation()->play("Aruku");
                }),
                eng::MoveTo::create(static_cast<double>(px) / 360, {-size.width / 2, groundY}),
                eng::RemoveSelf::create(),
            }));
        }
        // The move may end before the kitten is due; a retry in between starts a layout without it.
        after(1.5, [this, index = firstKitten + static_cast<int>(k), layout = layouts_] {
            if (layout == layouts_) putUpKitten(index);
        });
    }
    return static_cast<double>(farthest) / 360;
}

void BoardView::putUpKitten(int index) {
    auto kitten = eng::Armature::create("Nekodassyutu");
    kitten->getAnimation()->play("Nun");
    kitten->setAnchorPoint({0.5f, 0.0f});
    kitten->setPosition(165 + 55.0f * static_cast<float>(index), fieldTop() - 8);
    scene_.addChild(kitten, z::kKitten, kKittenTag + index);
    // This holds the highest index plus one, not a count, so the tag range layOut() clears reaches
    // the last kitten whatever order they came up in.
    kittens_ = std::max(kittens_, index + 1);
    std::weak_ptr<eng::Armature> ref = kitten;
    after(0.25, [ref] {
        if (auto k = ref.lock()) k->getAnimation()->play("Nunnormal");
    });
}

// The wait runs on the scene, so it does not end with a piece that is removed. A callback must
// therefore hold pieces weakly, and one that captures the view needs it alive when the delay is
// over.
void BoardView::after(double delay, std::function<void()> fn) {
    scene_.runAction(eng::sequence({eng::DelayTime::create(delay), eng::CallFunc::create(std::move(fn))}));
}

}  // namespace porcamo::play
