// The "common" and "game" dump sections and the "level N" start of a headless run.
#include "shell/driver_view.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "engine/platform/driver.h"
#include "engine/platform/run_settings.h"
#include "scenes/play/game_scene.h"
#include "scenes/select_level/select_level_scene.h"
#include "scenes/title/title_scene.h"
#include "state/common_item.h"
#include "state/game_settings.h"
#include "state/navigation.h"
#include "state/progress.h"

namespace porcamo::app {
namespace {

int pendingLevel = 0;  // 0: start as usual, with the logo

nlohmann::json commonSection() {
    const CommonItem* ci = CommonItem::m_mySingleton;
    if (!ci) return nullptr;
    nlohmann::json common = {
        {"sceneId", currentSceneId()},
        {"soundOff", ci->soundOff},
        {"skipInterstitial", ci->skipInterstitial},
        {"imageLanguage", ci->imageLanguage()},
        {"helpLanguage", ci->helpLanguage()},
        {"tweetUrl", ci->tweetUrl},
    };
    // The current level is the play scene's own.
    if (const GameScene* game = GameScene::running()) common["level"] = game->level();
    return common;
}

nlohmann::json titleSection() {
    const TitleScene* title = TitleScene::running();
    if (!title) return nullptr;
    return title->dumpState();
}

nlohmann::json selectSection() {
    const SelectLevelScene* select = SelectLevelScene::running();
    if (!select) return nullptr;
    return select->dumpState();
}

nlohmann::json gameSection() {
    const GameScene* game = GameScene::running();
    if (!game) return nullptr;
    return game->dumpState();
}

// The level number of `level N`, or an error text.
std::string parseLevel(const std::vector<std::string>& args, int& n) {
    if (args.size() != 1) return "level takes one number, 1 … 100";
    const std::string& text = args[0];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size()) return "level: not a number: " + text;
    if (n < 1 || n > 100) return "level must be 1 … 100, not " + args[0];
    return {};
}

std::string checkLevelCommand(const std::vector<std::string>& args) {
    int n = 0;
    return parseLevel(args, n);
}

std::string levelCommand(const std::vector<std::string>& args) {
    int n = 0;
    if (std::string why = parseLevel(args, n); !why.empty()) return why;
    startInLevel(n);
    return {};
}

}  // namespace

int currentSceneId() {
    if (GameScene::running()) return 2;
    if (SelectLevelScene::running()) return 1;
    return 0;
}

void runRequestedStart() {
    if (pendingLevel == 0) return;
    const int level = pendingLevel;
    pendingLevel = 0;
    // The skipped title is where the sound setting is loaded.
    CommonItem::sharedCommonItem()->soundOff = Progress::soundFlag();
    Navigation::toLevel(level, SceneTransition::None);
}

void startInLevel(int level) { pendingLevel = level; }

void registerDriverView() {
    eng::driver::addDumpSection("common", commonSection);
    eng::driver::addDumpSection("game", gameSection);
    eng::driver::addDumpSection("title", titleSection);
    eng::driver::addDumpSection("select", selectSection);
    eng::driver::addPreLaunchCommand("level", levelCommand, checkLevelCommand);
    eng::run_settings::add(settings::kPromotionServerSetting, settings::promotionServerRefusal);
    // The driver keeps its hooks for the whole process, and the init hook may run once per headless session.
    static bool hooked = false;
    if (!hooked) eng::driver::addAfterLaunchHook(runRequestedStart);
    hooked = true;
}

}  // namespace porcamo::app
