// The headless play session used by the game tests.
#include "support/play_session.h"

#include <gtest/gtest.h>

#include "engine/armature/armature.h"
#include "engine/core/director.h"
#include "scenes/play/play_tags.h"
#include "shell/driver_view.h"
#include "shell/init_hook.h"
#include "state/common_item.h"
#include "state/game_settings.h"

namespace porcamo::test {

// The order matters: the config is complete before the Session is built from it, and stored
// values, the shared reset and the level are all in place before launch() runs the game's
// start-up.
PlaySession::PlaySession(PlayOptions options) {
    eng::headless::Config config;
    config.screenWidth = options.screenWidth;
    config.screenHeight = options.screenHeight;
    config.language = options.language;
    // An empty server base adds no entry, so the setting counts as not given rather than given as
    // empty.
    if (!options.serverBase.empty()) config.settings[settings::kPromotionServerSetting] = options.serverBase;
    config.seed = options.seed;
    config.dataDir = options.dataDir;
    config.assetRoot = options.assetRoot;
    config.shrinkToFrame = options.windowDrawing;
    config.damageLimited = options.windowDrawing;
    session_ = std::make_unique<eng::headless::Session>(config);
    for (const auto& [key, value] : options.stored) session_->setStored(key, value);
    // Each session is a new run of the game, as a new process would be.
    CommonItem::resetForTesting();
    // Set before launch(), because the hook that runs after launch needs the level; 0 keeps the
    // usual start with the logo.
    app::startInLevel(options.level);
    EXPECT_TRUE(session_->launch(porcamoInitHook));  // its after-launch hook starts the level
    session_->advanceFrames(1);
}

PlaySession::~PlaySession() {
    // Destroyed by hand so the running game is gone before the shared state is cleared; left to
    // the member's own destruction, it would outlive the reset below.
    session_.reset();
    CommonItem::resetForTesting();
}

bool PlaySession::hasGame() const { return GameScene::running() != nullptr; }

GameScene& PlaySession::game() {
    // Looked up on each call and not kept, since the running scene can change between frames.
    // ADD_FAILURE only records the failure and there is no scene to return a reference to, so
    // abort() ends the whole test process; ask hasGame() first where a scene may be absent.
    GameScene* game = GameScene::running();
    if (!game) {
        ADD_FAILURE() << "no play scene is running";
        std::abort();
    }
    return *game;
}

std::array<int, 81> layoutFromRows(const std::vector<std::string>& rows) {
    // Cells a short picture leaves out stay 0, a sushi kind, not empty. EXPECT does not stop the
    // function, so the loops below check the real sizes too.
    std::array<int, 81> codes{};
    EXPECT_EQ(rows.size(), 9u) << "a board has nine rows";
    for (size_t r = 0; r < 9 && r < rows.size(); ++r) {
        EXPECT_EQ(rows[r].size(), 9u) << "row " << r << " needs nine cells: " << rows[r];
        for (size_t c = 0; c < 9 && c < rows[r].size(); ++c) {
            const char ch = rows[r][c];
            // The code's index counts along the rows from the top: 'C' as the third character of
            // the second row gives codes[1 * 9 + 2] = codes[11] = 5, and '3' gives 3.
            codes[r * 9 + c] = ch == '.' ? -1 : ch == 'C' ? 5 : ch - '0';
        }
    }
    return codes;
}

void PlaySession::loadBoard(const std::vector<std::string>& rows, int moves) {
    game().loadLayoutForTesting(layoutFromRows(rows), moves);
}

// Cells follow the rules board, whose top row is y = 8, while a loadBoard picture lists that row
// first.
void PlaySession::tapCell(int x, int y) { session_->tap(game().boardView().cellCentre(x, y)); }
void PlaySession::tap(eng::Vec2 point) { session_->tap(point); }
void PlaySession::advance(double seconds) { session_->advance(seconds); }
void PlaySession::advanceFrames(int frames) { session_->advanceFrames(frames); }
double PlaySession::time() const { return session_->time(); }

bool PlaySession::settle() {
    // 600 frames of 1/60 s are the 10 s limit. The check comes before the step, so a board already
    // at rest uses no frame.
    for (int frame = 0; frame < 600; ++frame) {
        if (!game().moveInProgress()) return true;
        session_->advanceFrames(1);
    }
    return false;
}

nlohmann::json PlaySession::dump() {
    nlohmann::json d = session_->dump();
    // Entries are appended, which relies on each session dump listing only what is new. Reads must
    // go through here, as a dump taken directly from session() does not reach records_.
    for (const char* kind : {"audio", "http", "log", "host"})
        if (d.contains(kind))
            for (const auto& entry : d[kind]) records_[kind].push_back(entry);
    return d;
}

std::vector<nlohmann::json> PlaySession::recorded(const std::string& kind) {
    // Brings the record up to the current frame first. A kind with no entries yields an empty
    // list, and the caller gets a copy that a later forget() leaves intact.
    dump();
    return records_[kind];
}

std::vector<double> PlaySession::effectTimes(const std::string& path) {
    std::vector<double> times;
    for (const auto& entry : recorded("audio"))
        if (entry.value("op", "") == "playEffect" && entry.value("path", "") == path)
            times.push_back(entry.value("t", -1.0));
    return times;
}

std::vector<std::string> PlaySession::audioOps() {
    std::vector<std::string> ops;
    for (const auto& entry : recorded("audio")) {
        std::string op = entry.value("op", "");
        const std::string path = entry.value("path", "");
        // A call without a path stays as the bare op; playEffect with path a.mp3 becomes
        // "playEffect a.mp3".
        if (!path.empty()) op += " " + path;
        ops.push_back(op);
    }
    return ops;
}

void PlaySession::forget() {
    // Collects pending entries so they are cleared with the rest; otherwise they would turn up in
    // the next read as if new.
    dump();
    records_.clear();
}

void expectBoardAtRest(GameScene& game) {
    int boardNodes = 0;
    // Counts tagged nodes over all children, because the lookup by tag below yields one node per
    // cell and would not show a second one with the same tag.
    for (const auto& child : game.getChildren())
        if (play::isCellTag(child->getTag())) ++boardNodes;
    EXPECT_EQ(boardNodes, game.play().piecesLeft) << "one node per piece carries a board tag";
    int pieces = 0;
    int sizeless = 0;
    for (int x = 0; x < 9; ++x) {
        for (int y = 0; y < 9; ++y) {
            const int code = game.play().board.at(x, y);
            if (code == -1) {
                EXPECT_EQ(game.getChildByTag(play::cellTag(x, y)), nullptr) << "empty cell " << x << "," << y;
                continue;
            }
            ++pieces;
            // The cast gives null both for a missing node and for one that is not an armature, so
            // one check covers both.
            auto* piece = dynamic_cast<eng::Armature*>(game.getChildByTag(play::cellTag(x, y)));
            if (!piece) {
                ADD_FAILURE() << "no piece found by the tag of cell " << x << "," << y;
                continue;
            }
            // Counted here and reported once after the loops, so missing animation data does not
            // fail up to 81 times.
            if (piece->getContentSize().width <= 0) ++sizeless;
            const eng::Vec2 at = game.boardView().cellCentre(x, y);
            EXPECT_NEAR(piece->getPositionX(), at.x, 0.01) << "cell " << x << "," << y;
            EXPECT_NEAR(piece->getPositionY(), at.y, 0.01) << "cell " << x << "," << y;
            EXPECT_EQ(piece->getArmatureName(),
                      code == 5 ? std::string("Nekodassyutu") : "sushi" + std::to_string(code))
                << "cell " << x << "," << y;
        }
    }
    EXPECT_EQ(pieces, game.play().piecesLeft);
    EXPECT_EQ(sizeless, 0) << "pieces drawn without animation data";
}

}  // namespace porcamo::test
