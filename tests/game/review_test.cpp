// The review prompt beside the clear panel: who is offered it, review now (the store page, remembered for
// good) and later, and the panel's buttons held back while it is up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "support/boards.h"
#include "support/play_session.h"

namespace porcamo::test {
namespace {

// Counts the recorded host calls of one method since the last forget(). An entry without a
// "method" field reads as "" and so adds nothing.
int hostCalls(PlaySession& play, const std::string& method) {
    int n = 0;
    for (const auto& entry : play.recorded("host")) n += entry.value("method", "") == method;
    return n;
}

// An item's position is relative to its menu, so it is converted through the menu. A menu that has
// slid aside therefore gives the point where the item now stands.
eng::Vec2 itemPoint(eng::Menu* menu, eng::MenuItem* item) { return menu->convertToWorldSpace(item->getPosition()); }

// Clears `level` with three stars and lets the presentation run `seconds`.
void clearAndWait(PlaySession& play, double seconds) {
    // The board is the same one-tap clear whatever the level. The level that decides the offer
    // comes from the options the session was built with.
    play.loadBoard(oneTapClear(0), 5);
    play.tapCell(1, 0);
    // ASSERT_TRUE needs a void function and on failure leaves only this helper, so the calling
    // test still runs on.
    ASSERT_TRUE(play.settle());
    play.advance(seconds);
}

struct OfferCase {
    const char* language;
    int level;
    int reviewed;  // the stored "REVIEW"
    bool offered;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OfferCase. It makes a failing case print readably.
void PrintTo(const OfferCase& c, std::ostream* os) {
    *os << c.language << " level " << c.level << " reviewed " << c.reviewed;
}

class ReviewOffer : public ::testing::TestWithParam<OfferCase> {};

TEST_P(ReviewOffer, SlidesInWithThePanelOnlyForAJapanesePlayerWhoHasNotReviewed) {
    const OfferCase& c = GetParam();
    PlayOptions options;
    options.level = c.level;
    options.language = c.language;
    options.stored["REVIEW"] = c.reviewed;
    options.stored["UDSTAR001"] = 3;  // no page gate decides anything here
    PlaySession play(options);
    GameScene& game = play.game();
    const float w = game.visibleSize().width;
    clearAndWait(play, 3.2);
    EXPECT_EQ(game.reviewShown(), c.offered);
    // An offered window rests at the centre. Otherwise it stays one screen width to the right:
    // with w = 640, x is 320 or 960.
    EXPECT_NEAR(game.reviewPrompt().nodes().window->getPositionX(), c.offered ? w / 2 : w / 2 + w, 0.01);
    // The slide moves the menu and leaves the item's own x unchanged, so only the world position
    // shifts left by w.
    EXPECT_NEAR(itemPoint(game.reviewPrompt().nodes().nowMenu, game.reviewPrompt().nodes().nowItem).x,
                game.reviewPrompt().nodes().nowItem->getPositionX() - (c.offered ? w : 0), 0.01);
    play.advance(1.0);
    // With the prompt the stars simply appear and the rectangle waits for the window to go.
    for (eng::Sprite* mark : game.clearPanel().nodes().marks) EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(play.effectTimes("sound/star.ogg").size(), c.offered ? 0u : 3u);
    EXPECT_EQ(hostCalls(play, "onVisibleRect"), c.offered ? 0 : 1);
    if (c.level != 100) {
        EXPECT_NEAR(itemPoint(game.clearPanel().nodes().nextMenu, game.clearPanel().nodes().nextItem).x, w / 2 + 120,
                    0.01)
            << "next slides in too";
    }
}

// Level 21 and the reviewed player each differ from the first case in one value. Level 100 is
// refused although it is a multiple of 20.
INSTANTIATE_TEST_SUITE_P(Players, ReviewOffer,
                         ::testing::Values(OfferCase{"ja", 20, 0, true}, OfferCase{"ja", 40, 0, true},
                                           OfferCase{"ja", 80, 0, true}, OfferCase{"ja", 20, 1, false},
                                           OfferCase{"en", 20, 0, false}, OfferCase{"zh", 60, 0, false},
                                           OfferCase{"ja", 21, 0, false}, OfferCase{"ja", 100, 0, false}),
                         [](const auto& testCase) {
                             // Builds names such as ja_level20_reviewed0. They must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(testCase.param.language) + "_level" +
                                    std::to_string(testCase.param.level) + "_reviewed" +
                                    std::to_string(testCase.param.reviewed);
                         });

class ReviewChoice : public ::testing::TestWithParam<bool> {};

TEST_P(ReviewChoice, WaitsForThePresentationThenClosesAndFreesThePanel) {
    const bool now = GetParam();
    PlayOptions options;
    options.level = 20;
    options.language = "ja";
    options.stored["UDSTAR001"] = 3;
    // Pads the number to three digits: 2 gives UDSTAR002, 13 gives UDSTAR013. With level 1 that
    // seeds 13 * 3 = 39 stars, one short of the 40 that level 21's page asks for, so the three
    // stars of this clear open the way to it.
    for (int n = 2; n <= 13; ++n) options.stored["UDSTAR0" + std::string(n < 10 ? "0" : "") + std::to_string(n)] = 3;
    PlaySession play(options);
    GameScene& game = play.game();
    const float w = game.visibleSize().width;
    clearAndWait(play, 4.0);
    const eng::Vec2 button =
        now ? itemPoint(game.reviewPrompt().nodes().nowMenu, game.reviewPrompt().nodes().nowItem)
            : itemPoint(game.reviewPrompt().nodes().laterMenu, game.reviewPrompt().nodes().laterItem);
    // Drops what the clear itself recorded, so the sound and host counts below start from zero.
    play.forget();
    play.tap(button);  // before the presentation ends: nothing
    EXPECT_TRUE(game.reviewShown());
    EXPECT_EQ(play.effectTimes("sound/button1.ogg").size(), 0u);

    play.advance(1.3);
    ASSERT_FALSE(game.resultAnimating());
    // While the window is up the panel's next and back buttons wait.
    play.tap(itemPoint(game.clearPanel().nodes().nextMenu, game.clearPanel().nodes().nextItem));
    // Next would change the level and back would leave the play scene, so the two checks below
    // cover one button each.
    play.tap(itemPoint(game.clearPanel().nodes().endMenu, game.clearPanel().nodes().endItem));
    EXPECT_EQ(game.level(), 20);
    EXPECT_TRUE(play.hasGame());
    EXPECT_EQ(play.effectTimes("sound/button1.ogg").size(), 0u);

    // Two touches land on the same button together, yet the choice may be taken only once: one
    // link at most, and no second set of sounds.
    play.session().multitap(button, button);
    EXPECT_EQ(play.effectTimes("sound/button1.ogg").size(), now ? 2u : 1u) << "the tap's and the window's";
    std::vector<std::string> urls;
    for (const auto& entry : play.recorded("host"))
        if (entry.value("method", "") == "onOpenURL") urls.push_back(entry["args"][0]);
    EXPECT_EQ(urls,
              now ? std::vector<std::string>{"https://play.google.com/store/apps/details?id=net.velkora.tamblin&hl=ja"}
                  : std::vector<std::string>{});
    // The choice must reach both the store and the running game. Later leaves both at 0, the value
    // with which the prompt is still offered.
    EXPECT_EQ(play.dump()["store"].value("REVIEW", 0), now ? 1 : 0);
    EXPECT_EQ(game.reviewDone(), now ? 1 : 0);
    EXPECT_EQ(hostCalls(play, "onVisibleRect"), 0);

    // No forget() comes in between, so the rectangle's count going from 0 to 1 shows that it
    // appears once, during this wait.
    play.advance(0.8 + 2 * kFrame);
    EXPECT_FALSE(game.reviewShown());
    EXPECT_EQ(game.phase(), play::Phase::Cleared);
    EXPECT_EQ(hostCalls(play, "onVisibleRect"), 1);
    EXPECT_NEAR(game.reviewPrompt().nodes().window->getPositionX(), w / 2 + w, 0.01) << "back on its build place";
    // The same tap did nothing while the window was up.
    play.tap(itemPoint(game.clearPanel().nodes().nextMenu, game.clearPanel().nodes().nextItem));
    EXPECT_EQ(game.level(), 21) << "the panel works again";
}

INSTANTIATE_TEST_SUITE_P(NowOrLater, ReviewChoice, ::testing::Bool(),
                         [](const auto& testCase) { return testCase.param ? "now" : "later"; });

}  // namespace
}  // namespace porcamo::test
