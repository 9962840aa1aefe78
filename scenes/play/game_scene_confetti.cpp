// The confetti of the final clear: paper pieces of six colours that wait above the screen for a random
// time, fall on a random slanting line and remove themselves. Each piece is one armature moved by its own
// action, with no per-frame game code.
#include <cstdint>

#include "engine/armature/armature.h"
#include "engine/core/actions.h"
#include "scenes/play/game_scene.h"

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

void GameScene::createKamihubuki() {
    // The five draws, in this order.
    const uint32_t startX = confettiRandom() % 210 + 150;
    const int endX = static_cast<int>(confettiRandom() % 1080) - 300;
    const float fallTime = static_cast<float>(static_cast<double>(fraction(confettiRandom())) * 3.0 + 2.5);
    const float wait = static_cast<float>(static_cast<double>(fraction(confettiRandom())) * 6.0 + 1.0);
    const PaperColour& colour = kColours[confettiRandom() % 6];

    auto piece = eng::Armature::create(colour.armature);
    piece->getAnimation()->play(colour.movement);
    piece->setPosition(static_cast<float>(startX), visibleSize.height + 50);
    addChild(piece, 5000);
    piece->runAction(eng::sequence({
        eng::DelayTime::create(static_cast<double>(wait)),
        eng::MoveTo::create(static_cast<double>(fallTime), {static_cast<float>(endX), -50}),
        eng::RemoveSelf::create(),
    }));
}
