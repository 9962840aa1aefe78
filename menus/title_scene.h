// The title scene. PLACEHOLDER until the title is built: a background and a start button into play.
#pragma once
#include <memory>
#include <string>

#include "engine/core/scene.h"

class TitleScene : public eng::Layer {
public:
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<TitleScene> create();
    bool init() override;

    void tapStart(eng::Node* sender);
    void soundPlay(std::string path);

private:
    bool busy = false;
};
