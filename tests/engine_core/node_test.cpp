// Scene graph: draw order, geometry, opacity, lifecycle on add and remove.
#include <gtest/gtest.h>

#include "engine/core/actions.h"
#include "stage.h"

using namespace eng;
using coretest::Marker;
using coretest::RecordingRenderer;

namespace {

class NodeTest : public coretest::Stage {};

// Records lifecycle hooks with its name.
class HookNode : public Node {
public:
    HookNode(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    // Logs before calling the base hook, which passes the call on to the children, so a parent
    // appears in the log ahead of its children.
    void onEnter() override {
        log_->push_back(name_ + ":enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log_->push_back(name_ + ":entered");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        log_->push_back(name_ + ":exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        log_->push_back(name_ + ":exit");
        Node::onExit();
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

std::vector<int> tagsOf(const Node& parent) {
    std::vector<int> tags;
    for (const auto& c : parent.getChildren()) tags.push_back(c->getTag());
    return tags;
}

// Uses a tolerance because rotated boxes go through sines and cosines, which are not exact in
// floats.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.minX(), x, 1e-3f);
    EXPECT_NEAR(r.minY(), y, 1e-3f);
    EXPECT_NEAR(r.size.width, w, 1e-3f);
    EXPECT_NEAR(r.size.height, h, 1e-3f);
}

}  // namespace

TEST_F(NodeTest, ChildrenSortByZThenByInsertion) {
    auto parent = Node::create();
    const int zs[] = {1, 0, 1, -1, 0};
    // The tag is the insertion index, so a list of tags shows the order of arrival.
    for (int i = 0; i < 5; ++i) parent->addChild(Node::create(), zs[i], i);
    // z −1 holds 3, z 0 holds 1 and 4, z 1 holds 0 and 2.
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{3, 1, 4, 0, 2}));
    // Changing z keeps the original arrival order among equals.
    parent->getChildByTag(2)->setLocalZOrder(0);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{3, 1, 2, 4, 0}));
    EXPECT_EQ(parent->getChildByTag(4)->getParent(), parent.get());
    EXPECT_EQ(parent->getChildByTag(77), nullptr);
}

TEST_F(NodeTest, VisitDrawsNegativeZFirstAndSkipsHiddenSubtrees) {
    std::vector<std::string> log;
    auto root = std::make_shared<Marker>("root", &log);
    root->addChild(std::make_shared<Marker>("front", &log), 2);
    root->addChild(std::make_shared<Marker>("back", &log), -1);
    auto hidden = std::make_shared<Marker>("hidden", &log);
    // This child is visible by its own flag, yet it must neither be drawn nor count as effectively
    // visible under a hidden parent.
    hidden->addChild(std::make_shared<Marker>("underHidden", &log));
    hidden->setVisible(false);
    root->addChild(hidden, 1);
    RecordingRenderer r;
    root->visit(r, Affine::identity(), 1.0f);
    // A child with negative z is drawn before its own parent, the others after it.
    EXPECT_EQ(log, (std::vector<std::string>{"back", "root", "front"}));
    EXPECT_FALSE(hidden->getChildren()[0]->isEffectivelyVisible());
}

TEST_F(NodeTest, OpacityMultipliesDownTheTree) {
    auto parent = std::make_shared<Marker>();
    auto child = std::make_shared<Marker>();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(51);
    // 128/255 · 51/255 is about 0.1004.
    EXPECT_NEAR(child->effectiveOpacity(), (128.0f / 255) * 0.2f, 1e-5f);
    RecordingRenderer r;
    // The opacity passed to visit is one more factor: the child is drawn at about 0.0502, while
    // effectiveOpacity knows only the tree.
    parent->visit(r, Affine::identity(), 0.5f);
    EXPECT_NEAR(child->drawnOpacity, 0.5f * (128.0f / 255) * 0.2f, 1e-5f);
}

TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndClockwiseRotation) {
    auto n = Node::create();
    n->setContentSize({100, 50});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(200, 300);
    // The anchor is the centre, so the corner is 200 − 50 = 150 and 300 − 25 = 275.
    expectRect(n->getBoundingBox(), 150, 275, 100, 50);
    n->setScale(2);
    expectRect(n->getBoundingBox(), 100, 250, 200, 100);
    n->setScale(1);
    n->setRotation(90);
    // A quarter turn swaps width and height around the same centre: 200 − 25 = 175 and 300 − 50 =
    // 250.
    expectRect(n->getBoundingBox(), 175, 250, 50, 100);

    // Clockwise in y-up space: the node's +x axis turns to point down.
    auto arm = Node::create();
    arm->setRotation(90);
    const Vec2 tip = arm->convertToWorldSpace({10, 0});
    EXPECT_NEAR(tip.x, 0, 1e-4f);
    EXPECT_NEAR(tip.y, -10, 1e-4f);
}

TEST_F(NodeTest, ConvertsBetweenWorldAndNestedNodeSpace) {
    auto parent = onStage();
    parent->setPosition(100, 100);
    parent->setScale(2);
    auto child = Node::create();
    child->setPosition(10, 10);
    child->setContentSize({20, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    parent->addChild(child);
    // The point {10, 10} is the child's anchor, which sits at {10, 10} in the parent; doubled and
    // moved by 100 that is 120.
    const Vec2 centre = child->convertToWorldSpace({10, 10});
    EXPECT_NEAR(centre.x, 120, 1e-4f);
    EXPECT_NEAR(centre.y, 120, 1e-4f);
    // The way back: {100, 140} is {0, 20} in the parent, and the child's position and anchor
    // offset cancel out.
    const Vec2 back = child->convertToNodeSpace({100, 140});
    EXPECT_NEAR(back.x, 0, 1e-4f);
    EXPECT_NEAR(back.y, 20, 1e-4f);
}

TEST_F(NodeTest, AddingToARunningParentEntersTheWholeSubtree) {
    std::vector<std::string> log;
    auto a = std::make_shared<HookNode>("a", &log);
    a->addChild(std::make_shared<HookNode>("b", &log));
    EXPECT_TRUE(log.empty());  // not on stage yet
    scene->addChild(a);
    // Two passes: the whole subtree enters before any node is told that the transition has
    // finished. Removal below works in the same two steps.
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter", "b:enter", "a:entered", "b:entered"}));
    EXPECT_TRUE(a->getChildren()[0]->isRunning());

    log.clear();
    a->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"a:exitStart", "b:exitStart", "a:exit", "b:exit"}));
    EXPECT_FALSE(a->getChildren()[0]->isRunning());
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(NodeTest, RemovalWithCleanupStopsTheSubtreesActionsAndFreesIt) {
    auto parent = onStage();
    auto child = Node::create();
    parent->addChild(child);
    child->runAction(MoveBy::create(1.0, {10, 0}));
    bool fired = false;
    // Due after 6 frames, well inside the 30 that follow, so a schedule that survived would fire.
    child->scheduleOnce([&] { fired = true; }, 0.1f, "late");
    std::weak_ptr<Node> watch = parent;
    parent->removeFromParent();
    // The child was not removed itself; the cleanup of its parent has to reach it.
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    parent.reset();
    EXPECT_TRUE(watch.expired());
    scene->addChild(child);  // on stage again: nothing of the old schedule may come back
    frames(30);
    EXPECT_FALSE(fired);
    // A surviving move would have brought the child to x = 5 by now.
    EXPECT_EQ(child->getPosition(), Vec2(0, 0));

    // Without cleanup the actions survive and resume once the node is back on stage.
    auto keeper = onStage();
    keeper->runAction(MoveBy::create(0.1, {6, 0}));
    keeper->removeFromParent(false);
    EXPECT_EQ(keeper->getNumberOfRunningActions(), 1u);
    // Long enough for the whole move, so an unchanged position shows that the action stands still
    // off stage.
    frames(6);
    EXPECT_EQ(keeper->getPosition(), Vec2(0, 0));
    scene->addChild(keeper);
    // The six frames that make up the full 0.1 s: the action starts with none of its time used up.
    frames(6);
    EXPECT_EQ(keeper->getPosition(), Vec2(6, 0));
}
