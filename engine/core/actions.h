// Timed actions run on a node: moves, jumps, turns, scales, fades, delays, callbacks, sequences, easing.
#pragma once
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/base/types.h"

namespace eng {

class Node;

// An action is stepped by the director's action manager once per frame while its target runs and is not
// paused. Its first step, with that frame's full dt, comes in the first update pass after it was started:
// the next frame when started from a frame's own callbacks, and the coming frame when started from a touch
// handler or a scene's entry. Time is handled in double precision so that an action of duration d finishes
// exactly in the frame where its accumulated steps reach d (a tolerance of 1e-6 s absorbs rounding): a 0.2 s
// delay started from a callback in frame f ends in frame f + 12 at 60 frames per second.
class Action {
public:
    virtual ~Action() = default;
    virtual void startWithTarget(Node* target);
    // Advances by dt seconds; returns the part of dt not used (when it finished inside this step).
    virtual double step(double dt) = 0;
    virtual bool isDone() const = 0;
    virtual void stop();
    virtual double duration() const { return 0.0; }
    // Seconds during which stepping this action changes nothing on screen and calls nothing (a frame
    // loop may sleep that long); 0 when its next step may.
    virtual double quietSpan() const { return 0.0; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;
    int tag_ = -1;
};

// An action with a duration whose effect is a function of progress t in [0, 1].
class IntervalAction : public Action {
public:
    explicit IntervalAction(double duration) : duration_(duration) {}
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return done_; }
    double duration() const override { return duration_; }
    // Applies the effect at progress t (0 … 1). Called with exactly 1 on the last step.
    virtual void update(float t) = 0;

protected:
    double duration_;
    double elapsed_ = 0.0;
    bool done_ = false;
    bool firstStep_ = true;
};

struct MoveTo : IntervalAction {
    static std::shared_ptr<MoveTo> create(double duration, Vec2 to);
    MoveTo(double d, Vec2 to) : IntervalAction(d), to_(to) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 from_, to_;
};

struct MoveBy : IntervalAction {
    static std::shared_ptr<MoveBy> create(double duration, Vec2 delta);
    MoveBy(double d, Vec2 delta) : IntervalAction(d), delta_(delta) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 from_, delta_;
};

// Moves to a point along `jumps` parabolic hops of the given height.
struct JumpTo : IntervalAction {
    static std::shared_ptr<JumpTo> create(double duration, Vec2 to, float height, int jumps);
    JumpTo(double d, Vec2 to, float h, int j) : IntervalAction(d), to_(to), height_(h), jumps_(j) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 from_, to_;
    float height_;
    int jumps_;
};

struct RotateTo : IntervalAction {
    static std::shared_ptr<RotateTo> create(double duration, float degrees);
    RotateTo(double d, float deg) : IntervalAction(d), to_(deg) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float from_ = 0, to_;
};

struct RotateBy : IntervalAction {
    static std::shared_ptr<RotateBy> create(double duration, float degrees);
    RotateBy(double d, float deg) : IntervalAction(d), delta_(deg) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float from_ = 0, delta_;
};

struct ScaleTo : IntervalAction {
    static std::shared_ptr<ScaleTo> create(double duration, float scale);
    static std::shared_ptr<ScaleTo> create(double duration, float sx, float sy);
    ScaleTo(double d, float sx, float sy) : IntervalAction(d), toX_(sx), toY_(sy) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

// Fades from the current opacity to fully opaque (255).
struct FadeIn : IntervalAction {
    static std::shared_ptr<FadeIn> create(double duration);
    explicit FadeIn(double d) : IntervalAction(d) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float from_ = 0;
};

struct FadeTo : IntervalAction {
    static std::shared_ptr<FadeTo> create(double duration, uint8_t opacity);
    FadeTo(double d, uint8_t o) : IntervalAction(d), to_(o) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float from_ = 0;
    uint8_t to_;
};

struct DelayTime : IntervalAction {
    static std::shared_ptr<DelayTime> create(double duration);
    explicit DelayTime(double d) : IntervalAction(d) {}
    void update(float) override {}
    double quietSpan() const override;
};

// Runs a function once, at the step it is reached.
class CallFunc : public Action {
public:
    static std::shared_ptr<CallFunc> create(std::function<void()> fn);
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return done_; }

private:
    std::function<void()> fn_;
    bool done_ = false;
};

// Removes its target from its parent (with cleanup) when reached.
class RemoveSelf : public Action {
public:
    static std::shared_ptr<RemoveSelf> create();
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return done_; }

private:
    bool done_ = false;
};

// Runs actions one after another; time left over when one finishes inside a frame goes to the next,
// so a chain of delays and callbacks fires in the frame the summed durations are reached.
class Sequence : public Action {
public:
    static std::shared_ptr<Sequence> create(std::vector<std::shared_ptr<Action>> actions);
    explicit Sequence(std::vector<std::shared_ptr<Action>> actions);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override;
    void stop() override;
    double duration() const override;
    double quietSpan() const override;

private:
    std::vector<std::shared_ptr<Action>> actions_;
    size_t current_ = 0;
};

// Runs actions at the same time; done when all are.
class Spawn : public Action {
public:
    static std::shared_ptr<Spawn> create(std::vector<std::shared_ptr<Action>> actions);
    explicit Spawn(std::vector<std::shared_ptr<Action>> actions);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override;
    void stop() override;
    double duration() const override;
    double quietSpan() const override;

private:
    std::vector<std::shared_ptr<Action>> actions_;
};

// Repeats an action (an interval action or a sequence) for ever (used by idle loops; never done).
class RepeatForever : public Action {
public:
    static std::shared_ptr<RepeatForever> create(std::shared_ptr<Action> inner);
    explicit RepeatForever(std::shared_ptr<Action> inner) : inner_(std::move(inner)) {}
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    double quietSpan() const override { return inner_->quietSpan(); }

private:
    std::shared_ptr<Action> inner_;
};

// Easing wrappers: remap the inner action's progress.
class EaseAction : public IntervalAction {
public:
    explicit EaseAction(std::shared_ptr<IntervalAction> inner);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    virtual float ease(float t) const = 0;
    std::shared_ptr<IntervalAction> inner_;
};

struct EaseBounceOut : EaseAction {
    static std::shared_ptr<EaseBounceOut> create(std::shared_ptr<IntervalAction> inner);
    using EaseAction::EaseAction;
    float ease(float t) const override;
};

struct EaseExponentialInOut : EaseAction {
    static std::shared_ptr<EaseExponentialInOut> create(std::shared_ptr<IntervalAction> inner);
    using EaseAction::EaseAction;
    float ease(float t) const override;
};

// Shorthand for Sequence::create({...}).
std::shared_ptr<Sequence> sequence(std::initializer_list<std::shared_ptr<Action>> actions);
std::shared_ptr<Spawn> spawn(std::initializer_list<std::shared_ptr<Action>> actions);

}  // namespace eng
