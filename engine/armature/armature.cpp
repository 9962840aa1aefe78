// The armature node: made from a registered armature, sized by its bind pose, drawn bone by bone.
#include "engine/armature/armature.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/core/renderer.h"
#include "engine/render/texture.h"

namespace eng {
namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// translate × rotate (clockwise) × scale, as a row-vector affine (scale applies first).
Affine boneLocal(const BonePose& p) {
    // The y axis points up, so the signs below make a positive angle turn clockwise: at 90 degrees
    // c is 0 and s is 1, and with unit scale the bone's x axis (1, 0) becomes (0, -1), pointing
    // down.
    const float r = p.rotation * kDegToRad;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {c * p.scaleX, -s * p.scaleX, s * p.scaleY, c * p.scaleY, p.x, p.y};
}

}  // namespace

Armature::Armature() : animation_(this) { anchor_ = {0.5f, 0.5f}; }

Armature::~Armature() = default;

std::shared_ptr<Armature> Armature::create(const std::string& name) {
    // The result of init is ignored here, so an unknown name still yields a usable node and
    // callers never get null.
    auto node = std::make_shared<Armature>();
    node->init(name);
    return node;
}

bool Armature::init(const std::string& name) {
    name_ = name;
    data_ = ArmatureDataCache::getInstance()->findShared(name);
    if (!data_) {
        log::error("armature", "no registered armature named \"" + name + "\"; an empty node stands in");
        setContentSize({0, 0});
        return false;
    }
    // The textures must be loaded before computeBindBounds, which measures their sizes; a picture
    // without a texture adds nothing to the bounds.
    data_->loadTextures();
    const size_t n = data_->bones.size();
    // The animation borrows a raw pointer, and the data_ member of this node keeps the target
    // alive.
    animation_.data_ = data_.get();
    animation_.pose_.resize(n);
    animation_.blendFrom_.resize(n);
    animation_.scratch_.resize(n);
    animation_.poseDirty_ = true;
    world_.resize(n);
    computeBindBounds();
    return true;
}

// Measures the first picture of each bone in the pose held before any play, then stores the shift
// that puts the bottom-left corner at the node's origin. Bounds of x -30 to 50 and y -10 to 90
// give a shift of (30, 10) and a size of 80 x 100. With no picture at all, both stay zero.
void Armature::computeBindBounds() {
    // The old shift has to be cleared first, or the bounds would be measured with it already
    // applied.
    originShift_ = Affine::identity();
    computeWorld();  // no movement yet: the bind pose
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t i = 0; i < data_->bones.size(); ++i) {
        const int first = data_->displayStart[i];
        // The pictures of bone i occupy the slots from displayStart[i] up to, but not including,
        // displayStart[i + 1]; equal values mean the bone has none.
        if (first == data_->displayStart[i + 1]) continue;
        const Texture* tex = data_->textures[static_cast<size_t>(first)].get();
        if (!tex) continue;
        const Size s = tex->contentSize();
        const Rect r = transformRect({-s.width / 2, -s.height / 2, s.width, s.height}, world_[i]);
        minX = any ? std::min(minX, r.minX()) : r.minX();
        minY = any ? std::min(minY, r.minY()) : r.minY();
        maxX = any ? std::max(maxX, r.maxX()) : r.maxX();
        maxY = any ? std::max(maxY, r.maxY()) : r.maxY();
        any = true;
    }
    originShift_ = {1, 0, 0, 1, -minX, -minY};
    setContentSize({maxX - minX, maxY - minY});
}

// One pass is enough only if a parent stands before its children in the bone list, because world_
// of the parent is read while the same loop fills it. Root bones take the origin shift instead,
// and their descendants inherit it.
void Armature::computeWorld() const {
    const std::vector<BonePose>& pose = animation_.pose();
    for (size_t i = 0; i < world_.size(); ++i) {
        const int parent = data_->bones[i].parent;
        const Affine local = boneLocal(pose[i]);
        world_[i] = local.concat(parent < 0 ? originShift_ : world_[static_cast<size_t>(parent)]);
    }
}

Affine Armature::getBoneTransform(const std::string& boneName) const {
    const int i = data_ ? data_->boneIndex(boneName) : -1;
    if (i < 0) return Affine::identity();
    // The cached matrices may date from an earlier pose, so they are recomputed before one is
    // returned.
    computeWorld();
    return world_[static_cast<size_t>(i)];
}

BonePose Armature::getBonePose(const std::string& boneName) const {
    const int i = data_ ? data_->boneIndex(boneName) : -1;
    if (i < 0) return {};
    return animation_.pose()[static_cast<size_t>(i)];
}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void Armature::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void Armature::update(float dt) {
    const std::shared_ptr<Node> keep = weak_from_this().lock();  // an event callback may remove this node
    animation_.advance(static_cast<double>(dt));
    notePoseChange();
}

double Armature::updateQuietSpan() const {
    // A finished movement can still be blending in, so both conditions are needed before the frame
    // loop may wait without limit.
    const bool held = !data_ || (!animation_.isPlaying() && animation_.blendFrames_ <= 0);
    return held ? std::numeric_limits<double>::infinity() : animation_.quietSpan();
}

void Armature::notePoseChange() {
    if (!data_) return;
    const std::vector<BonePose>& pose = animation_.pose();
    // seenPose_ starts empty, so the first call for an armature with bones counts as a change.
    if (pose == seenPose_) return;
    seenPose_ = pose;
    touched();
}

void Armature::draw(Renderer& renderer, const Affine& toWorld, float opacity) {
    if (!data_ || world_.empty()) return;
    computeWorld();
    // Reading pose_ directly is enough here, since computeWorld has just brought it up to date
    // through pose().
    const std::vector<BonePose>& pose = animation_.pose_;
    const Color3B tint = getColor();
    for (const int bi : data_->drawOrder) {
        const size_t i = static_cast<size_t>(bi);
        const int display = pose[i].display;
        const int first = data_->displayStart[i];
        // A negative display hides the bone. With slots 4 to 6, display 3 would give 7, the next
        // bone's first slot, so it is skipped too.
        if (display < 0 || first + display >= data_->displayStart[i + 1]) continue;
        const float alpha = opacity * pose[i].opacity * (1.0f / 255.0f);
        if (alpha <= 0.0f) continue;
        Texture* tex = data_->textures[static_cast<size_t>(first + display)].get();
        if (!tex) continue;
        const Size s = tex->contentSize();
        // Centres the picture on the bone's origin before the bone and node transforms apply.
        const Affine quad{1, 0, 0, 1, -s.width / 2, -s.height / 2};
        const Rect uv{0, 0, static_cast<float>(tex->pixelWidth()), static_cast<float>(tex->pixelHeight())};
        renderer.drawTexture(*tex, quad.concat(world_[i]).concat(toWorld), s, uv, tint, alpha);
    }
}

void Armature::dumpFields(nlohmann::json& out) const {
    out["armature"] = name_;
    out["movement"] = animation_.currentMovement();
}

}  // namespace eng
