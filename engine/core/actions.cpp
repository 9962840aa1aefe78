// Timed actions: interval effects, callbacks, composition and easing.
#include "engine/core/actions.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "engine/core/node.h"

namespace eng {
namespace {

// Absorbs the rounding of summed frame steps, so an action ends in the frame that reaches its duration.
constexpr double kTimeEpsilon = 1e-6;

// Exactly b at the end, so an action lands on its target without float drift.
float lerp(float a, float b, float t) { return t >= 1.0f ? b : a + (b - a) * t; }
Vec2 lerp(Vec2 a, Vec2 b, float t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }

// Clamps before narrowing, so a value below 0 or above 255 sticks at the limit instead of wrapping
// round.
uint8_t toOpacity(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

// --- base ---

void Action::startWithTarget(Node* target) { target_ = target; }
// The null target is also a signal: composites test it after stepping a part to learn that they
// were stopped from inside it.
void Action::stop() { target_ = nullptr; }

// Resets all progress, so the same object can run again, as in a repeated round. Subclasses call
// this first and then record their start value.
void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
    done_ = false;
    firstStep_ = true;
}

// Returns the time past the end for a sequence to pass on: with duration 0.5, elapsed 0.45 and dt
// 0.1, it applies progress 1 and returns 0.05.
double IntervalAction::step(double dt) {
    if (done_) return dt;
    firstStep_ = false;
    elapsed_ += dt;
    // Testing for a zero duration here also keeps the division below from dividing by zero; such
    // an action ends on its first step and gives back the whole dt.
    if (duration_ <= 0.0 || elapsed_ + kTimeEpsilon >= duration_) {
        done_ = true;
        update(1.0f);
        // The tolerance can end an action slightly before its duration, so the outer max keeps the
        // remainder from going negative.
        return std::max(0.0, elapsed_ - std::max(0.0, duration_));
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0.0;
}

// --- interval effects ---

std::shared_ptr<MoveTo> MoveTo::create(double duration, Vec2 to) { return std::make_shared<MoveTo>(duration, to); }
void MoveTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // Read at the start rather than at creation, because the node may have moved in between.
    from_ = target->getPosition();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(lerp(from_, to_, t));
}

std::shared_ptr<MoveBy> MoveBy::create(double duration, Vec2 delta) {
    return std::make_shared<MoveBy>(duration, delta);
}
void MoveBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->getPosition();
}
void MoveBy::update(float t) {
    // Computed from the start point each time rather than added per frame, so rounding does not
    // build up. Position changes made by others during the move are overwritten.
    if (target_) target_->setPosition(lerp(from_, from_ + delta_, t));
}

std::shared_ptr<JumpTo> JumpTo::create(double duration, Vec2 to, float height, int jumps) {
    assert(jumps >= 1 && "JumpTo needs at least one jump");
    return std::make_shared<JumpTo>(duration, to, height, jumps);
}
void JumpTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->getPosition();
}
void JumpTo::update(float t) {
    if (!target_) return;
    Vec2 p = lerp(from_, to_, t);
    if (t < 1.0f) {
        // Each hop is a parabola over its share of the time: 0 at both ends, `height` at its middle.
        const float hops = t * static_cast<float>(jumps_);
        // With 2 jumps, t = 0.25 gives hops 0.5 and frac 0.5, so 4 * 0.5 * 0.5 adds the full
        // height; t = 0.5 gives frac 0, back on the straight line. The height is measured from
        // that line, not from the ground.
        const float frac = hops - std::floor(hops);
        p.y += height_ * 4.0f * frac * (1.0f - frac);
    }
    target_->setPosition(p);
}

std::shared_ptr<RotateTo> RotateTo::create(double duration, float degrees) {
    return std::make_shared<RotateTo>(duration, degrees);
}
void RotateTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->getRotation();
}
void RotateTo::update(float t) {
    // Interpolates the plain numbers and does not seek the shorter way round: from 350 to 10 it
    // passes through 180.
    if (target_) target_->setRotation(lerp(from_, to_, t));
}

std::shared_ptr<RotateBy> RotateBy::create(double duration, float degrees) {
    return std::make_shared<RotateBy>(duration, degrees);
}
void RotateBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->getRotation();
}
void RotateBy::update(float t) {
    // The delta is not wrapped, so 720 makes two full turns.
    if (target_) target_->setRotation(lerp(from_, from_ + delta_, t));
}

std::shared_ptr<ScaleTo> ScaleTo::create(double duration, float scale) {
    return std::make_shared<ScaleTo>(duration, scale, scale);
}
std::shared_ptr<ScaleTo> ScaleTo::create(double duration, float sx, float sy) {
    return std::make_shared<ScaleTo>(duration, sx, sy);
}
void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    // Each axis runs from its own start value, so an uneven scale changes proportion along the
    // way: (1, 1) to (2, 0.5) is (1.5, 0.75) at the middle.
    target_->setScaleX(lerp(fromX_, toX_, t));
    target_->setScaleY(lerp(fromY_, toY_, t));
}

std::shared_ptr<FadeIn> FadeIn::create(double duration) { return std::make_shared<FadeIn>(duration); }
void FadeIn::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeIn::update(float t) {
    // Rounded only when set: from 100, t = 0.5 gives 177.5, which becomes 178.
    if (target_) target_->setOpacity(toOpacity(lerp(from_, 255.0f, t)));
}

std::shared_ptr<FadeTo> FadeTo::create(double duration, uint8_t opacity) {
    return std::make_shared<FadeTo>(duration, opacity);
}
void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(toOpacity(lerp(from_, static_cast<float>(to_), t)));
}

std::shared_ptr<DelayTime> DelayTime::create(double duration) { return std::make_shared<DelayTime>(duration); }
// A 2 s delay that has run 0.5 s reports 1.5. The span shrinks with each step and is 0 once the
// delay has ended.
double DelayTime::quietSpan() const { return done_ ? 0.0 : std::max(0.0, duration_ - elapsed_); }

// --- instant actions: they use no time, so the whole step is left over ---

std::shared_ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return std::make_shared<CallFunc>(std::move(fn));
}
void CallFunc::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Re-arms the callback, so it fires once per start, such as once in each round of a repeated
    // sequence.
    done_ = false;
}
double CallFunc::step(double dt) {
    if (done_) return dt;
    done_ = true;  // first, so a callback that stops or restarts its own action sees it finished
    if (fn_) fn_();
    return dt;
}

std::shared_ptr<RemoveSelf> RemoveSelf::create() { return std::make_shared<RemoveSelf>(); }
void RemoveSelf::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}
double RemoveSelf::step(double dt) {
    if (done_) return dt;
    // Set before the removal, because cleanup can stop this very action and clear its target;
    // nothing after the call touches the node.
    done_ = true;
    if (target_) target_->removeFromParent(true);
    return dt;
}

// --- composition ---

std::shared_ptr<Sequence> Sequence::create(std::vector<std::shared_ptr<Action>> actions) {
    return std::make_shared<Sequence>(std::move(actions));
}
Sequence::Sequence(std::vector<std::shared_ptr<Action>> actions) : actions_(std::move(actions)) {
    // The other methods use the parts without a null check, so the list must satisfy this. The
    // assert is gone when NDEBUG is defined.
    assert(std::none_of(actions_.begin(), actions_.end(), [](const auto& a) { return !a; }) &&
           "Sequence: null action in the list");
}
// An empty sequence is done as soon as it is started, and its step returns the whole dt.
void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    current_ = 0;
    // Each part starts only when reached, so a relative move starts from where the previous part left off.
    if (!actions_.empty()) actions_[0]->startWithTarget(target);
}
// For a 0.05 s delay, a callback and a move, a dt of 0.1 ends the delay with 0.05 left, runs the
// callback, and gives the move its first 0.05 in the same frame.
double Sequence::step(double dt) {
    double left = dt;
    while (current_ < actions_.size()) {
        // Held: a part's callback may drop the last other reference to this sequence.
        const std::shared_ptr<Action> part = actions_[current_];
        left = part->step(left);
        // Must come before the advance below, which would otherwise start the next part on a null
        // target.
        if (!target_) return 0.0;  // stopped from inside the part (cleanup, RemoveSelf)
        if (!part->isDone()) return 0.0;
        // The loop goes on even when no time is left, so a callback after a delay fires in the
        // frame where the delay ends exactly.
        if (++current_ < actions_.size()) actions_[current_]->startWithTarget(target_);
    }
    return left;
}
bool Sequence::isDone() const { return current_ >= actions_.size(); }
// Looks no further than the running part: the quiet time ends with a delay, since the part after
// it may act at once.
double Sequence::quietSpan() const { return current_ < actions_.size() ? actions_[current_]->quietSpan() : 0.0; }
void Sequence::stop() {
    // Only the current part can be running: earlier ones have finished and later ones have not
    // been started.
    if (current_ < actions_.size()) actions_[current_]->stop();
    Action::stop();
}
double Sequence::duration() const {
    double d = 0.0;
    for (const auto& a : actions_) d += a->duration();
    return d;
}

std::shared_ptr<Spawn> Spawn::create(std::vector<std::shared_ptr<Action>> actions) {
    return std::make_shared<Spawn>(std::move(actions));
}
Spawn::Spawn(std::vector<std::shared_ptr<Action>> actions) : actions_(std::move(actions)) {
    assert(std::none_of(actions_.begin(), actions_.end(), [](const auto& a) { return !a; }) &&
           "Spawn: null action in the list");
}
void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // All parts record their start values now, from the same state. Two moves in one spawn
    // therefore do not add up; the later one in the list overwrites the position.
    for (auto& a : actions_) a->startWithTarget(target);
}
// Each unfinished part gets the full dt. Parts of 0.1 s and 0.25 s stepped by 0.3 return 0.2 and
// 0.05, and the spawn returns the smaller, 0.05. With no parts, all of dt is returned.
double Spawn::step(double dt) {
    // What is left over is what the longest running part did not use.
    double left = dt;
    for (size_t i = 0; i < actions_.size(); ++i) {
        const std::shared_ptr<Action> part = actions_[i];
        if (part->isDone()) continue;
        left = std::min(left, part->step(dt));
        // A part may have stopped the whole spawn, in which case the remaining parts are not
        // stepped.
        if (!target_) return 0.0;
    }
    return isDone() ? left : 0.0;
}
// The shortest quiet time among the unfinished parts decides, so a single move beside a long delay
// makes it 0. Infinity is only the starting value and becomes 0 when no part is left.
double Spawn::quietSpan() const {
    double q = std::numeric_limits<double>::infinity();
    for (const auto& a : actions_)
        if (!a->isDone()) q = std::min(q, a->quietSpan());
    return std::isinf(q) ? 0.0 : q;
}
bool Spawn::isDone() const {
    return std::all_of(actions_.begin(), actions_.end(), [](const auto& a) { return a->isDone(); });
}
void Spawn::stop() {
    for (auto& a : actions_)
        if (!a->isDone()) a->stop();
    Action::stop();
}
double Spawn::duration() const {
    double d = 0.0;
    for (const auto& a : actions_) d = std::max(d, a->duration());
    return d;
}

std::shared_ptr<RepeatForever> RepeatForever::create(std::shared_ptr<Action> inner) {
    assert(inner && "RepeatForever: null action");
    return std::make_shared<RepeatForever>(std::move(inner));
}
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}
// With an inner duration of 0.1 and a dt of 0.25, two rounds finish and the third begins with the
// last 0.05, so the loop keeps its rhythm whatever the frame length.
double RepeatForever::step(double dt) {
    double left = inner_->step(dt);
    // A round that ends inside the frame restarts at once with the time left; an instant inner action
    // runs once a frame rather than spinning.
    while (target_ && inner_->isDone()) {
        // Restarted before the checks below, so the inner action is ready for the next frame even
        // when no time is left.
        inner_->startWithTarget(target_);
        if (inner_->duration() <= 0.0 || left <= 0.0) break;
        left = inner_->step(left);
    }
    // It never finishes and so has no time to hand on; parts placed after it in a sequence are not
    // reached.
    return 0.0;
}
void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

// --- easing ---

EaseAction::EaseAction(std::shared_ptr<IntervalAction> inner)
    : IntervalAction(inner ? inner->duration() : 0.0), inner_(std::move(inner)) {
    // The base takes its duration before the pointer is moved into the member, as bases are
    // initialised first. The null test there lets a null argument get as far as this assert.
    assert(inner_ && "EaseAction: null inner action");
}
void EaseAction::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // Gives the inner action its target and start values. It is never stepped itself: this wrapper
    // keeps the time and calls only its update.
    inner_->startWithTarget(target);
}
void EaseAction::update(float t) { inner_->update(ease(t)); }
void EaseAction::stop() {
    // The inner action holds its own target pointer, so both must be cleared.
    inner_->stop();
    IntervalAction::stop();
}

std::shared_ptr<EaseBounceOut> EaseBounceOut::create(std::shared_ptr<IntervalAction> inner) {
    return std::make_shared<EaseBounceOut>(std::move(inner));
}
float EaseBounceOut::ease(float t) const {
    // The exact end values matter: the inner action lands on its target only when it is given 1.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // Four parabolic arcs, each lower than the last, touching 1 at their ends.
    constexpr float k = 7.5625f;
    // k is 2.75 squared, so the first arc reaches exactly 1 at t = 1 / 2.75.
    if (t < 1.0f / 2.75f) return k * t * t;
    if (t < 2.0f / 2.75f) {
        // Shifts t to the middle of the arc, its lowest point at 0.75. At either end the shifted t
        // is 0.5 / 2.75 in size, which adds 0.25 and gives 1.
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    // The last arc dips to 0.984375, and its half width of 0.125 / 2.75 adds the missing 0.015625
    // at t = 1.
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

std::shared_ptr<EaseExponentialInOut> EaseExponentialInOut::create(std::shared_ptr<IntervalAction> inner) {
    return std::make_shared<EaseExponentialInOut>(std::move(inner));
}
float EaseExponentialInOut::ease(float t) const {
    // The curve itself only comes close to its ends, about 0.0005 at t = 0 and 0.9995 at t = 1, so
    // both are returned outright.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // Runs from -10 to 10 and is 0 at the middle, where both halves meet at 0.5. They mirror each
    // other: t = 0.25 gives 0.015625 and t = 0.75 gives 0.984375.
    const float u = 10.0f * (2.0f * t - 1.0f);
    if (t < 0.5f) return 0.5f * std::pow(2.0f, u);
    return 0.5f * (2.0f - std::pow(2.0f, -u));
}

// --- shorthands ---

std::shared_ptr<Sequence> sequence(std::initializer_list<std::shared_ptr<Action>> actions) {
    return Sequence::create(std::vector<std::shared_ptr<Action>>(actions));
}
std::shared_ptr<Spawn> spawn(std::initializer_list<std::shared_ptr<Action>> actions) {
    return Spawn::create(std::vector<std::shared_ptr<Action>>(actions));
}

}  // namespace eng
