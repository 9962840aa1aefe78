// The board on screen: the backdrop and the field, one node per piece, standing at its cell's centre and
// tagged with its cell's tag, the flying copies of an eat, the cats walking off and the freed kittens above
// the field. It shows what the rules decided; it decides nothing.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/base/types.h"
#include "rules/board.h"

struct ScreenLayout;

namespace eng {
class Node;
class Sprite;
}  // namespace eng

namespace porcamo::play {

class BoardView {
public:
    // Adds the backdrop and the field to `scene`, which the pieces are added to later; the field stands on
    // the screen's bottom strip.
    BoardView(eng::Node& scene, const ScreenLayout& screen);

    eng::Sprite* field() const { return field_; }
    // The field's upper edge, where the kittens and the parent cat sit.
    float fieldTop() const;

    // Centre of cell (x, y) in scene coordinates.
    eng::Vec2 cellCentre(int x, int y) const;
    // The cell whose piece's box holds the point; where boxes overlap, the later cell (greater column, then
    // greater row) wins.
    std::optional<rules::Cell> cellAt(eng::Vec2 point) const;
    // The piece standing in the cell, or null.
    eng::Node* piece(int x, int y) const;

    // Removes every piece and kitten, then lays out the board's pieces afresh.
    void layOut(const rules::Board& board);

    // A piece's step of a fall or a shift takes this long; all of one fall land together.
    static constexpr double kMoveTime = 0.1;

    // The eaten pieces leave, their copies (of kind `code`) fly into the cat one after another; returns the
    // delay at which the last copy arrives.
    double eat(const rules::Eat& eat, int code);
    // Starts the pieces' moves; false when nothing moves.
    bool fall(const std::vector<rules::FallMove>& moves);
    bool shift(const std::vector<rules::ShiftMove>& moves);
    // The cats of these bottom-row columns hop off and walk away; kitten `firstKitten` + k comes up for the
    // k-th 1.5 s later. Returns the longest walk in seconds.
    double escape(const std::vector<int>& columns, int firstKitten);

private:
    // The piece of `from`, retagged for `to`; null (logged) when no piece stands there.
    eng::Node* startMove(const char* what, rules::Cell from, rules::Cell to);
    void putUpKitten(int index);
    void after(double delay, std::function<void()> fn);

    eng::Node& scene_;
    float bottomMargin_;
    eng::Sprite* field_ = nullptr;
    int kittens_ = 0;
    // Counts the layouts: a kitten due after a retry or a next level belongs to an old one.
    int layouts_ = 0;
};

}  // namespace porcamo::play
