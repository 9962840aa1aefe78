// The first scene of every run. PLACEHOLDER until the logo scene is built: it hands over to the title at once.
#pragma once
#include <memory>

#include "engine/core/scene.h"

class LogoScene : public eng::Layer {
public:
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<LogoScene> create();
    bool init() override;
    void onEnter() override;
};
