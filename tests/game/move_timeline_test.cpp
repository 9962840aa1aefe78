// One accepted tap followed frame by frame: what sounds when, what moves when, the cats' escape and the
// kittens, against the times of the move's phases.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/armature/armature.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "scenes/play/play_tags.h"
#include "support/boards.h"
#include "support/play_session.h"

namespace porcamo::test {
namespace {

// Sounds are stamped with the time at the start of the frame they are played in; a change seen after a frame
// is stamped the same way, so both read as the moment the game code ran.
double frameStart(PlaySession& play) { return play.time() - kFrame; }

// Within one frame of the time the phase is due.
void expectAt(double actual, double due, const std::string& what) {
    // Sound times are printed to the millisecond.
    EXPECT_LE(std::abs(actual - due), kFrame + 0.001) << what << " at " << actual << ", due at " << due;
}

// Movements an armature shows over time: when each one last began.
struct MovementLog {
    std::map<std::string, double> began;
    std::string showing;
    void look(const eng::Armature& armature, double t) {
        const std::string& now = armature.getAnimation()->currentMovement();
        if (now != showing) began[now] = t;
        showing = now;
    }
};

TEST(MoveTimeline, EatFallShiftAndCountAtTheirTimes) {
    PlaySession play;
    play.loadBoard(kColumnGroup, 5);
    GameScene& game = play.game();
    auto* cat = dynamic_cast<eng::Armature*>(game.boardView().piece(1, 8));
    auto* faller = dynamic_cast<eng::Armature*>(game.boardView().piece(1, 1));
    ASSERT_TRUE(cat && faller);
    const eng::Vec2 start = faller->getPosition();
    const eng::Vec2 landed = game.boardView().cellCentre(1, 0);
    const eng::Vec2 shifted = game.boardView().cellCentre(0, 0);
    play.forget();

    play.tapCell(0, 4);
    const std::vector<double> del = play.effectTimes("sound/del.ogg");
    ASSERT_EQ(del.size(), 1u);
    const double t0 = del[0];
    int copies = 0;
    for (const auto& child : game.getChildren()) {
        auto* a = dynamic_cast<eng::Armature*>(child.get());
        if (a && a->getTag() == -1 && a->getAnimation()->currentMovement() == "sushi0") ++copies;
    }
    EXPECT_EQ(copies, 10) << "one flying copy per eaten piece";

    MovementLog catMoves{{}, "Normal"};
    MovementLog fallerMoves{{}, "Normal4"};
    double fallStart = -1, fallEnd = -1, shiftStart = -1, shiftEnd = -1, counted = -1;
    while (play.time() < t0 + 2.0) {
        play.advanceFrames(1);
        const double t = frameStart(play);
        catMoves.look(*cat, t);
        fallerMoves.look(*faller, t);
        const eng::Vec2 p = faller->getPosition();
        // A fall starts when its pieces take the tags of the cells they fall to; they move from the next frame.
        if (fallStart < 0 && faller->getTag() == play::cellTag(1, 0)) fallStart = t;
        if (fallEnd < 0 && std::abs(p.y - landed.y) < 0.01f) fallEnd = t;
        if (shiftStart < 0 && p.x < start.x - 0.01f) shiftStart = t;
        if (shiftEnd < 0 && std::abs(p.x - shifted.x) < 0.01f) shiftEnd = t;
        if (counted < 0 && game.hud().nodes().moves->getString() == "4") counted = t;
    }

    // Copies leave 0.06 s apart from 0.2 s and reach the cat 0.1 s later; the last arrival swallows.
    const std::vector<double> eats = play.effectTimes("sound/eat.ogg");
    ASSERT_EQ(eats.size(), 10u);
    for (size_t i = 0; i < eats.size(); ++i)
        expectAt(eats[i], t0 + 0.3 + 0.06 * static_cast<double>(i), "eat " + std::to_string(i));
    const double d = 0.2 + 0.06 * 9 + 0.1;
    expectAt(catMoves.began["Mogu"], t0 + 0.3, "Mogu");
    expectAt(catMoves.began["Gokun"], t0 + d, "Gokun");
    expectAt(catMoves.began["Normal"], t0 + d + 0.46, "Normal after Gokun");
    EXPECT_EQ(catMoves.began.count("Bound"), 0u) << "a falling cat does not bounce";

    expectAt(fallStart, t0 + d, "first fall");
    expectAt(fallEnd, t0 + d + 0.1, "landing");
    expectAt(fallerMoves.began["Bound"], t0 + d + 0.1, "Bound on landing");
    const std::vector<double> drops = play.effectTimes("sound/drop.ogg");
    ASSERT_EQ(drops.size(), 1u);
    expectAt(drops[0], t0 + d + 0.1, "drop sound");

    // No cat reaches the bottom row, so the shift follows the cat check in the next frame.
    const std::vector<double> slides = play.effectTimes("sound/move.ogg");
    ASSERT_EQ(slides.size(), 1u);
    expectAt(slides[0], fallEnd + kFrame, "shift sound");
    expectAt(shiftStart, slides[0], "shift start");
    expectAt(shiftEnd, slides[0] + 0.1, "shift end");
    expectAt(counted, slides[0] + 0.4, "move counted");
    EXPECT_EQ(play.effectTimes("sound/nekoget.ogg").size(), 0u);

    EXPECT_FALSE(game.moveInProgress());
    EXPECT_EQ(game.play().piecesLeft, 71);
    expectBoardAtRest(game);
}

TEST(MoveTimeline, AGroupInTheTopRowFallsNothingAndEndsAfterTheFixedWait) {
    PlaySession play;
    play.loadBoard(kTwoCats, 5);
    GameScene& game = play.game();
    play.forget();
    play.tapCell(5, 8);
    const std::vector<double> del = play.effectTimes("sound/del.ogg");
    ASSERT_EQ(del.size(), 1u);
    double counted = -1;
    while (counted < 0 && play.time() < del[0] + 2.0) {
        play.advanceFrames(1);
        if (game.hud().nodes().moves->getString() == "4") counted = frameStart(play);
    }
    // The cat check is due as the last of three copies arrives and runs in the next frame; with no cat to
    // free and no empty column, the move is counted 0.3 s later.
    const double d = 0.2 + 0.06 * 2 + 0.1;
    expectAt(counted, del[0] + d + kFrame + 0.3, "move counted");
    EXPECT_EQ(play.effectTimes("sound/drop.ogg").size(), 0u);
    EXPECT_EQ(play.effectTimes("sound/move.ogg").size(), 0u);
    expectBoardAtRest(game);
}

TEST(CatEscape, HopWalkKittenAndTheCatThatLandsInTheSecondFallStays) {
    PlaySession play;
    play.loadBoard(kStackedCats, 5);
    GameScene& game = play.game();
    const std::shared_ptr<eng::Node> escaping = game.boardView().piece(2, 1)->shared_from_this();
    auto* escapingCat = dynamic_cast<eng::Armature*>(escaping.get());
    eng::Node* stacked = game.boardView().piece(2, 2);
    const float fieldTop = game.boardView().field()->getPositionY() + game.boardView().field()->getContentSize().height;
    const eng::Size catSize = escaping->getContentSize();
    const float ground = game.bottomMargin() + catSize.height / 2 + 10;
    play.forget();

    play.tapCell(3, 0);
    double check = -1, hopped = -1, gone = -1, secondFall = -1, kitten = -1;
    MovementLog catMoves;
    while (!(kitten > 0 && !game.moveInProgress()) && play.time() < 10) {
        play.advanceFrames(1);
        const double t = frameStart(play);
        if (check < 0 && !play.effectTimes("sound/nekoget.ogg").empty()) {
            check = play.effectTimes("sound/nekoget.ogg")[0];
            EXPECT_EQ(game.hud().nodes().catsFreed->getString(), "1") << "counted as the cat leaves";
        }
        catMoves.look(*escapingCat, t);
        if (hopped < 0 && std::abs(escaping->getPositionY() - ground) < 0.01f) {
            hopped = t;
            EXPECT_NEAR(escaping->getPositionX(), game.boardView().cellCentre(2, 0).x, 0.01)
                << "the hop goes straight down";
        }
        if (gone < 0 && !escaping->getParent()) {
            gone = t;
            EXPECT_NEAR(escaping->getPositionX(), -catSize.width / 2, 0.01) << "walked off the left edge";
        }
        // The upper cat takes the tag of row 1 in the first fall and that of row 0 when the second starts.
        if (secondFall < 0 && stacked->getTag() == play::cellTag(2, 0)) secondFall = t;
        if (kitten < 0 && game.getChildByTag(play::kKittenTag)) kitten = t;
    }
    ASSERT_GT(check, 0);
    const double walk = 148.0 / 360.0;  // from the centre of column 2
    expectAt(hopped, check + 0.2, "hop");
    expectAt(catMoves.began["Aruku"], check + 0.5, "walk");
    const std::vector<double> steps = play.effectTimes("sound/tekoteko.ogg");
    ASSERT_EQ(steps.size(), 1u);
    expectAt(steps[0], check + 0.5, "footsteps");
    expectAt(gone, check + 0.5 + walk, "off screen");
    expectAt(secondFall, check + 0.5 + walk, "second fall");
    expectAt(kitten, check + 1.5, "kitten");

    auto* kit = dynamic_cast<eng::Armature*>(game.getChildByTag(play::kKittenTag));
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->getPosition(), eng::Vec2(165, fieldTop - 8));
    EXPECT_EQ(kit->getAnchorPoint(), eng::Vec2(0.5f, 0.0f));
    EXPECT_EQ(kit->getAnimation()->currentMovement(), "Nun");
    play.advance(0.3);
    EXPECT_EQ(kit->getAnimation()->currentMovement(), "Nunnormal");

    // The upper cat came down to the bottom row in the second fall: it stays until the next move.
    ASSERT_TRUE(play.settle());
    play.advance(2.0);
    EXPECT_EQ(game.play().board.at(2, 0), 5);
    EXPECT_EQ(game.getChildByTag(play::cellTag(2, 0)), stacked);
    EXPECT_EQ(game.play().catsFreed, 1);
    EXPECT_EQ(game.play().piecesLeft, 81 - 2 - 1);
    expectBoardAtRest(game);

    play.tapCell(7, 8);
    ASSERT_TRUE(play.settle());
    EXPECT_EQ(game.play().catsFreed, 2);
    EXPECT_EQ(game.hud().nodes().catsFreed->getString(), "2");
    play.advance(1.6);
    ASSERT_NE(game.getChildByTag(play::kKittenTag + 1), nullptr);
    EXPECT_EQ(game.getChildByTag(play::kKittenTag + 1)->getPosition(), eng::Vec2(220, fieldTop - 8));
    expectBoardAtRest(game);
}

// The last move lands the last cat on the exit: before the level would be lost, that cat walks off as a
// cat does (sounds, walk, kitten), and the level is cleared.
TEST(CatEscape, TheLastCatOnTheExitAfterTheLastMoveWalksOffAndClears) {
    PlaySession play;
    play.loadBoard({".........", ".........", ".........", ".........", ".........", "C........", "C........",
                    "1........", "122......"},
                   1);
    GameScene& game = play.game();
    ASSERT_NE(game.boardView().piece(0, 3), nullptr);
    const std::shared_ptr<eng::Node> upper = game.boardView().piece(0, 3)->shared_from_this();
    play.forget();

    play.tapCell(0, 0);
    ASSERT_TRUE(play.settle());
    const std::vector<double> checks = play.effectTimes("sound/nekoget.ogg");
    ASSERT_EQ(checks.size(), 2u) << "the move's own check, then the one for the cat left on the exit";
    EXPECT_EQ(play.effectTimes("sound/tekoteko.ogg").size(), 2u);
    // The second check comes where the move would have been judged: after the shift's wait.
    const std::vector<double> counted = play.effectTimes("sound/ok1.ogg");
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_GT(checks[1], checks[0] + 1.0);
    EXPECT_GT(counted[0], checks[1]);
    EXPECT_TRUE(play.effectTimes("sound/ng1.ogg").empty()) << "never shown as lost";
    EXPECT_EQ(upper->getParent(), nullptr) << "the second cat walked off";
    EXPECT_EQ(game.hud().nodes().catsFreed->getString(), "2");
    EXPECT_EQ(game.hud().nodes().moves->getString(), "0");
    EXPECT_EQ(game.play().end, rules::MoveEnd::Cleared);
    EXPECT_TRUE(game.resultAnimating());
    play.advance(1.6);
    EXPECT_NE(game.getChildByTag(play::kKittenTag + 1), nullptr) << "its kitten";
}

}  // namespace
}  // namespace porcamo::test
