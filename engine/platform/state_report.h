// A window run's state, for whoever drives the window from outside (the desktop tests): the game's dump
// sections are written to a file as they change, so a driver waits on what the game holds (the scene showing,
// its phase, the moves left) instead of guessing how long an animation takes.
#pragma once
#include <string>

namespace eng::state_report {

// Where the state goes ("--state FILE"); empty: it is not written.
void setPath(const std::string& path);
// After a frame at `now` (wall seconds): the state is built at most ten times a second, and always when the
// loop is about to sleep (`resting`), and written when it differs from the one written last.
void afterFrame(double now, bool resting);

}  // namespace eng::state_report
