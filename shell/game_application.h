// The game's application object: render view set-up, the first scene, the background/foreground steps, and
// the scenes laid out anew for a new screen shape.
#pragma once
#include "engine/platform/application.h"

class GameApplication : public eng::Application {
public:
    void initSurfaceAttributes() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationScreenChanged() override;
};
