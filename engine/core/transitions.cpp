// Scene transitions: their clock and their drawing over the outgoing and incoming scenes.
#include "engine/core/transitions.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/director.h"
#include "engine/core/redraw.h"
#include "engine/core/renderer.h"

namespace eng {
namespace {

// Compared with elapsed_ in advance(), so that rounding in the summed frame times doesn't cost an
// extra frame.
constexpr double kTimeEpsilon = 1e-6;  // the same tolerance as actions: ends in the frame that reaches it
constexpr float kTileSize = 40.0f;     // design units; 12 tiles across the 480-unit width
constexpr float kSweepFront = 0.25f;   // share of the sweep over which a single tile fades

// Draws nothing for a null scene: out_ is null when begin() was given none, and again after
// takeOutgoing() has moved it out.
void drawScene(Renderer& renderer, Scene* scene) {
    if (scene) scene->visit(renderer, Affine::identity(), 1.0f);
}

// The clamp comes before the cast, which would otherwise wrap for shares outside 0 to 1. Half
// cover, 0.5, gives 127.5 and rounds to 128.
uint8_t alphaByte(float a) { return static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f)); }

Rect screenRect() {
    const Size v = Director::getInstance()->getVisibleSize();
    return {0, 0, v.width, v.height};
}

}  // namespace

TransitionScene::TransitionScene(double duration, std::shared_ptr<Scene> incoming)
    : in_(std::move(incoming)), duration_(std::max(0.0, duration)) {
    assert(in_ && "a transition needs the scene it leads to");
}

// Takes a share in the outgoing scene, which keeps it alive for the first half's drawing until
// takeOutgoing() gives it up, and puts the clock back to zero.
void TransitionScene::begin(std::shared_ptr<Scene> outgoing) {
    out_ = std::move(outgoing);
    elapsed_ = 0.0;
    progress_ = 0.0f;
}

bool TransitionScene::advance(double dt) {
    elapsed_ += dt;
    redraw::changed();  // the blend of the two scenes follows the progress
    // A zero duration counts as done at once, so the division below never sees it.
    const bool done = duration_ <= 0.0 || elapsed_ + kTimeEpsilon >= duration_;
    progress_ = done ? 1.0f : static_cast<float>(elapsed_ / duration_);
    return done;
}

// The transform and opacity handed in are ignored: both scenes are drawn from the identity at full
// opacity.
void TransitionScene::draw(Renderer& renderer, const Affine&, float) { drawTransition(renderer); }

std::shared_ptr<TransitionFade> TransitionFade::create(double duration, std::shared_ptr<Scene> scene, Color3B color) {
    return std::make_shared<TransitionFade>(duration, std::move(scene), color);
}

TransitionFade::TransitionFade(double duration, std::shared_ptr<Scene> scene, Color3B color)
    : TransitionScene(duration, std::move(scene)), color_(color) {}

void TransitionFade::drawTransition(Renderer& renderer) {
    const bool firstHalf = progress_ < 0.5f;
    drawScene(renderer, firstHalf ? out_.get() : in_.get());
    // Rises from 0 to 1 and falls back: progress 0.25 and 0.75 both give 0.5. At exactly 0.5 the
    // cover is 1, so the scenes are swapped behind the solid colour.
    const float cover = firstHalf ? progress_ * 2.0f : 1.0f - (progress_ - 0.5f) * 2.0f;
    const uint8_t a = alphaByte(cover);
    if (a > 0) renderer.fillRect(Affine::identity(), screenRect(), {color_.r, color_.g, color_.b, a});
}

std::shared_ptr<TransitionFadeTR> TransitionFadeTR::create(double duration, std::shared_ptr<Scene> scene) {
    return std::make_shared<TransitionFadeTR>(duration, std::move(scene));
}

void TransitionFadeTR::drawTransition(Renderer& renderer) {
    const bool firstHalf = progress_ < 0.5f;
    drawScene(renderer, firstHalf ? out_.get() : in_.get());
    const float sweep = firstHalf ? progress_ * 2.0f : (progress_ - 0.5f) * 2.0f;
    const Rect screen = screenRect();
    // Rounded up so a partly visible last column is covered too: a width of 500 gives 13 columns,
    // the last one reaching past the edge.
    const int cols = std::max(1, static_cast<int>(std::ceil(screen.size.width / kTileSize)));
    const int rows = std::max(1, static_cast<int>(std::ceil(screen.size.height / kTileSize)));
    // At least 1, because a single tile would otherwise make the division for place 0 / 0.
    const float diagonal = static_cast<float>(std::max(1, cols + rows - 2));
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            // 0 at the bottom-left tile, 1 at the top-right one; the front reaches a tile at that point.
            const float place = static_cast<float>(col + row) / diagonal;
            // The front travels to 1.25, not 1, so that the last tile also completes: at sweep 1
            // the tile at place 1 gets (1.25 - 1) / 0.25 = 1. At sweep 0.5 the front is at 0.625,
            // and the tile at place 0.5 is half covered.
            const float covered = std::clamp((sweep * (1.0f + kSweepFront) - place) / kSweepFront, 0.0f, 1.0f);
            // The sweep restarts at 0 for the second half, where 1 - covered is 1 for each tile,
            // so the screen stays black across the swap.
            const uint8_t a = alphaByte(firstHalf ? covered : 1.0f - covered);
            if (a == 0) continue;
            const Rect tile(static_cast<float>(col) * kTileSize, static_cast<float>(row) * kTileSize, kTileSize,
                            kTileSize);
            renderer.fillRect(Affine::identity(), tile, {0, 0, 0, a});
        }
    }
}

}  // namespace eng
