// Screen captures asked for during a frame, written once that frame has been drawn (engine-internal).
#pragma once
#include <functional>
#include <string>

#include "engine/render/image.h"

namespace eng::capture {

using Done = std::function<void(bool succeeded, const std::string& fullPath)>;

void request(std::string fullPath, Done done);
bool hasPending();
// Reads the drawn frame once through `read`, writes every pending file and then calls the completions in
// the order they were asked for (a completion may ask for another capture: it waits for the next frame).
void completePending(const std::function<bool(image::Pixels&)>& read);
// Forgets pending captures without calling them (the backend is going away).
void dropPending();

}  // namespace eng::capture
