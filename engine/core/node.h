// Scene-graph node: transform, hierarchy, z-order, tags, actions, schedules and lifecycle hooks.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/types.h"

namespace eng {

class Action;
class Renderer;

inline constexpr int kNoTag = -1;

class Node : public std::enable_shared_from_this<Node> {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::shared_ptr<Node> create() { return std::make_shared<Node>(); }

    // --- transform (all in the parent's coordinate space, design units, y up) ---
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition({x, y}); }
    void setPositionY(float y);
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    // Anchor in normalised content coordinates: (0.5, 0.5) is the centre, which is the default of
    // sprites, labels and armatures; a plain node, a layer and a scene default to (0, 0).
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s);
    Size getContentSize() const { return contentSize_; }
    void setScale(float s);
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise positive.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // --- appearance ---
    void setOpacity(uint8_t opacity);  // 0 transparent … 255 opaque; multiplies down the tree
    uint8_t getOpacity() const { return opacity_; }
    void setColor(Color3B c);
    Color3B getColor() const { return color_; }
    void setVisible(bool v);
    bool isVisible() const { return visible_; }
    // Visible itself and every ancestor visible.
    bool isEffectivelyVisible() const;
    float effectiveOpacity() const;  // 0 … 1, product of own and ancestors' opacity

    // --- hierarchy ---
    // Children are drawn by ascending z-order; equal z keep the order they were added in.
    Node* addChild(std::shared_ptr<Node> child, int zOrder = 0, int tag = kNoTag);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return zOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& getName() const { return name_; }
    // First child with the tag (children only, not deeper), or null.
    Node* getChildByTag(int tag) const;
    // Children in draw order.
    const std::vector<std::shared_ptr<Node>>& getChildren() const;
    Node* getParent() const { return parent_; }
    // Removal stops the node's actions and schedules (cleanup) and detaches it; it is freed when no one
    // else holds it. Safe to call from inside the node's own action or callback.
    void removeFromParent(bool cleanup = true);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);

    // --- geometry ---
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const;
    // Bounding box of the content rectangle in the parent's space.
    Rect getBoundingBox() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;

    // --- actions ---
    // Runs the action on this node; returns it. Actions of a paused node freeze.
    Action* runAction(std::shared_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    size_t getNumberOfRunningActions() const;

    // --- scheduling (all freeze while the node is paused, all stop at cleanup) ---
    void scheduleUpdate();  // calls update(dt) every frame, in the order nodes were scheduled
    void unscheduleUpdate();
    virtual void update(float dt);
    // Seconds during which this node's update changes nothing and calls nothing, so a frame loop may
    // sleep through them; 0 (the default) asks for every frame.
    virtual double updateQuietSpan() const { return 0.0; }
    // Calls fn once after delay seconds (a delay of 0 runs it in the next frame's update pass).
    void scheduleOnce(std::function<void()> fn, float delay, const std::string& key);
    // Calls fn(dt) every interval seconds (0 = every frame).
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();

    // Pause/resume this node's own actions, schedules and (menus) touches; children are not affected.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // Stops all actions and schedules of this node and all its descendants.
    virtual void cleanup();

    // --- lifecycle: called by the director as a scene enters and leaves the stage ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return running_; }

    // --- drawing ---
    // Draws this node's own content with the given node-to-world transform and opacity (0 … 1).
    virtual void draw(Renderer& renderer, const Affine& toWorld, float opacity);
    // Draws the subtree (children with z < 0, self, the rest) unless invisible.
    void visit(Renderer& renderer, const Affine& parentToWorld, float parentOpacity);

    // --- headless dump ---
    // One of "scene", "layer", "node", "sprite", "label", "menu", "menuitem", "armature".
    virtual const char* dumpType() const { return "node"; }
    // Adds the type's own fields ("image", "text", "armature", "movement") to the node's dump entry.
    virtual void dumpFields(nlohmann::json& out) const;

    // Monotonic id, stable for the node's life; used for ordering and for weak handles.
    uint64_t id() const { return id_; }

protected:
    // Tells the frame loop that the picture may have changed (when this node is on the stage); every
    // setter of something drawn calls it, subclasses too.
    void touched() const;
    template <class T>
    void assign(T& field, T value) {
        if (field == value) return;
        field = value;
        touched();
    }

    Size contentSize_;
    Vec2 anchor_{0.0f, 0.0f};

private:
    friend class Scheduler;  // marks usedScheduler_ whenever it takes an entry for the node
    void sortChildrenIfNeeded() const;

    Vec2 position_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    uint8_t opacity_ = 255;
    Color3B color_{};
    bool visible_ = true;
    bool paused_ = false;
    bool running_ = false;
    bool transitionFinished_ = false;  // entered and the scene's transition is over
    bool updateScheduled_ = false;
    bool usedScheduler_ = false;  // ever ran an action or a schedule: only then has cleanup work to do
    int zOrder_ = 0;
    int tag_ = kNoTag;
    uint64_t orderOfArrival_ = 0;
    uint64_t id_ = 0;
    std::string name_;
    Node* parent_ = nullptr;
    mutable std::vector<std::shared_ptr<Node>> children_;
    mutable bool childrenDirty_ = false;
};

}  // namespace eng
