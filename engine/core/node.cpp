// Scene-graph node: transform, hierarchy with stable z-order, lifecycle, and its actions and schedules.
#include "engine/core/node.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <numbers>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/redraw.h"

namespace eng {
namespace {

// Atomic, unlike the arrival counter below, so ids stay distinct even when nodes are constructed
// on several threads.
std::atomic<uint64_t> g_nextId{1};
uint64_t g_nextArrival = 1;  // scene graph is main-thread only

Scheduler& scheduler() { return Director::getInstance()->scheduler(); }

}  // namespace

// Relaxed order is enough: only the uniqueness of the number matters, and no other data is
// published through it.
Node::Node() : id_(g_nextId.fetch_add(1, std::memory_order_relaxed)) {}

Node::~Node() {
    // Children someone else still holds must not point back at freed memory.
    for (auto& child : children_) child->parent_ = nullptr;
    Director* director = Director::getInstance();
    if (usedScheduler_) director->scheduler().removeAllFor(this);
    director->touchDispatcher().removeListenersFor(this);
}

// --- transform ---

void Node::setPosition(Vec2 p) {
    // An unchanged value returns before touched(), so setting the same position every frame does
    // not force a redraw. The other setters written out here follow the same pattern.
    if (p.x == position_.x && p.y == position_.y) return;
    position_ = p;
    touched();
}
void Node::setPositionY(float y) { setPosition({position_.x, y}); }
void Node::setAnchorPoint(Vec2 a) {
    if (a.x == anchor_.x && a.y == anchor_.y) return;
    anchor_ = a;
    touched();
}
void Node::setContentSize(Size s) {
    if (s.width == contentSize_.width && s.height == contentSize_.height) return;
    contentSize_ = s;
    touched();
}
void Node::setScale(float s) {
    setScaleX(s);
    setScaleY(s);
}
void Node::setScaleX(float s) { assign(scaleX_, s); }
void Node::setScaleY(float s) { assign(scaleY_, s); }
void Node::setRotation(float degrees) { assign(rotation_, degrees); }
void Node::setOpacity(uint8_t opacity) { assign(opacity_, opacity); }
void Node::setColor(Color3B c) {
    if (c == color_) return;
    color_ = c;
    touched();
}
void Node::setVisible(bool v) { assign(visible_, v); }

void Node::touched() const {
    // Off the stage a node shows nothing; it is drawn once it enters, and entering counts as a change.
    if (running_) redraw::changed();
}

// One hidden ancestor is enough for false. Being on stage is not checked: a visible node without a
// parent answers true.
bool Node::isEffectivelyVisible() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// The same product visit() carries downwards, here gathered upwards: 128 under a parent of 128
// gives about 0.502 × 0.502 = 0.25. The visible flags play no part.
float Node::effectiveOpacity() const {
    float o = 1.0f;
    for (const Node* n = this; n; n = n->parent_) o *= static_cast<float>(n->opacity_) / 255.0f;
    return o;
}

// --- hierarchy ---

Node* Node::addChild(std::shared_ptr<Node> child, int zOrder, int tag) {
    assert(child && "addChild: null child");
    assert(!child->parent_ && "addChild: the node already has a parent; remove it first");
    assert(child.get() != this && "addChild: a node cannot be its own child");
    Node* raw = child.get();
    // The links are complete before onEnter runs below, so the child's hooks can already reach
    // their parent.
    raw->parent_ = this;
    raw->zOrder_ = zOrder;
    if (tag != kNoTag) raw->tag_ = tag;
    // A fresh number on every add: a node removed and added again goes behind its siblings of
    // equal z-order in the list, and so draws over them.
    raw->orderOfArrival_ = g_nextArrival++;
    children_.push_back(std::move(child));
    childrenDirty_ = true;
    touched();
    // The child catches up with what this node has already been through. If the transition is
    // still running, the second call comes later, from this node's own onEnterTransitionDidFinish.
    if (running_) {
        raw->onEnter();
        if (transitionFinished_) raw->onEnterTransitionDidFinish();
    }
    return raw;
}

// The arrival number stays. With A added before B, both at 0, moving A to 1 and back to 0 puts it
// before B again.
void Node::setLocalZOrder(int z) {
    if (z == zOrder_) return;
    zOrder_ = z;
    touched();
    if (parent_) parent_->childrenDirty_ = true;
}

// Sorting waits until the list is next read, so a run of adds and z-order changes costs one sort.
void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    // std::sort is not stable by itself; the distinct arrival numbers leave no ties, which makes
    // the order repeatable.
    std::sort(children_.begin(), children_.end(), [](const auto& l, const auto& r) {
        if (l->zOrder_ != r->zOrder_) return l->zOrder_ < r->zOrder_;
        return l->orderOfArrival_ < r->orderOfArrival_;
    });
    childrenDirty_ = false;
}

// This is the live list, not a copy: adding or removing children invalidates a loop over it.
const std::vector<std::shared_ptr<Node>>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

// Searches direct children only, in draw order, so among duplicate tags the lowest z-order wins,
// then the earliest added.
Node* Node::getChildByTag(int tag) const {
    for (const auto& c : getChildren())
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

void Node::removeFromParent(bool cleanup) {
    // The parent may hold the last reference, so this node can be gone when removeChild returns;
    // nothing here may touch a member afterwards.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return;
    // Held until the end of this call: the child's exit hooks may drop the last other reference.
    const std::shared_ptr<Node> keep = *it;
    // Off the list before the hooks run: a hook that removes the same child again finds nothing
    // and returns. parent_ is cleared only at the end, so the exit hooks and cleanup still see the
    // parent.
    children_.erase(it);
    touched();
    if (keep->running_) {
        keep->onExitTransitionDidStart();
        keep->onExit();
    }
    // Without cleanup the node's actions and timers are not removed here, which suits a node that
    // will be added again.
    if (cleanup) keep->cleanup();
    keep->parent_ = nullptr;
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

// --- geometry ---

Affine Node::nodeToParentTransform() const {
    // translate(position) · rotate(clockwise) · scale · translate(−anchor in points)
    float cs = 1.0f, sn = 0.0f;
    if (rotation_ != 0.0f) {
        // Negated because degrees run clockwise while cos and sin turn counter-clockwise with y
        // up: at 90 the point (1, 0) goes to (0, −1).
        const double rad = -static_cast<double>(rotation_) * std::numbers::pi / 180.0;
        cs = static_cast<float>(std::cos(rad));
        sn = static_cast<float>(std::sin(rad));
    }
    const float ax = anchor_.x * contentSize_.width;
    const float ay = anchor_.y * contentSize_.height;
    Affine t;
    t.a = cs * scaleX_;
    t.b = sn * scaleX_;
    t.c = -sn * scaleY_;
    t.d = cs * scaleY_;
    // Chosen so that the anchor lands exactly on the position. Size 100 × 50, anchor (0.5, 0.5),
    // scale 2, position (200, 100): the anchor is (50, 25), tx = 200 − 100 = 100, ty = 100 − 50 =
    // 50.
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->nodeToParentTransform());
    return t;
}

// A true inverse needs non-zero scales on this node and its ancestors.
Affine Node::worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }

Rect Node::getBoundingBox() const {
    return transformRect(Rect(0, 0, contentSize_.width, contentSize_.height), nodeToParentTransform());
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const { return worldToNodeTransform().apply(worldPoint); }
Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const { return nodeToWorldTransform().apply(nodePoint); }

// --- actions ---

Action* Node::runAction(std::shared_ptr<Action> action) {
    assert(action && "runAction: null action");
    Action* raw = action.get();
    scheduler().addAction(std::move(action), this);
    return raw;
}

void Node::stopAllActions() { scheduler().removeActionsFor(this); }
void Node::stopAction(Action* action) { scheduler().removeAction(action); }
size_t Node::getNumberOfRunningActions() const { return scheduler().actionCountFor(this); }

// --- scheduling ---

void Node::scheduleUpdate() {
    updateScheduled_ = true;
    scheduler().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    updateScheduled_ = false;
    scheduler().unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::scheduleOnce(std::function<void()> fn, float delay, const std::string& key) {
    assert(fn && "scheduleOnce: null function");
    scheduler().scheduleTimer(
        this, [f = std::move(fn)](float) { f(); }, 0.0, static_cast<double>(delay), true, key);
}

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    scheduler().scheduleTimer(this, std::move(fn), static_cast<double>(interval), 0.0, false, key);
}

void Node::unschedule(const std::string& key) { scheduler().unscheduleTimer(this, key); }

// Acts on this node alone and leaves its actions running, whereas cleanup() also descends into the
// children.
void Node::unscheduleAllCallbacks() {
    updateScheduled_ = false;
    scheduler().unscheduleUpdate(this);
    scheduler().removeTimersFor(this);
}

void Node::pause() { paused_ = true; }
void Node::resume() { paused_ = false; }

void Node::cleanup() {
    updateScheduled_ = false;
    if (usedScheduler_) scheduler().removeAllFor(this);
    const auto kids = children_;  // a stopped action's code may change the list
    for (const auto& c : kids) c->cleanup();
}

// --- lifecycle ---
// Children are walked over a copy: a hook may add or remove siblings.

void Node::onEnter() {
    // Set before the walk: a child that a hook adds meanwhile is entered by addChild and is absent
    // from the copy, so it enters once.
    running_ = true;
    transitionFinished_ = false;
    // The copy also keeps each child alive; the parent check skips those an earlier sibling's hook
    // has removed.
    const auto kids = getChildren();
    for (const auto& c : kids)
        if (c->parent_ == this) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    const auto kids = getChildren();
    for (const auto& c : kids)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    const auto kids = getChildren();
    for (const auto& c : kids)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

// With running_ cleared first, a child added by an exit hook is not entered.
void Node::onExit() {
    running_ = false;
    transitionFinished_ = false;
    const auto kids = getChildren();
    for (const auto& c : kids)
        if (c->parent_ == this) c->onExit();
}

// --- drawing ---

void Node::draw(Renderer&, const Affine&, float) {}

void Node::visit(Renderer& renderer, const Affine& parentToWorld, float parentOpacity) {
    if (!visible_) return;
    const Affine toWorld = nodeToParentTransform().concat(parentToWorld);
    const float opacity = parentOpacity * static_cast<float>(opacity_) / 255.0f;
    // A reference, not a copy, so draw() must not change this node's children.
    const auto& kids = getChildren();
    size_t i = 0;
    // The sorted list needs one split: with children at −1, 0 and 2, the first draws behind this
    // node, the other two over it.
    for (; i < kids.size() && kids[i]->zOrder_ < 0; ++i) kids[i]->visit(renderer, toWorld, opacity);
    draw(renderer, toWorld, opacity);
    for (; i < kids.size(); ++i) kids[i]->visit(renderer, toWorld, opacity);
}

void Node::dumpFields(nlohmann::json&) const {}

}  // namespace eng
