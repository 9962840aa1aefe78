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
    struct Scenes {
        Factory title;
        Factory selectLevel;
        Factory play;  // the play scene of CommonItem level
    };
    // Installed by the shell at launch, before the first scene runs.
    static void setScenes(Scenes scenes);

    // Each writes CommonItem sceneId (0 title, 1 level selection, 2 play; toLevel
    // also `level`) just before the replacement. A scene whose build fails
    // replaces nothing: the error is logged, the running scene stays and the
    // shared state is left as it was. Returns whether the replacement was
    // started.
    static bool toTitle(SceneTransition transition = SceneTransition::Fade);
    static bool toSelectLevel(SceneTransition transition = SceneTransition::Fade);
    static bool toLevel(int level, SceneTransition transition = SceneTransition::Fade);

    // The length of every transition, in seconds.
    static constexpr double kTransitionSeconds = 0.7;
};
