// The one way from scene to scene: to the title, to level selection, to the
// play scene of a level, each with its transition. Scenes call it instead of
// naming each other's classes; the shell supplies the factories.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

    // The next scene built and not yet started, for a scene that must change its own state between the two
    // (the play scene becomes leaving only once there is a scene to leave for). Empty, with the error
    // logged, when the build failed. While a page is still fetching the scene's asset groups it cannot be
    // built yet: it is then held as its factory, built when they arrive (a failure then is logged and the
    // running scene stays).
    struct Prepared {
        std::shared_ptr<eng::Scene> scene;
        std::function<std::shared_ptr<eng::Scene>()> later;  // set only while its groups are on their way
        std::vector<std::string> groups;
        const char* what = "";
        SceneTransition transition = SceneTransition::Fade;
        explicit operator bool() const { return scene != nullptr || later != nullptr; }
    };
    static Prepared prepareTitle(SceneTransition transition = SceneTransition::Fade);
    static Prepared prepareSelectLevel(SceneTransition transition = SceneTransition::Fade);
    static Prepared prepareLevel(int level, SceneTransition transition = SceneTransition::Fade);
    // Starts the replacement by a prepared scene (when its groups are in); false for an empty one.
    static bool start(Prepared next);

    // The length of every transition, in seconds.
    static constexpr double kTransitionSeconds = 0.7;
};
