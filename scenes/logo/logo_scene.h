// The first scene of every run: the maker's logo animation, centred; its movement event hands over to the title.
#pragma once
#include <memory>

#include "engine/core/scene.h"

namespace eng {
class Armature;
}

class LogoScene : public eng::Layer {
public:
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<LogoScene> create();
    ~LogoScene() override;
    bool init() override;

    // The logo's skeletal-animation node; null when the logo file could not be used.
    eng::Armature* logo = nullptr;

private:
    // Replaces the scene by the title, once: an event after the first (a loop, a second completion) is ignored.
    void toTitle();
    bool leaving = false;
};
