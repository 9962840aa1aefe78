// The game's application object: render view set-up, the first scene, and the background/foreground steps.
#pragma once
#include "engine/platform/application.h"

class GameApplication : public eng::Application {
public:
    void initSurfaceAttributes() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
