// A headless run from launch through the logo, with what a player sees of the title and level selection.
#pragma once
#include <string>
#include <vector>

#include "scenes/select_level/select_level_nodes.h"
#include "scenes/select_level/select_level_scene.h"
#include "scenes/title/title_scene.h"
#include "support/play_session.h"

namespace porcamo::test {

// The three screen shapes every menu is checked on, in device pixels.
struct Screen {
    const char* name;
    int width;
    int height;
    float visibleHeight;
};
inline constexpr Screen kScreens[] = {
    {"3x4", 1080, 1440, 640.0f},
    {"9x16", 1080, 1920, 853.333f},
    {"9x20", 1080, 2400, 1066.667f},
};

// Options for a start with the logo, on a fresh install unless `stored` says otherwise.
PlayOptions fromLaunch(std::map<std::string, int> stored = {});

// Runs frames until that scene is running (at most `seconds`); false when it never comes.
bool waitForTitle(PlaySession& play, double seconds = 3.0);
bool waitForSelect(PlaySession& play, double seconds = 2.0);

// The running scene's layer; the test fails and stops when another scene runs.
TitleScene& title();
SelectLevelScene& select();

// Launch, logo, title, start: the level selection on screen.
void toSelect(PlaySession& play);

// Where a player taps a button: the centre of the menu item's box.
eng::Vec2 centreOf(const eng::Node* node);
// The button of level n on the page shown.
eng::Vec2 levelButton(int n);

// Methods of the host calls recorded since the last forget().
std::vector<std::string> hostCalls(PlaySession& play);
// Sound effects played since the last forget(), by path.
std::vector<std::string> effects(PlaySession& play);
std::vector<std::string> musicOps(PlaySession& play);

}  // namespace porcamo::test
