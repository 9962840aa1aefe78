// The keyboard's cursor on the board: a frame over one cell, moved by the arrow keys over the pieces (empty
// cells are skipped). It starts on a piece next to a cat and keeps its cell after a move when a piece still
// stands there, else goes to the nearest piece. Shown only while the keyboard is in use.
#pragma once
#include <optional>
#include <string>

#include "rules/board.h"
#include "scenes/play/board_view.h"

namespace eng {
class Node;
}

namespace porcamo::play {

class BoardCursor {
public:
    BoardCursor(eng::Node& scene, const BoardView& view, int z);

    // An arrow ("left", "right", "up", "down"): the next piece that way. Shows the cursor.
    void move(const std::string& arrow, const rules::Board& board);
    // The board changed (a move, a new layout): keeps the cell when it still holds a piece.
    void follow(const rules::Board& board);
    // Shows or hides the frame; where it stands is kept.
    void setShown(bool shown);
    bool shown() const;
    std::optional<rules::Cell> cell() const { return cell_; }

    // Where the cursor starts: the first cell of the first group a cat can eat, else a piece next to a cat,
    // else any piece.
    static std::optional<rules::Cell> startCell(const rules::Board& board);

private:
    void place();
    const BoardView& view_;
    eng::Node* frame_ = nullptr;
    std::optional<rules::Cell> cell_;
};

}  // namespace porcamo::play
