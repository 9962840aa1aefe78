// The board cursor: where it starts, how the arrows step over empty cells, where it goes after a fall.
#include "scenes/play/board_cursor.h"

#include <cstdlib>

#include "engine/core/node.h"
#include "engine/core/renderer.h"
#include "rules/move.h"

namespace porcamo::play {
namespace {

using rules::kEmpty;
using rules::kSize;

constexpr float kCellSize = 48.0f;  // a little over a cell's 46, so the frame sits around the piece

// The frame around the cursor's cell: a dark band with a bright one inside, seen on every piece.
class CursorFrame : public eng::Node {
public:
    CursorFrame() {
        anchor_ = {0.5f, 0.5f};
        setContentSize({kCellSize, kCellSize});
    }
    void draw(eng::Renderer& renderer, const eng::Affine& toWorld, float opacity) override {
        const struct {
            float inset, width;
            eng::Color4B color;
        } bands[] = {{0, 6, {60, 36, 12, 230}}, {2, 3, {255, 214, 64, 255}}};
        for (const auto& b : bands) {
            const float lo = b.inset, hi = kCellSize - b.inset, len = hi - lo;
            eng::Color4B c = b.color;
            c.a = static_cast<uint8_t>(c.a * opacity);
            renderer.fillRect(toWorld, eng::Rect(lo, lo, len, b.width), c);
            renderer.fillRect(toWorld, eng::Rect(lo, hi - b.width, len, b.width), c);
            renderer.fillRect(toWorld, eng::Rect(lo, lo, b.width, len), c);
            renderer.fillRect(toWorld, eng::Rect(hi - b.width, lo, b.width, len), c);
        }
    }
    const char* dumpType() const override { return "cursor"; }
};

bool nextToCat(const rules::Board& board, int x, int y) {
    return board.codeAt(x + 1, y) == rules::kCat || board.codeAt(x - 1, y) == rules::kCat ||
           board.codeAt(x, y + 1) == rules::kCat || board.codeAt(x, y - 1) == rules::kCat;
}

std::optional<rules::Cell> nearestPiece(const rules::Board& board, rules::Cell from) {
    std::optional<rules::Cell> best;
    int bestDistance = 1 << 30;
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y) {
            const int d = std::abs(x - from.x) + std::abs(y - from.y);
            if (board.at(x, y) != kEmpty && d < bestDistance) {
                best = rules::Cell{x, y};
                bestDistance = d;
            }
        }
    return best;
}

// The next piece from `from` in the direction (dx, dy): along the line first; where a line across holds no
// piece there, the nearest piece of that line across, so the cursor never sticks in front of a gap.
std::optional<rules::Cell> pieceToward(const rules::Board& board, rules::Cell from, int dx, int dy) {
    for (int step = 1; step < kSize; ++step) {
        const int x = from.x + dx * step, y = from.y + dy * step;
        if (!rules::Board::inside(x, y)) break;
        for (int side = 0; side < kSize; ++side)
            for (int sign : {1, -1}) {
                const int sx = x + (dx == 0 ? sign * side : 0), sy = y + (dy == 0 ? sign * side : 0);
                if (rules::Board::inside(sx, sy) && board.at(sx, sy) != kEmpty) return rules::Cell{sx, sy};
            }
    }
    return std::nullopt;
}

}  // namespace

BoardCursor::BoardCursor(eng::Node& scene, const BoardView& view, int z) : view_(view) {
    auto frame = std::make_shared<CursorFrame>();
    frame->setVisible(false);
    frame_ = frame.get();
    scene.addChild(frame, z);
}

std::optional<rules::Cell> BoardCursor::startCell(const rules::Board& board) {
    const std::vector<rules::Eat> eats = rules::edibleGroups(board);
    if (!eats.empty()) return eats.front().group.front();
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
            if (board.at(x, y) != kEmpty && board.at(x, y) != rules::kCat && nextToCat(board, x, y))
                return rules::Cell{x, y};
    return nearestPiece(board, {0, 0});
}

void BoardCursor::move(const std::string& arrow, const rules::Board& board) {
    if (!cell_ || board.at(cell_->x, cell_->y) == kEmpty) {
        cell_ = startCell(board);
    } else {
        const int dx = arrow == "right" ? 1 : arrow == "left" ? -1 : 0;
        const int dy = arrow == "up" ? 1 : arrow == "down" ? -1 : 0;
        if (auto next = pieceToward(board, *cell_, dx, dy)) cell_ = next;
    }
    setShown(true);
    place();
}

void BoardCursor::follow(const rules::Board& board) {
    if (cell_ && board.at(cell_->x, cell_->y) == kEmpty) cell_ = nearestPiece(board, *cell_);
    place();
}

void BoardCursor::setShown(bool shown) { frame_->setVisible(shown && cell_.has_value()); }

bool BoardCursor::shown() const { return frame_->isVisible(); }

void BoardCursor::place() {
    if (cell_) frame_->setPosition(view_.cellCentre(cell_->x, cell_->y));
    if (!cell_) frame_->setVisible(false);
}

}  // namespace porcamo::play
