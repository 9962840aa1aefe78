// The notice that progress is not being saved, on a real full disk: on the clear panel and the title while
// the store's writes fail, in the player's language, and gone once room is made and a later write lands,
// with the clear and the setting written to the file then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "engine/services/store.h"
#include "scenes/shared/save_notice.h"
#include "scenes/title/title_scene.h"
#include "state/common_item.h"
#include "support/boards.h"
#include "support/disk_conditions.h"
#include "support/play_session.h"
#include "support/scratch.h"

namespace porcamo::test {
namespace {

// The boxes of the visible labels that read `text`, as the player sees the screen.
std::vector<nlohmann::json> shownLabels(PlaySession& play, const std::string& text) {
    std::vector<nlohmann::json> boxes;
    const nlohmann::json dump = play.dump();
    for (const auto& node : dump["nodes"])
        if (node["type"] == "label" && node.value("text", "") == text && node["visible"]) boxes.push_back(node["box"]);
    return boxes;
}

// The box lies within the screen.
bool onScreen(const nlohmann::json& box, const eng::Size& visible) {
    const float x = box[0], y = box[1], w = box[2], h = box[3];
    return w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= visible.width && y + h <= visible.height;
}

eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(
        {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
}

class SaveNotice : public ::testing::TestWithParam<const char*> {};

TEST_P(SaveNotice, ShownWhileTheDiskIsFullAndGoneOnceALaterWriteLands) {
    svc_test::ScratchDir dir;
    svc_test::DiskConditions disk(dir.path());
    PlayOptions options;
    options.language = GetParam();
    options.dataDir = disk.path();
    PlaySession play(options);
    const std::string notice = saveNoticeText(CommonItem::sharedCommonItem()->language);
    const eng::Size visible = play.game().visibleSize();
    EXPECT_TRUE(shownLabels(play, notice).empty()) << "saving works: no notice";

    disk.fill();
    play.loadBoard(oneTapClear(0), 5);
    play.tapCell(1, 0);
    ASSERT_TRUE(play.settle());
    play.advance(5.5);  // the panel in place, its buttons free
    EXPECT_FALSE(eng::Store::getInstance()->isSaving());
    std::vector<nlohmann::json> shown = shownLabels(play, notice);
    ASSERT_EQ(shown.size(), 1u) << "the clear panel tells";
    EXPECT_TRUE(onScreen(shown[0], visible)) << shown[0];

    // Back to the title, which tells too; room made on the disk changes nothing until something is written.
    GameScene& game = play.game();
    play.tap(game.clearPanel().nodes().endMenu->convertToWorldSpace(game.clearPanel().nodes().endItem->getPosition()));
    for (int i = 0; i < 120 && !TitleScene::running(); ++i) play.advanceFrames(1);
    play.advance(1.0);
    ASSERT_NE(TitleScene::running(), nullptr);
    shown = shownLabels(play, notice);
    ASSERT_EQ(shown.size(), 1u) << "the title tells";
    EXPECT_TRUE(onScreen(shown[0], visible)) << shown[0];
    disk.restore();
    play.advance(1.0);
    EXPECT_EQ(shownLabels(play, notice).size(), 1u);

    // The sound toggle's write lands, and with it everything kept since the disk filled.
    play.tap(centreOf(TitleScene::running()->musicToggle));
    play.advance(0.6);
    EXPECT_TRUE(eng::Store::getInstance()->isSaving());
    EXPECT_TRUE(shownLabels(play, notice).empty()) << "the notice goes";

    eng::Store file;
    ASSERT_TRUE(file.open(disk.path() + "store.sqlite"));
    EXPECT_EQ(file.getIntegerForKey("UDSTAR001"), 3);
    EXPECT_EQ(file.getIntegerForKey("SOPEN002"), 1);
    EXPECT_EQ(file.getIntegerForKey("SOUNDFLG"), 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, SaveNotice, ::testing::Values("en", "ja", "zh"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

}  // namespace
}  // namespace porcamo::test
