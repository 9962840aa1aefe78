// Taps that the board must not take, and the one-move-per-event rule.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/boards.h"
#include "support/play_session.h"

namespace porcamo::test {
namespace {

// The parts of the dump that a taken tap would change, copied so that the states before and after
// can be compared.
struct Snapshot {
    nlohmann::json cells;
    int movesLeft;
    int piecesLeft;
};

Snapshot snapshot(PlaySession& play) {
    const nlohmann::json d = play.dump();
    return {d["game"]["cells"], d["game"]["movesLeft"].get<int>(), d["game"]["piecesLeft"].get<int>()};
}

struct IdleTap {
    const char* what;
    int x, y;  // a cell, or -1 for a point off every piece
};

// GoogleTest finds this by argument type and prints the case by its description instead of its raw
// bytes.
void PrintTo(const IdleTap& c, std::ostream* os) { *os << c.what; }

class TapThatDoesNothing : public ::testing::TestWithParam<IdleTap> {};

// Each case taps a fresh board once. The move flag is read straight after the tap, since a short
// move could be over a second later; the snapshot taken after that second catches anything that
// changed late.
TEST_P(TapThatDoesNothing, ChangesNothingAndIsSilent) {
    PlaySession play;
    play.loadBoard(kTwoCats, 5);
    const Snapshot before = snapshot(play);
    // Drops what was recorded while loading, so that the silence expected below is about the tap
    // alone.
    play.forget();

    const IdleTap& tap = GetParam();
    if (tap.x < 0)
        play.tap({240, play.game().bottomMargin() + 12});
    else
        play.tapCell(tap.x, tap.y);
    EXPECT_FALSE(play.game().moveInProgress());
    play.advance(1.0);

    const Snapshot after = snapshot(play);
    EXPECT_EQ(after.cells, before.cells);
    EXPECT_EQ(after.movesLeft, before.movesLeft);
    EXPECT_EQ(after.piecesLeft, before.piecesLeft);
    EXPECT_EQ(play.audioOps(), std::vector<std::string>{});
    expectBoardAtRest(play.game());
}

INSTANTIATE_TEST_SUITE_P(Taps, TapThatDoesNothing,
                         ::testing::Values(IdleTap{"lone piece beside a cat", 3, 8},
                                           IdleTap{"group far from every cat", 0, 0}, IdleTap{"a cat", 4, 8},
                                           IdleTap{"below the board", -1, -1}),
                         [](const auto& testCase) {
                             // Test names may hold only letters, digits and underscores, so "a
                             // cat" becomes "a_cat".
                             std::string name = testCase.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Column 5's 2s eaten, column 7 untouched: the board after exactly one move on the left group.
void expectOnlyTheLeftGroupEaten(PlaySession& play) {
    // The numbers follow from one move on a group of three: 81 pieces less 3 leave 78, 5 moves
    // less 1 leave 4, and there is an eating sound for each piece but a single removal sound. A
    // second move would spoil the move count even if column 7 looked right.
    GameScene& game = play.game();
    for (int y = 6; y <= 8; ++y) {
        EXPECT_EQ(game.play().board.at(5, y), -1) << "column 5 row " << y;
        EXPECT_EQ(game.play().board.at(7, y), 4) << "column 7 row " << y;
    }
    EXPECT_EQ(game.play().movesLeft, 4);
    EXPECT_EQ(game.play().piecesLeft, 78);
    EXPECT_EQ(play.effectTimes("sound/eat.ogg").size(), 3u);
    EXPECT_EQ(play.effectTimes("sound/del.ogg").size(), 1u);
    expectBoardAtRest(game);
}

// The later taps come 0.15 s and about 0.45 s into the move, on two cells of the other group, so
// that different moments of it are tried.
TEST(Tap, DuringAMoveIsIgnoredEvenOnAnotherGroup) {
    PlaySession play;
    play.loadBoard(kTwoCats, 5);
    play.forget();
    play.tapCell(5, 8);
    EXPECT_TRUE(play.game().moveInProgress());
    play.advance(0.15);
    play.tapCell(7, 8);
    play.advance(0.3);
    play.tapCell(7, 7);
    ASSERT_TRUE(play.settle());
    expectOnlyTheLeftGroupEaten(play);
}

// No time passes between the two touches, so the second cannot rely on a later frame to find the
// board busy. The first touch is the one that counts.
TEST(Tap, TwoTouchesOnTwoEdibleGroupsInOneEventMakeOneMove) {
    PlaySession play;
    play.loadBoard(kTwoCats, 5);
    play.forget();
    play.session().multitap(play.game().boardView().cellCentre(5, 8), play.game().boardView().cellCentre(7, 8));
    ASSERT_TRUE(play.settle());
    expectOnlyTheLeftGroupEaten(play);
}

}  // namespace
}  // namespace porcamo::test
