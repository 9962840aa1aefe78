// Drives the director frame by frame on a virtual clock until a condition holds, as the game loop would.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/clock.h"
#include "engine/core/director.h"

namespace svc_test {

class FramePump {
public:
    FramePump() {
        eng::Director::getInstance()->reset();
        eng::Director::getInstance()->setClock(&clock_);
        eng::Director::getInstance()->mainLoop();  // the first frame only reads the clock: game time stays 0
    }
    ~FramePump() { eng::Director::getInstance()->reset(); }

    // Each frame adds exactly 1/60 s of game time.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock_.advance(1.0 / 60.0);
            eng::Director::getInstance()->mainLoop();
        }
    }
    // Runs frames until done() holds; the bound is generous, the short sleep lets other threads work.
    bool until(const std::function<bool()>& done, int maxFrames = 20000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

private:
    eng::VirtualClock clock_;
};

// Waits (without running frames) until a condition holds, within a generous bound.
inline bool waitFor(const std::function<bool()>& done, int maxTries = 20000) {
    for (int i = 0; i < maxTries && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

}  // namespace svc_test
