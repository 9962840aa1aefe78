// The beam, the shortest-win search and the proof of a win or of none, each resumable between two steps.
#include "solver/stepped_search.h"

#include "rules/move.h"

#include <algorithm>
#include <bit>

namespace porcamo::solver {

using rules::Board;
using rules::kCat;
using rules::kSize;

namespace {
// Beam scores: how much a cat's height, a piece left and an edible group weigh. Mobility matters most:
// most lost games end with cats that have nothing left to eat.
constexpr int kCatHeightWeight = 8;
constexpr int kPieceWeight = 1;
constexpr int kMobilityWeight = 20;

// Height of every cat still on the board, summed: how far the cats still have to fall.
int catHeights(const Board& board) {
    // A cat on row 0 still adds 1, so the sum also drops when a cat leaves the board from the
    // lowest row.
    int sum = 0;
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
            if (board.at(x, y) == kCat) sum += y + 1;
    return sum;
}

// The win beam's order, which the proof's search keeps too: cats low, few pieces, many groups to eat.
int winScore(const Board& child, int pieces, int mobility) {
    // With cat heights summing to 5, 20 pieces and 4 groups this is -(40 + 20) + 80 = 20. One more
    // group (20) outweighs two rows of cat height (16).
    return -(catHeights(child) * kCatHeightWeight + pieces * kPieceWeight) + mobility * kMobilityWeight;
}

// Walks the parent links back to the root, whose parent is -1 and whose tap is left out, then
// reverses them into playing order.
std::vector<Tap> pathTo(const std::vector<SearchNode>& nodes, int index) {
    std::vector<Tap> taps;
    for (int i = index; nodes[static_cast<std::size_t>(i)].parent >= 0; i = nodes[static_cast<std::size_t>(i)].parent)
        taps.push_back(nodes[static_cast<std::size_t>(i)].tap);
    std::reverse(taps.begin(), taps.end());
    return taps;
}

// The group's first cell stands for the whole group, so the group must not be empty.
Tap tapOf(const rules::Eat& eat) { return {eat.group.front().x, eat.group.front().y}; }
}  // namespace

BeamSearch::BeamSearch(const Board& start, int moveLimit, int width, BeamGoal goal)
    : moveLimit_(moveLimit), width_(width), goal_(goal) {
    // The root's parent of -1 is what ends pathTo. It goes into the seen set too, so a line that
    // returns to the start is dropped.
    nodes_.push_back({packBoard(start), -1, {}, 0});
    seen_.insert(nodes_[0].key);
    layer_.push_back(0);
    finished_ = moveLimit_ < 1;
}

bool BeamSearch::step(std::uint64_t budget) {
    // Capped because run() passes UINT64_MAX: added to a non-empty set's size it would wrap to a
    // small number and the loop would not start.
    const std::uint64_t stopAt = budget > UINT64_MAX - seen_.size() ? UINT64_MAX : seen_.size() + budget;
    while (!finished_ && seen_.size() < stopAt) {
        // The loop goes round again after closing a layer, so that finished_ is tested before an
        // empty layer could be indexed.
        if (nextParent_ == layer_.size()) {
            closeLayer();
            continue;
        }
        const int parent = layer_[nextParent_++];
        const Board board = unpackBoard(nodes_[static_cast<std::size_t>(parent)].key);
        for (const rules::Eat& eat : rules::edibleGroups(board)) {
            Board child = board;
            // depth_ is the number of the move being made, counted from 1, so the rules get the
            // moves left after it: 0 on the last move.
            rules::playEat(child, eat, moveLimit_ - depth_);
            const Key key = packBoard(child);
            // Layers run in move order, so the earlier visit had at least as many moves left and
            // this one can be dropped.
            if (!seen_.insert(key).second) continue;
            const int pieces = rules::countPieces(child);
            nodes_.push_back({key, parent, tapOf(eat), 0});
            const int index = static_cast<int>(nodes_.size()) - 1;
            if (rules::countCats(child) == 0) {
                // Strictly fewer pieces are needed to replace a clear, so among equals the one
                // found first, with no more moves, stays.
                if (piecesLeft_ < 0 || pieces < piecesLeft_) {
                    piecesLeft_ = pieces;
                    taps_ = pathTo(nodes_, index);
                }
                if (goal_ == BeamGoal::Win || pieces == 0) {
                    finished_ = true;
                    return true;
                }
                continue;
            }
            // With a limit of 10, a child after move 7 that needs at least 4 more is dropped (11 >
            // 10); one that needs 3 stays.
            if (depth_ + movesLowerBound(child) > moveLimit_) continue;
            // Win: cats low first. Stars: fewest pieces first, cats' progress breaking near ties.
            const int mobility = static_cast<int>(rules::edibleGroups(child).size());
            if (mobility == 0) continue;  // cats left and nothing to eat: lost
            // For stars, 10 pieces, cat heights of 6 and 3 groups give -(40 + 6) + 60 = 14.
            nodes_.back().score = goal_ == BeamGoal::Win
                                      ? winScore(child, pieces, mobility)
                                      : -(pieces * 4 * kPieceWeight + catHeights(child) * kCatHeightWeight / 8) +
                                            mobility * kMobilityWeight;
            next_.push_back(index);
        }
    }
    return finished_;
}

void BeamSearch::closeLayer() {
    // States cut here stay in the seen set and are not generated again, so a beam that ends
    // without a clear proves nothing. The stable sort keeps equal scores in the order they were
    // generated, which makes the cut repeatable.
    if (static_cast<int>(next_.size()) > width_) {
        std::stable_sort(next_.begin(), next_.end(), [&](int a, int b) {
            return nodes_[static_cast<std::size_t>(a)].score > nodes_[static_cast<std::size_t>(b)].score;
        });
        next_.resize(static_cast<std::size_t>(width_));
    }
    layer_ = std::move(next_);
    // A moved-from vector has no guaranteed contents, so it is emptied before the next layer is
    // gathered.
    next_.clear();
    nextParent_ = 0;
    ++depth_;
    finished_ = depth_ > moveLimit_ || layer_.empty();
}

ShortestWinSearch::ShortestWinSearch(const Board& start, int moveLimit, int bound, std::uint64_t budget)
    : moveLimit_(moveLimit), bound_(bound), budget_(budget) {
    nodes_.push_back({packBoard(start), -1, {}, 0});
    seen_.insert(nodes_[0].key);
}

bool ShortestWinSearch::step(std::uint64_t slice) {
    const std::uint64_t stopAt = slice > UINT64_MAX - seen_.size() ? UINT64_MAX : seen_.size() + slice;
    while (!finished_ && seen_.size() < stopAt) {
        // depth_ is the move about to be tried: with a bound of 5, moves 1 to 4 are searched and
        // then no shorter win can exist.
        if (depth_ >= bound_ || layerBegin_ == layerEnd_) {
            finished_ = complete_ = true;
            break;
        }
        // Children are appended to the same node list, so everything past the old end is exactly
        // the next layer and no separate lists are needed.
        if (nextParent_ == layerEnd_) {
            layerBegin_ = layerEnd_;
            layerEnd_ = nodes_.size();
            nextParent_ = layerBegin_;
            ++depth_;
            continue;
        }
        const std::size_t i = nextParent_++;
        const Board board = unpackBoard(nodes_[i].key);
        for (const rules::Eat& eat : rules::edibleGroups(board)) {
            Board child = board;
            rules::playEat(child, eat, moveLimit_ - depth_);
            const bool cleared = rules::countCats(child) == 0;
            // Tested before the state is recorded, so pruned children do not count towards the
            // budget. With a bound of 6, a child after move 3 that needs 3 more is dropped, as it
            // could only equal the bound.
            if (!cleared && depth_ + movesLowerBound(child) >= bound_) continue;
            const Key key = packBoard(child);
            if (!seen_.insert(key).second) continue;
            nodes_.push_back({key, static_cast<int>(i), tapOf(eat), 0});
            if (cleared) {
                finished_ = complete_ = true;
                taps_ = pathTo(nodes_, static_cast<int>(nodes_.size()) - 1);
                return true;
            }
            // Giving up leaves complete_ false and the taps empty, which tells this end apart from
            // a finished search without a win.
            if (seen_.size() > budget_) {
                finished_ = true;
                return true;
            }
        }
    }
    return finished_;
}

// The table size is rounded up to a power of two, at least 2, because slotOf masks with it: 300000
// entries become 524288.
WinProofSearch::WinProofSearch(const Board& start, int moveLimit, std::size_t tableEntries)
    : lost_(std::max<std::size_t>(2, std::bit_ceil(tableEntries))) {
    if (moveLimit < 1 || !push(start, packBoard(start), moveLimit)) finished_ = true;
}

// The mask clears the lowest bit, so a slot is even and the entry after it belongs to the same
// pair. A table of 8 gives slots 0, 2, 4 and 6.
std::size_t WinProofSearch::slotOf(const Key& key) const { return KeyHash{}(key) & (lost_.size() - 2); }

bool WinProofSearch::knownLost(const Key& key, int movesLeft) const {
    const std::size_t slot = slotOf(key);
    // A position lost with 7 moves left answers for 5 but not for 8.
    for (std::size_t i = slot; i < slot + 2; ++i)
        if (lost_[i].movesLeft >= movesLeft && lost_[i].key == key) return true;
    return false;
}

void WinProofSearch::remember(const Key& key, int movesLeft) {
    // Two places a position may take; the one lost with fewer moves, the smaller proof, gives way.
    const std::size_t slot = slotOf(key);
    Lost* place = &lost_[slot];
    for (std::size_t i = slot; i < slot + 2; ++i) {
        // An unused entry holds a key as well, so the move count has to show that it is in use
        // before the keys are compared.
        if (lost_[i].movesLeft >= 0 && lost_[i].key == key) {
            lost_[i].movesLeft = std::max(lost_[i].movesLeft, movesLeft);
            return;
        }
        if (lost_[i].movesLeft < place->movesLeft) place = &lost_[i];
    }
    *place = {key, movesLeft};
}

// Plays every move of the position at once, so a win is noticed one move ahead, before the winning
// child would get a frame of its own.
bool WinProofSearch::push(const Board& board, const Key& key, int movesLeft) {
    Frame frame{key, movesLeft, {}, 0};
    for (const rules::Eat& eat : rules::edibleGroups(board)) {
        Board child = board;
        const rules::MoveEnd end = rules::playEat(child, eat, movesLeft - 1).end;
        ++states_;
        if (end == rules::MoveEnd::Cleared) {
            // step advances next before it pushes, so next - 1 is the move being followed in each
            // frame. This position has no frame yet, so its winning tap is added last.
            for (const Frame& f : stack_) taps_.push_back(f.children[f.next - 1].tap);
            taps_.push_back(tapOf(eat));
            finished_ = true;
            return false;
        }
        if (end != rules::MoveEnd::Playing || movesLowerBound(child) > movesLeft - 1) continue;
        const Key childKey = packBoard(child);
        if (knownLost(childKey, movesLeft - 1)) continue;
        const int mobility = static_cast<int>(rules::edibleGroups(child).size());
        frame.children.push_back({childKey, tapOf(eat), winScore(child, rules::countPieces(child), mobility)});
    }
    std::stable_sort(frame.children.begin(), frame.children.end(),
                     [](const Child& a, const Child& b) { return a.score > b.score; });
    // A position without children is pushed too; step then finds nothing to try, remembers it as
    // lost and pops it.
    stack_.push_back(std::move(frame));
    return true;
}

bool WinProofSearch::step(std::uint64_t slice) {
    const std::uint64_t stopAt = slice > UINT64_MAX - states_ ? UINT64_MAX : states_ + slice;
    while (!finished_ && states_ < stopAt) {
        if (stack_.empty()) {
            finished_ = true;  // every line from the start was tried: none wins
            break;
        }
        Frame& top = stack_.back();
        if (top.next == top.children.size()) {
            // Every child was lost, so the position is lost with these moves. It is stored before
            // the pop, which ends the life of what top refers to.
            remember(top.key, top.movesLeft);
            stack_.pop_back();
            continue;
        }
        // Copied, since push may reallocate the stack and leave top and its children dangling.
        const Child child = top.children[top.next++];
        const int movesLeft = top.movesLeft - 1;
        if (knownLost(child.key, movesLeft)) continue;  // found lost by another line since
        if (!push(unpackBoard(child.key), child.key, movesLeft)) return true;
    }
    // False here is only a pause: the stack holds the whole line, and the next call goes on from
    // its top frame.
    return finished_;
}

}  // namespace porcamo::solver
