// The per-frame pass over updates, timers and actions, in the order they were scheduled.
#include "engine/core/scheduler.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "engine/core/actions.h"
#include "engine/core/node.h"

namespace eng {
namespace {

// Absorbs the rounding of summed frame steps, so a due time is met in the frame that reaches it.
constexpr double kTimeEpsilon = 1e-6;

bool isLive(const Node* target) { return target->isRunning() && !target->isPaused(); }

}  // namespace

void Scheduler::scheduleUpdate(Node* target) {
    assert(target && "scheduleUpdate needs a node");
    for (const UpdateEntry& e : updates_)
        if (e.target == target && !e.dead) return;
    target->usedScheduler_ = true;
    updates_.push_back({target, false});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (UpdateEntry& e : updates_)
        if (e.target == target) e.dead = true;
}

void Scheduler::scheduleTimer(Node* target, std::function<void(float)> fn, double interval, double delay, bool once,
                              const std::string& key) {
    assert(target && fn && "scheduleTimer needs a node and a function");
    // Scheduling a key again replaces the old timer; the new one takes its place at the end of the order.
    unscheduleTimer(target, key);
    target->usedScheduler_ = true;
    auto e = std::make_shared<TimedEntry>();
    e->target = target;
    e->timer = std::move(fn);
    e->key = key;
    e->interval = std::max(0.0, interval);
    e->delay = std::max(0.0, delay);
    e->once = once;
    timed_.push_back(std::move(e));
}

void Scheduler::unscheduleTimer(Node* target, const std::string& key) {
    for (auto& e : timed_)
        if (e->target == target && !e->action && e->key == key) e->dead = true;
}

void Scheduler::addAction(std::shared_ptr<Action> action, Node* target) {
    assert(action && target && "addAction needs an action and a node");
    target->usedScheduler_ = true;
    action->startWithTarget(target);
    auto e = std::make_shared<TimedEntry>();
    e->target = target;
    e->action = std::move(action);
    timed_.push_back(std::move(e));
}

void Scheduler::removeAction(Action* action) {
    for (auto& e : timed_) {
        if (e->action.get() == action && !e->dead) {
            e->dead = true;
            e->action->stop();
        }
    }
}

void Scheduler::removeAllFor(Node* target) {
    unscheduleUpdate(target);
    removeTimersFor(target);
    removeActionsFor(target);
}

void Scheduler::removeActionsFor(Node* target) {
    // Collected first: stopping an action may run code that touches this list.
    std::vector<std::shared_ptr<Action>> stopped;
    for (auto& e : timed_) {
        if (e->target == target && e->action && !e->dead) {
            e->dead = true;
            stopped.push_back(e->action);
        }
    }
    for (auto& a : stopped) a->stop();
}

void Scheduler::removeTimersFor(Node* target) {
    for (auto& e : timed_)
        if (e->target == target && !e->action) e->dead = true;
}

size_t Scheduler::actionCountFor(const Node* target) const {
    return static_cast<size_t>(std::count_if(timed_.begin(), timed_.end(), [&](const auto& e) {
        return e->target == target && e->action && !e->dead && !e->action->isDone();
    }));
}

double Scheduler::dueTime(const TimedEntry& e) {
    // A repeating timer first waits its delay (or one interval when it has none), then each interval.
    return e.once ? e.delay : (!e.fired && e.delay > 0 ? e.delay : e.interval);
}

void Scheduler::tick(double dt) {
    assert(!ticking_ && "Scheduler::tick is not re-entrant");
    ticking_ = true;
    // Entries added by the callbacks of this pass lie beyond these counts: they start next frame.
    const size_t updateCount = updates_.size();
    const size_t timedCount = timed_.size();

    for (size_t i = 0; i < updateCount; ++i) {
        if (updates_[i].dead) continue;
        Node* target = updates_[i].target;
        if (!isLive(target)) continue;
        // Keeps the node alive through its own update, even if it removes itself.
        const std::shared_ptr<Node> hold = target->weak_from_this().lock();
        target->update(static_cast<float>(dt));
    }

    for (size_t i = 0; i < timedCount; ++i) {
        const std::shared_ptr<TimedEntry> e = timed_[i];
        if (e->dead || !isLive(e->target)) continue;
        const std::shared_ptr<Node> hold = e->target->weak_from_this().lock();
        if (e->action) {
            const std::shared_ptr<Action> action = e->action;
            action->step(dt);
            if (!e->dead && action->isDone()) {
                e->dead = true;
                action->stop();
            }
            continue;
        }
        e->elapsed += dt;
        const double due = dueTime(*e);
        if (e->elapsed + kTimeEpsilon < due) continue;
        const float sinceLast = static_cast<float>(e->interval > 0.0 ? e->elapsed : dt);
        if (e->once) {
            e->dead = true;  // before the call, so a callback that schedules the same key again keeps it
        } else {
            e->fired = true;
            e->elapsed = std::max(0.0, e->elapsed - due);
            if (e->elapsed + kTimeEpsilon >= e->interval) e->elapsed = 0.0;  // no catching up after a gap
        }
        e->timer(sinceLast);
    }

    ticking_ = false;
    compact();
}

double Scheduler::quietSpan() const {
    double quiet = std::numeric_limits<double>::infinity();
    for (const UpdateEntry& e : updates_)
        if (!e.dead && isLive(e.target)) quiet = std::min(quiet, e.target->updateQuietSpan());
    for (const auto& e : timed_) {
        if (e->dead || !isLive(e->target)) continue;
        if (e->action) {
            quiet = std::min(quiet, e->action->quietSpan());
        } else {
            quiet = std::min(quiet, std::max(0.0, dueTime(*e) - e->elapsed));
        }
    }
    return quiet;
}

void Scheduler::compact() {
    std::erase_if(updates_, [](const UpdateEntry& e) { return e.dead; });
    std::erase_if(timed_, [](const auto& e) { return e->dead; });
}

}  // namespace eng
