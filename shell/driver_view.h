// The headless driver's view of the game: the "common", "game", "title" and "select" dump sections and the "level N"
// start.
#pragma once

namespace porcamo::app {

// The number of the current scene, as the dump's "sceneId" shows it: 0 title (and the logo before it),
// 1 level selection, 2 play.
int currentSceneId();

// Registers the dump sections, the "level" pre-launch command and the hook that acts on it, and the
// promotion server's run setting ("--server URL", "server URL").
void registerDriverView();

// Makes the next launch start in the play scene of this level (1 … 100) right after the launch steps,
// skipping the logo, the title and the level selection. What "level N" does; tests call it directly.
void startInLevel(int level);
// Acts on that request (nothing when none is pending): every headless session's launch calls it right after
// the launch steps, through the driver's after-launch hook.
void runRequestedStart();

}  // namespace porcamo::app
