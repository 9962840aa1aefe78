// The menu tests' helpers over the play session.
#include "support/menu_session.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/director.h"
#include "engine/render/menu.h"

namespace porcamo::test {

// Level 0 asks for the usual start with the logo. The assignment replaces the whole default map of
// PlayOptions, so its UDHOWTOPLAY entry is gone unless the caller passes it again.
PlayOptions fromLaunch(std::map<std::string, int> stored) {
    PlayOptions options;
    options.level = 0;
    options.stored = std::move(stored);
    return options;
}

namespace {
// Counts as arrived only once the scene runs and no transition is in progress. The check comes
// before each frame, so a scene already up costs no frame; 3.0 seconds allow 180 frames, and the
// last line checks once more after the final one.
template <class Scene>
bool waitFor(PlaySession& play, double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
        if (Scene::running() && !eng::Director::getInstance()->isInTransition()) return true;
        play.advanceFrames(1);
    }
    return Scene::running() && !eng::Director::getInstance()->isInTransition();
}

// The running scene of a class; a test that needs it and finds none cannot go on.
template <class Scene>
Scene& runningOrAbort(const char* what) {
    Scene* scene = Scene::running();
    if (!scene) {
        ADD_FAILURE() << what << " is not running";
        // ADD_FAILURE only records the failure, and a reference must be returned, so the process
        // has to end here.
        std::abort();
    }
    return *scene;
}
}  // namespace

bool waitForTitle(PlaySession& play, double seconds) { return waitFor<TitleScene>(play, seconds); }
bool waitForSelect(PlaySession& play, double seconds) { return waitFor<SelectLevelScene>(play, seconds); }

TitleScene& title() { return runningOrAbort<TitleScene>("the title"); }
SelectLevelScene& select() { return runningOrAbort<SelectLevelScene>("level selection"); }

// ASSERT_TRUE leaves only this helper, not the test that called it.
void toSelect(PlaySession& play) {
    ASSERT_TRUE(waitForTitle(play));
    play.tap(centreOf(title().startItem));
    ASSERT_TRUE(waitForSelect(play));
}

eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Rect box = node->getBoundingBox();
    return {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
}

eng::Vec2 levelButton(int n) {
    const eng::Node* menu = select().getChildByTag(n + porcamo::select_level::kMenuTag);
    if (!menu) {
        ADD_FAILURE() << "level " << n << " is not on the page shown";
        // The failure is already recorded; the negative point just gives the caller something to
        // return.
        return {-100, -100};
    }
    return centreOf(menu->getChildByTag(n + porcamo::select_level::kItemTag));
}

// Reading does not consume entries: a second call lists the same ones again until forget().
std::vector<std::string> hostCalls(PlaySession& play) {
    std::vector<std::string> calls;
    for (const auto& entry : play.recorded("host")) calls.push_back(entry.value("method", ""));
    return calls;
}

std::vector<std::string> effects(PlaySession& play) {
    std::vector<std::string> played;
    for (const auto& entry : play.recorded("audio"))
        if (entry.value("op", "") == "playEffect") played.push_back(entry.value("path", ""));
    return played;
}

std::vector<std::string> musicOps(PlaySession& play) {
    std::vector<std::string> ops;
    for (const auto& entry : play.recorded("audio")) {
        const std::string op = entry.value("op", "");
        // The substring catches every operation on background music, whatever its verb.
        if (op.find("BackgroundMusic") != std::string::npos || op == "end") ops.push_back(op);
    }
    return ops;
}

}  // namespace porcamo::test
