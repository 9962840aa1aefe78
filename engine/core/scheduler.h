// Per-frame updates, timers and the action manager, stepped by the director in a fixed, deterministic order.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Action;
class Node;

// Each frame: first every scheduled update (in the order the nodes were scheduled), then the timers and
// actions in one list in the order they were started, so callbacks due in the same frame run in the
// order they were scheduled. Entries of paused targets, and of targets that are not running (not in the
// stage's scene), are skipped: time does not pass for them.
// Entries added during a step start in the next frame; entries removed during a step are skipped.
class Scheduler {
public:
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    void scheduleTimer(Node* target, std::function<void(float)> fn, double interval, double delay, bool once,
                       const std::string& key);
    void unscheduleTimer(Node* target, const std::string& key);
    void addAction(std::shared_ptr<Action> action, Node* target);
    void removeAction(Action* action);
    // Everything of the target: updates, timers and actions.
    void removeAllFor(Node* target);
    void removeActionsFor(Node* target);
    void removeTimersFor(Node* target);
    size_t actionCountFor(const Node* target) const;

    void tick(double dt);
    // Seconds until the next tick may change something or call something (infinity when nothing waits).
    double quietSpan() const;

private:
    struct UpdateEntry {
        Node* target;
        bool dead = false;
    };
    // Held by shared_ptr so that a step can keep its entry alive while callbacks add or remove others.
    struct TimedEntry {
        Node* target;
        std::shared_ptr<Action> action;    // either an action …
        std::function<void(float)> timer;  // … or a timer
        std::string key;
        double interval = 0, elapsed = 0, delay = 0;
        bool once = false;
        bool fired = false;  // a repeating timer has passed its delay
        bool dead = false;
    };
    // When a timer next fires, as time elapsed since its last firing (or its start).
    static double dueTime(const TimedEntry& e);
    void compact();
    std::vector<UpdateEntry> updates_;
    std::vector<std::shared_ptr<TimedEntry>> timed_;
    bool ticking_ = false;
};

}  // namespace eng
