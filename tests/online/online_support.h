// The online tests' helpers: frames run until the HTTP client is quiet, the share dialogs the host was asked for,
// and files read whole.
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/play_session.h"

namespace porcamo::test {

// Runs frames (with a short real pause, so that the transfers progress) until done holds or the HTTP client
// has nothing in flight any more, after the last completions ran; bounded at about ten seconds.
void runUntilQuiet(
    PlaySession& play, const std::function<bool()>& done = [] { return false; });

// The host calls that opened the share dialog, in their order.
std::vector<nlohmann::json> dialogs(PlaySession& play);

// The bytes of a file; empty when it cannot be read.
std::string readBytes(const std::string& path);

}  // namespace porcamo::test
