// The browser's run (engine-internal to the page's launcher): the window is the page's canvas and the frame
// step runs from the page's animation frames.
#pragma once
#include "engine/platform/runner.h"

namespace eng {

// Opens the window, launches the application and hands the frames to the page; returns at once (the page
// goes on calling). False when the launch failed (logged).
bool runPage(const RunOptions& options, InitHook initHook);

}  // namespace eng
