// Skeletal-animation node: an armature from a registered export file, its bones' pictures and its playback.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/armature_data.h"
#include "engine/core/node.h"

namespace eng {

class Armature;

enum class MovementEventType {
    Start,         // play() began a movement (delivered from inside play())
    Complete,      // a non-looping movement reached its last frame; it holds that frame
    LoopComplete,  // a looping movement wrapped around
};

using MovementEventCallback =
    std::function<void(Armature* armature, MovementEventType type, const std::string& movementName)>;
using FrameEventCallback = std::function<void(Armature* armature, const std::string& eventName, int frame)>;

// Playback of one armature's movements. Time comes from the owning node's per-frame update (so it follows
// the director's clock and stops while the node is paused); frames run at the file's frame rate.
class ArmatureAnimation {
public:
    explicit ArmatureAnimation(Armature* owner);

    // Starts a movement from its first frame. blendFrames −1: the movement's own blend; loop −1: the
    // movement's own setting, 0: play once, > 0: loop. When another movement is showing, the pose tweens from
    // the current one over the blend frames. An unknown name is logged and the current movement goes on.
    void play(const std::string& movement, int blendFrames = -1, int loop = -1);
    // Events are delivered once per occurrence, in the frame they happen (Start: inside play()).
    void setMovementEventCallback(MovementEventCallback callback) { movementCallback_ = std::move(callback); }
    void setFrameEventCallback(FrameEventCallback callback) { frameCallback_ = std::move(callback); }

    // Empty before the first play.
    const std::string& currentMovement() const;
    bool isPlaying() const { return movement_ && !complete_; }
    bool isComplete() const { return complete_; }
    float currentFrame() const { return static_cast<float>(frame_); }
    bool hasMovement(const std::string& name) const;

    // Advances by dt seconds and delivers the events passed (the node's update calls it).
    void advance(double dt);

    // Seconds of play before the pose can next change or an event falls due: a movement that holds its pose
    // over several frames lets the frame loop sleep meanwhile. 0 while every frame may change it.
    double quietSpan() const;

    // The pose of every bone at the current time (relative to the parent), evaluated on demand.
    const std::vector<BonePose>& pose() const;

private:
    friend class Armature;
    void evaluate() const;
    void sample(const MovementData& m, double frame, std::vector<BonePose>& out) const;
    bool emit(MovementEventType type);
    bool emitFrameEvents(double from, double to, bool includeFrom);

    Armature* owner_;
    const ArmatureData* data_ = nullptr;
    const MovementData* movement_ = nullptr;
    double frame_ = 0;        // frames since the start of the current cycle
    double blendFrames_ = 0;  // 0: no blend
    double blendElapsed_ = 0;
    bool loop_ = false;
    bool complete_ = false;
    uint64_t generation_ = 0;  // bumped by every play(): a callback that replays stops the old stream
    MovementEventCallback movementCallback_;
    FrameEventCallback frameCallback_;
    std::vector<BonePose> blendFrom_;
    mutable std::vector<BonePose> pose_;
    mutable std::vector<BonePose> scratch_;
    mutable bool poseDirty_ = true;
};

class Armature : public Node {
public:
    Armature();
    ~Armature() override;
    // A node of a registered armature. An unknown name logs one line and gives an empty node (0 × 0) whose
    // animation ignores play().
    static std::shared_ptr<Armature> create(const std::string& name);
    bool init(const std::string& name);

    ArmatureAnimation* getAnimation() { return &animation_; }
    const ArmatureAnimation* getAnimation() const { return &animation_; }
    const std::string& getArmatureName() const { return name_; }
    const ArmatureData* getArmatureData() const { return data_.get(); }

    // Bone → node space (the node's local origin is the bottom-left of the bind-pose bounds), for the
    // current pose. Identity for an unknown bone.
    Affine getBoneTransform(const std::string& boneName) const;
    // The current pose of a bone relative to its parent; the default pose for an unknown bone.
    BonePose getBonePose(const std::string& boneName) const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // A held pose (no movement, or a finished one and no blend) needs no frames.
    double updateQuietSpan() const override;
    void draw(Renderer& renderer, const Affine& toWorld, float opacity) override;
    const char* dumpType() const override { return "armature"; }
    void dumpFields(nlohmann::json& out) const override;

private:
    friend class ArmatureAnimation;
    void computeBindBounds();
    // Tells the frame loop when the pose differs from the one last seen, so a held pose draws nothing.
    void notePoseChange();
    // Bone → armature space of every bone for the current pose.
    void computeWorld() const;

    std::string name_;
    std::shared_ptr<const ArmatureData> data_;
    ArmatureAnimation animation_;
    Affine originShift_;  // armature space → node space
    mutable std::vector<Affine> world_;
    std::vector<BonePose> seenPose_;
};

}  // namespace eng
