// The confetti of the final clear: paper pieces of six colours that wait above the screen for a random time,
// fall on a random slanting line and remove themselves. Each piece is one armature moved by its own action,
// with no per-frame game code.
#pragma once
#include <cstdint>
#include <random>

#include "engine/base/types.h"

namespace eng {
class Node;
}

namespace porcamo::play {

class Confetti {
public:
    // The draws' uniform 32-bit source: the driver's seed in a headless run, the device's otherwise.
    void seed(std::mt19937::result_type seed) { random_.seed(seed); }
    void drop(eng::Node& scene, eng::Size visible, int pieces);

private:
    void dropOne(eng::Node& scene, eng::Size visible);
    std::mt19937 random_;
};

}  // namespace porcamo::play
