// Movement playback: the playhead, loop and completion, blending between movements and event delivery.
#include <algorithm>
#include <cmath>

#include "engine/armature/armature.h"
#include "engine/base/log.h"

namespace eng {
namespace {

// Frame steps come from float seconds; snapping to whole frames within this keeps a 60-frame movement
// completing in exactly its 60th frame instead of drifting into the 61st.
constexpr double kFrameEpsilon = 1e-4;

// Only values within 1e-4 of a whole number move: 59.99996 becomes 60, while 59.5 stays as it is.
double snapFrame(double f) {
    const double r = std::round(f);
    return std::abs(f - r) < kFrameEpsilon ? r : f;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Leaves out.display alone, since a display index cannot be mixed; both callers set it afterwards.
// Rotation runs straight through the numbers, so halfway from 350 to 10 is 180.
void lerpPose(const BonePose& a, const BonePose& b, float t, BonePose& out) {
    out.x = lerp(a.x, b.x, t);
    out.y = lerp(a.y, b.y, t);
    out.rotation = lerp(a.rotation, b.rotation, t);
    out.scaleX = lerp(a.scaleX, b.scaleX, t);
    out.scaleY = lerp(a.scaleY, b.scaleY, t);
    out.opacity = lerp(a.opacity, b.opacity, t);
}

// currentMovement() returns a reference, so the answer for "no movement" needs an object that
// outlives the call.
const std::string kNoMovement;

}  // namespace

ArmatureAnimation::ArmatureAnimation(Armature* owner) : owner_(owner) {}

const std::string& ArmatureAnimation::currentMovement() const { return movement_ ? movement_->name : kNoMovement; }

bool ArmatureAnimation::hasMovement(const std::string& name) const { return data_ && data_->findMovement(name); }

// Switches to another movement at frame 0. Both refusals return before any state is touched, so
// whatever was playing continues unchanged.
void ArmatureAnimation::play(const std::string& movement, int blendFrames, int loop) {
    if (!data_) {
        log::error("armature",
                   "play \"" + movement + "\" on the empty armature \"" + owner_->getArmatureName() + "\": ignored");
        return;
    }
    const MovementData* m = data_->findMovement(movement);
    if (!m) {
        log::error("armature", data_->file + ": armature \"" + data_->name + "\" has no movement \"" + movement +
                                   "\"; " + (movement_ ? "\"" + movement_->name + "\" goes on" : "nothing plays"));
        return;
    }
    // A negative blendFrames takes the movement's own blend length; 0 forces a hard cut.
    const int blend = blendFrames < 0 ? m->blend : blendFrames;
    if (movement_ && blend > 0) {
        // Must run while movement_, frame_ and the blend fields still describe the old movement. A
        // blend that is cut short thus starts from the mixed pose it had reached, without a jump.
        evaluate();
        std::copy(pose_.begin(), pose_.end(), blendFrom_.begin());
        blendFrames_ = blend;
    } else {
        blendFrames_ = 0;
    }
    blendElapsed_ = 0;
    movement_ = m;
    frame_ = 0;
    // Negative keeps the movement's own loop setting, 0 plays once and a positive value loops.
    loop_ = loop < 0 ? m->loop : loop > 0;
    complete_ = false;
    poseDirty_ = true;
    // Tells emit() and emitFrameEvents() that a callback started another movement, even when it is
    // the same one again.
    ++generation_;
    owner_->notePoseChange();

    if (!movementCallback_ && !frameCallback_) return;
    // A callback may remove and free the node; hold it until delivery is over.
    const std::shared_ptr<Node> keep = owner_->weak_from_this().lock();
    // Events on frame 0 belong to the start and need includeFrom. They are dropped if the Start
    // callback itself called play().
    if (emit(MovementEventType::Start)) emitFrameEvents(0, 0, true);
}

// Returns false when the callback changed the generation, as play() does; the caller must then
// stop, because its local values describe the former movement.
bool ArmatureAnimation::emit(MovementEventType type) {
    if (!movementCallback_) return true;
    const uint64_t generation = generation_;
    const MovementEventCallback callback = movementCallback_;  // the callback may replace itself
    callback(owner_, type, movement_->name);
    return generation == generation_;
}

// Fires the events in (from, to], or [from, to] with includeFrom. A step from 3 to 5 fires 4 and 5
// but not 3, which the step before has delivered. False means the same as in emit().
bool ArmatureAnimation::emitFrameEvents(double from, double to, bool includeFrom) {
    if (!frameCallback_) return true;
    const uint64_t generation = generation_;
    const MovementData* m = movement_;
    for (size_t i = 0; i < m->events.size(); ++i) {
        const double f = m->events[i].frame;
        // Relies on the events being sorted by frame.
        if (f > to) break;
        if (f < from || (f == from && !includeFrom)) continue;
        const FrameEventCallback callback = frameCallback_;
        callback(owner_, m->events[i].name, m->events[i].frame);
        if (generation != generation_) return false;
    }
    return true;
}

void ArmatureAnimation::advance(double dt) {
    // Written as !(dt > 0) so that a NaN is refused along with zero and negative steps.
    if (!movement_ || !(dt > 0)) return;
    const double step = dt * static_cast<double>(data_->frameRate);
    // The blend has its own clock and runs before the complete_ test, so a movement shorter than
    // its blend still finishes blending in.
    if (blendFrames_ > 0) {
        blendElapsed_ = snapFrame(blendElapsed_ + step);
        if (blendElapsed_ >= blendFrames_) blendFrames_ = 0;
        poseDirty_ = true;
    }
    if (complete_) return;
    poseDirty_ = true;

    const double duration = movement_->duration;
    double previous = frame_;
    double next = snapFrame(frame_ + step);
    if (next < duration) {
        frame_ = next;
        if (frameCallback_) emitFrameEvents(previous, next, false);
        return;
    }
    if (!movementCallback_ && !frameCallback_) {
        // Nobody listens: settle the playhead without walking through the events.
        if (loop_) {
            // With a duration of 30, a playhead at 65 lands on 5.
            frame_ = snapFrame(std::fmod(next, duration));
        } else {
            frame_ = duration;
            complete_ = true;
        }
        return;
    }
    const std::shared_ptr<Node> keep = owner_->weak_from_this().lock();
    if (!loop_) {
        // The playhead is set before the events, so a callback asking for the pose gets the last
        // one. complete_ waits until they are delivered: if one of them calls play(), the early
        // return keeps the new movement from being marked complete.
        frame_ = duration;
        if (!emitFrameEvents(previous, duration, false)) return;
        complete_ = true;
        emit(MovementEventType::Complete);
        return;
    }
    // One loop-complete per wrap, even when a long step crosses several.
    while (next >= duration) {
        next = snapFrame(next - duration);
        frame_ = next;
        if (!emitFrameEvents(previous, duration, false)) return;
        if (!emit(MovementEventType::LoopComplete)) return;
        // Frame 0 is delivered separately at each wrap, as the ranges that follow exclude their
        // start.
        if (!emitFrameEvents(0, 0, true)) return;
        previous = 0;
    }
    emitFrameEvents(0, next, false);
}

// Fills one pose per bone, so out must have as many entries as data_->bones.
void ArmatureAnimation::sample(const MovementData& m, double frame, std::vector<BonePose>& out) const {
    // Holds the pose between steps: with poseStep 3, frame 7 shows frame 6. The quotient is
    // snapped first so that 2.99999 counts as step 3.
    if (m.poseStep > 1) frame = std::floor(snapFrame(frame / m.poseStep)) * m.poseStep;
    const float f = static_cast<float>(frame);
    for (size_t i = 0; i < out.size(); ++i) {
        const BoneKeyframe* first = m.keys.data() + m.keyStart[i];
        const BoneKeyframe* last = m.keys.data() + m.keyStart[i + 1];
        if (first == last) {
            out[i] = data_->bones[i].bind;
            continue;
        }
        // Before the first key and after the last the pose is held, not extrapolated. These two
        // exits also guarantee a key on either side for the search below.
        if (f <= static_cast<float>(first->frame)) {
            out[i] = first->pose;
            continue;
        }
        if (f >= static_cast<float>((last - 1)->frame)) {
            out[i] = (last - 1)->pose;
            continue;
        }
        // Finds the first key strictly after f, so hi->frame is greater than lo->frame and the
        // division cannot be by zero, even with two keys on one frame. Keys at 10 and 20 with f at
        // 15 give t = 0.5.
        const BoneKeyframe* hi = std::upper_bound(
            first, last, f, [](float v, const BoneKeyframe& k) { return v < static_cast<float>(k.frame); });
        const BoneKeyframe* lo = hi - 1;
        const float t = (f - static_cast<float>(lo->frame)) / static_cast<float>(hi->frame - lo->frame);
        lerpPose(lo->pose, hi->pose, t, out[i]);
        // The display switches at a key and holds until the next one.
        out[i].display = lo->pose.display;
    }
}

// Recomputes pose_ only when poseDirty_ is set, so repeated reads between steps cost nothing.
// Reads data_ without a check; pose() tests it first.
void ArmatureAnimation::evaluate() const {
    if (!poseDirty_) return;
    poseDirty_ = false;
    if (!movement_) {
        for (size_t i = 0; i < pose_.size(); ++i) pose_[i] = data_->bones[i].bind;
        return;
    }
    if (blendFrames_ <= 0) {
        sample(*movement_, frame_, pose_);
        return;
    }
    sample(*movement_, frame_, scratch_);
    // After 3 of 12 blend frames the new movement weighs 0.25. The new movement keeps advancing
    // meanwhile, while blendFrom_ stays frozen.
    const float w = static_cast<float>(blendElapsed_ / blendFrames_);
    for (size_t i = 0; i < pose_.size(); ++i) {
        lerpPose(blendFrom_[i], scratch_[i], w, pose_[i]);
        pose_[i].display = scratch_[i].display;
    }
}

// Seconds until the shown pose or a listened-for event can change. With poseStep 6 at frame 8 and
// 60 frames per second, the next change is at frame 12, 4/60 s away. A running blend changes every
// frame and gives 0.
double ArmatureAnimation::quietSpan() const {
    if (!movement_ || complete_ || blendFrames_ > 0 || movement_->poseStep <= 1 || !(data_->frameRate > 0)) return 0.0;
    const double step = movement_->poseStep;
    // The next frame that shows another pose; the end of the movement (its last pose, its wrap) comes first.
    double next = (std::floor(snapFrame(frame_ / step)) + 1.0) * step;
    next = std::min(next, static_cast<double>(movement_->duration));
    if (frameCallback_)
        for (const auto& e : movement_->events)
            if (e.frame > frame_) {
                // The first event past the playhead is the nearest, as they are sorted.
                next = std::min(next, static_cast<double>(e.frame));
                break;
            }
    return std::max(0.0, (next - frame_) / static_cast<double>(data_->frameRate));
}

const std::vector<BonePose>& ArmatureAnimation::pose() const {
    if (data_) evaluate();
    return pose_;
}

}  // namespace eng
