// The confetti's pieces and their five draws each.
#include "scenes/play/confetti.h"

#include <cstdint>

#include "engine/armature/armature.h"
#include "engine/core/actions.h"
#include "engine/core/node.h"
#include "scenes/play/play_tags.h"

namespace porcamo::play {
namespace {

struct PaperColour {
    const char* armature;
    const char* movement;
};

// The orange armature is spelt "Orenge" (so are its folder and file); its movement is "Orange".
constexpr PaperColour kColours[] = {
    {"Blue", "Blue"}, {"Green", "Green"},   {"Orenge", "Orange"},
    {"Pink", "Pink"}, {"Purple", "Purple"}, {"Yellow", "Yellow"},
};

// A fraction 0 … 1 of one draw, made in single precision.
float fraction(uint32_t r) { return static_cast<float>(r) / 4294967296.0f; }

}  // namespace

void Confetti::drop(eng::Node& scene, eng::Size visible, int pieces) {
    for (int i = 0; i < pieces; ++i) dropOne(scene, visible);
}

void Confetti::dropOne(eng::Node& scene, eng::Size visible) {
    // The five draws, in this order.
    const uint32_t startX = random_() % 210 + 150;
    const int endX = static_cast<int>(random_() % 1080) - 300;
    const float fallTime = static_cast<float>(static_cast<double>(fraction(random_())) * 3.0 + 2.5);
    const float wait = static_cast<float>(static_cast<double>(fraction(random_())) * 6.0 + 1.0);
    const PaperColour& colour = kColours[random_() % 6];

    auto piece = eng::Armature::create(colour.armature);
    piece->getAnimation()->play(colour.movement);
    piece->setPosition(static_cast<float>(startX), visible.height + 50);
    scene.addChild(piece, z::kConfetti);
    piece->runAction(eng::sequence({
        eng::DelayTime::create(static_cast<double>(wait)),
        eng::MoveTo::create(static_cast<double>(fallTime), {static_cast<float>(endX), -50}),
        eng::RemoveSelf::create(),
    }));
}

}  // namespace porcamo::play
