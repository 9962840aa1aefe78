// A headless run of the game started in the play scene of a level, with helpers to tap cells, let moves run
// to rest, lay out a board from a picture and read what was heard.
#pragma once
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/headless.h"
#include "scenes/play/game_scene.h"

namespace eng {
// Found by GoogleTest through the argument's namespace: a failed position check prints the point.
inline void PrintTo(const Vec2& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace eng

namespace porcamo::test {

inline constexpr double kFrame = 1.0 / 60.0;

struct PlayOptions {
    // 0: the usual start, with the logo.
    int level = 1;
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::string language = "en";
    std::string serverBase;
    unsigned long long seed = 0;  // the driver's "seed N"
    // Empty: a fresh data directory, and the build's asset tree.
    std::string dataDir;
    std::string assetRoot;
    // Stored before launch; the rules overlay is taken as seen unless a test says otherwise.
    std::map<std::string, int> stored = {{"UDHOWTOPLAY", 1}};
    // Drawn as a software window draws: pictures at the screen's density, frames redrawn where they changed.
    bool windowDrawing = false;
};

class PlaySession {
public:
    explicit PlaySession(PlayOptions options = {});
    ~PlaySession();

    eng::headless::Session& session() { return *session_; }
    // The running play scene; fails the test when none runs.
    GameScene& game();
    bool hasGame() const;

    // Replaces the board: nine rows, top row first, one character a cell: '0' … '4' a sushi kind, 'C' a cat,
    // '.' empty.
    void loadBoard(const std::vector<std::string>& rows, int moves);

    void tapCell(int x, int y);
    void tap(eng::Vec2 point);
    void advance(double seconds);
    void advanceFrames(int frames);
    // Runs frames until the move in progress has ended (at most 10 s); false when it never does.
    bool settle();
    double time() const;

    // A dump of the current frame; its audio, http and log entries are kept for the calls below.
    nlohmann::json dump();
    // Every entry of the kind ("audio", "http", "log", "host") recorded since the start or the last forget().
    std::vector<nlohmann::json> recorded(const std::string& kind);
    // Times of the sound effects played with this path.
    std::vector<double> effectTimes(const std::string& path);
    // Every audio call, as "op path".
    std::vector<std::string> audioOps();
    void forget();

private:
    std::unique_ptr<eng::headless::Session> session_;
    std::map<std::string, std::vector<nlohmann::json>> records_;
};

// Converts the nine-row picture of loadBoard into the 81 codes of a layout.
std::array<int, 81> layoutFromRows(const std::vector<std::string>& rows);

// At rest, each non-empty cell's tag finds exactly the piece drawn at the cell's centre, of the cell's code,
// and no other node carries a board tag.
void expectBoardAtRest(GameScene& game);

}  // namespace porcamo::test
