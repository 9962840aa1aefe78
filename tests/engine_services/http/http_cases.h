// The HTTP client's cases, run alike against each backend: natively over libcurl (a ctest test) and in a page
// over the browser's fetch, both against the loopback server of http_server.py. A case is a short script of
// stages; the host loop ticks it, so a page can run it from its animation frames without blocking.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"

namespace http_suite {

enum class Backend { curl, fetch };

struct Result {
    enum class Outcome { passed, failed, skipped };
    std::string name;
    Outcome outcome = Outcome::passed;
    std::string detail;  // what failed, or why the case was skipped
};

// Every case's name, in the order a page runs them.
std::vector<std::string> caseNames();

struct Stage;

// One case in progress. The frame step it drives is the director's, on a virtual clock, as the game loop does.
class Run {
public:
    // `server` is the suite server's address without a trailing slash.
    Run(const std::string& caseName, const std::string& server, Backend backend);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Does the next bit of the case: one frame, or a pause in which transfers move and nothing is delivered.
    // False once the case has ended; the host then waits a little (natively a millisecond, a page until its
    // next animation frame) before ticking again.
    bool tick();
    const Result& result() const { return result_; }

private:
    void finish();

    Result result_;
    std::vector<Stage> stages_;
    size_t at_ = 0;
    bool ended_ = false;
    std::chrono::steady_clock::time_point started_;
    eng::VirtualClock clock_;
};

}  // namespace http_suite
