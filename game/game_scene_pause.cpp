// The pause button. The pause menu it opens is not built yet, so the button does nothing for now.
#include "game/game_scene.h"

void GameScene::tapStop(eng::Node*) {}

void GameScene::stopTap() {}
