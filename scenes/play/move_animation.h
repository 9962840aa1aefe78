// A move the rules have already played, as one animation on the screen's timeline: the eat, the first fall,
// each cat check (the escape with its kittens, the fall over the cells the cats left, the shift), then the
// verdict. The whole timeline is built from the trace when the move starts; each step starts when the one
// before it has ended on screen, and a landing is followed by one frame's wait before what comes next.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "rules/move.h"

namespace eng {
class Node;
}  // namespace eng

namespace porcamo::play {

class BoardView;

class MoveAnimation : public std::enable_shared_from_this<MoveAnimation> {
public:
    // What the animation tells its scene as it plays.
    struct Listener {
        std::function<void(int)> catsFreed;         // the level's freed cats, as each check's cats leave
        std::function<void()> counted;              // the move is counted: after the first check's shift
        std::function<void(rules::MoveEnd)> ended;  // the last step is over
    };

    using Trace = std::shared_ptr<const rules::MoveTrace>;

    // Plays `trace` on `view`, timed by actions on `scene` (stopped, with the rest of the move, when the
    // scene is left). The animation keeps itself alive until its last step.
    static void play(BoardView& view, eng::Node& scene, Trace trace, Listener listener);

    MoveAnimation(BoardView& view, eng::Node& scene, Trace trace, Listener listener);

private:
    // A step starts its part of the move and says how long until the next: a wait in seconds (0 is the next
    // frame), or none to go on at once.
    using Step = std::function<std::optional<double>()>;

    void addFall(const std::vector<rules::FallMove>& moves);
    void addCheck(std::size_t index);
    void run(std::size_t from);

    BoardView& view_;
    eng::Node& scene_;
    Trace trace_;
    Listener listener_;
    std::vector<Step> steps_;
};

}  // namespace porcamo::play
