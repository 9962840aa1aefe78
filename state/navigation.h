// The one way from scene to scene: to the title, to level selection, to the
// play scene of a level, each with its transition. Scenes call it instead of
// naming each other's classes; the shell supplies the factories.
#pragma once
#include <functional>
#include <memory>

namespace eng {
class Scene;
}

// How the next scene comes on screen: at once, through black, or in a tiled
// sweep through black (0.7 s each).
enum class SceneTransition { None, Fade, TiledFade };

class Navigation {
public:
    Navigation() = delete;

    using Factory = std::function<std::shared_ptr<eng::Scene>()>;
    using LevelFactory = std::function<std::shared_ptr<eng::Scene>(int level)>;
    struct Scenes {
        Factory title;
        Factory selectLevel;
        LevelFactory play;  // the play scene of a level, 1 … 100
    };
    // Installed by the shell at launch, before the first scene runs.
    static void setScenes(Scenes scenes);

    // Each builds the next scene and starts the replacement; toLevel hands the play scene its level. A scene
    // whose build fails replaces nothing: the error is logged and the running scene stays. Returns whether
    // the replacement was started. A scene whose asset groups a page is still fetching is built once they
    // are in (the page shows their progress meanwhile), and that counts as started.
    static bool toTitle(SceneTransition transition = SceneTransition::Fade);
    static bool toSelectLevel(SceneTransition transition = SceneTransition::Fade);
    static bool toLevel(int level, SceneTransition transition = SceneTransition::Fade);

    // The length of every transition, in seconds.
    static constexpr double kTransitionSeconds = 0.7;
};
