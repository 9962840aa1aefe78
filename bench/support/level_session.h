// The benchmarks' game: a headless session launched straight into a level, ended so that the next benchmark
// starts as a new process would.
#pragma once
#include <memory>

#include "engine/platform/headless.h"

namespace porcamo::bench {

class LevelSession {
public:
    // Level `level` with the how-to-play pages taken as seen, after its first frame.
    explicit LevelSession(int level, const eng::headless::Config& config = {});
    // Ends the session, then frees the game's shared state.
    ~LevelSession();
    LevelSession(const LevelSession&) = delete;
    LevelSession& operator=(const LevelSession&) = delete;

    eng::headless::Session* operator->() { return session_.get(); }
    eng::headless::Session& operator*() { return *session_; }

private:
    std::unique_ptr<eng::headless::Session> session_;
};

}  // namespace porcamo::bench
