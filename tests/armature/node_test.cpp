// The armature as a node: bind-pose size and anchor, what it draws, its dump, and the empty stand-in.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/director.h"
#include "support/stage.h"

using arm_test::LogCapture;
using arm_test::RecordingRenderer;
using arm_test::Stage;
using eng::Armature;

namespace {

std::shared_ptr<Armature> tiny() {
    eng::ArmatureDataCache::getInstance()->addFile("tiny/tiny.ExportJson");
    return Armature::create("tiny");
}

TEST(ArmatureNode, ContentSizeIsTheBindPoseBoundsOfThePicturesInDesignUnits) {
    // Pictures: body 20 × 10 px at (0, 0), arm 8 × 4 at (10, 0), hat 6 × 6 at (0, 8) → x −10 … 14, y −5 … 11.
    // At content scale 2 the pictures halve but the bone offsets stay: x −5 … 12, y −2.5 … 9.5.
    struct Row {
        float scale;
        eng::Size size;
    };
    for (const Row& r : {Row{1.0f, {24, 16}}, Row{2.0f, {17, 12}}}) {
        SCOPED_TRACE(r.scale);
        Stage stage;
        eng::Director::getInstance()->setContentScaleFactor(r.scale);
        auto node = tiny();
        EXPECT_EQ(node->getContentSize(), r.size);
    }
    Stage stage;
    auto node = tiny();
    EXPECT_EQ(node->getAnchorPoint(), (eng::Vec2{0.5f, 0.5f}));
    node->setPosition(100, 200);
    const eng::Rect box = node->getBoundingBox();
    EXPECT_FLOAT_EQ(box.minX(), 88);
    EXPECT_FLOAT_EQ(box.minY(), 192);
    EXPECT_FLOAT_EQ(box.size.width, 24);
    // Middle-bottom anchor, as the scenes place cats: the feet stand on the position.
    node->setAnchorPoint({0.5f, 0.0f});
    EXPECT_FLOAT_EQ(node->getBoundingBox().minY(), 200);
}

TEST(ArmatureNode, DrawsEachShownPictureByZWithTheBoneAndNodeTransformsAndOpacity) {
    Stage stage;
    auto node = tiny();
    node->setPosition(100, 200);
    node->setScale(2);
    node->setOpacity(102);  // 0.4
    stage.scene().addChild(node);
    node->getAnimation()->play("Once", 0);
    stage.step(12);  // last frame: body x 12, scale x 2, opacity 51 (0.2); hat and arm follow the body

    RecordingRenderer r;
    stage.scene().visit(r, eng::Affine::identity(), 1.0f);
    ASSERT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls[0].texture, "tiny/hat.png");
    EXPECT_EQ(r.calls[1].texture, "tiny/body.png");
    EXPECT_EQ(r.calls[2].texture, "tiny/arm.png");
    EXPECT_EQ(r.calls[1].size, (eng::Size{20, 10}));
    EXPECT_NEAR(r.calls[1].opacity, 0.4f * 0.2f, 1e-4);
    EXPECT_NEAR(r.calls[0].opacity, 0.4f, 1e-4);  // bone opacity does not pass to children
    // Node origin in the scene: (100, 200) − 2 × (12, 8) = (76, 184). The body's picture is 40 px wide at
    // bone scale 2; its left edge lies 20 left of the bone origin, which is at (10 + 12, 5) in node space.
    const eng::Vec2 bl = r.calls[1].toWorld.apply({0, 0});
    const eng::Vec2 br = r.calls[1].toWorld.apply({20, 0});
    EXPECT_NEAR(bl.x, 76 + 2 * (22 - 20), 1e-3);
    EXPECT_NEAR(bl.y, 184 + 2 * 0, 1e-3);
    EXPECT_NEAR(br.x - bl.x, 2 * 40, 1e-3);
    // The arm hangs from the stretched body: its origin is at body-local (10, 0) → 20 right of the body.
    const eng::Vec2 armCentre = r.calls[2].toWorld.apply({4, 2});
    EXPECT_NEAR(armCentre.x, 76 + 2 * (22 + 20), 1e-3);
    EXPECT_NEAR(armCentre.y, 184 + 2 * 5, 1e-3);
}

TEST(ArmatureNode, HiddenDisplaysAreNotDrawn) {
    Stage stage;
    auto node = tiny();
    stage.scene().addChild(node);
    node->getAnimation()->play("Idle");
    stage.step(16);  // frame 8: the hat shows nothing
    RecordingRenderer r;
    stage.scene().visit(r, eng::Affine::identity(), 1.0f);
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[0].texture, "tiny/body.png");
}

TEST(ArmatureNode, DumpNamesTheArmatureAndItsMovement) {
    Stage stage;
    auto node = tiny();
    EXPECT_STREQ(node->dumpType(), "armature");
    nlohmann::json out = nlohmann::json::object();
    node->dumpFields(out);
    EXPECT_EQ(out["armature"], "tiny");
    EXPECT_EQ(out["movement"], "");
    node->getAnimation()->play("Still");
    node->dumpFields(out);
    EXPECT_EQ(out["movement"], "Still");
}

TEST(ArmatureNode, AnUnknownArmatureGivesAnEmptyHarmlessNode) {
    Stage stage;
    LogCapture log;
    auto node = Armature::create("Rogo");
    EXPECT_TRUE(log.has("armature", {"no registered armature named \"Rogo\""})) << log.all();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getContentSize(), (eng::Size{0, 0}));
    EXPECT_EQ(node->getArmatureName(), "Rogo");
    bool called = false;
    node->getAnimation()->setMovementEventCallback(
        [&called](Armature*, eng::MovementEventType, const std::string&) { called = true; });
    node->getAnimation()->play("Rogo", -1, -1);
    EXPECT_TRUE(log.has("armature", {"play \"Rogo\"", "empty armature \"Rogo\""})) << log.all();
    stage.scene().addChild(node);
    stage.step(120);
    RecordingRenderer r;
    stage.scene().visit(r, eng::Affine::identity(), 1.0f);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_FALSE(called);
    EXPECT_FALSE(node->getAnimation()->isPlaying());
    EXPECT_EQ(node->getAnimation()->currentMovement(), "");
}

}  // namespace
