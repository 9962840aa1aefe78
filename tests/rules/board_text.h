// Boards written as pictures for the rules tests: one string per row, top row first.
#pragma once

#include "rules/board.h"

#include <string>
#include <vector>

namespace porcamo::rules::test {

// Rows top first, nine characters each: '0'…'4' a piece, 'C' a cat, '.' empty. Fewer than nine rows
// are the bottom rows; the rows above them are empty.
inline Board boardOf(const std::vector<std::string>& rows) {
    Board board;
    for (auto& column : board.cell) column.fill(kEmpty);
    const int top = static_cast<int>(rows.size()) - 1;
    for (int r = 0; r <= top; ++r) {
        const std::string& row = rows[static_cast<std::size_t>(r)];
        for (int x = 0; x < kSize && x < static_cast<int>(row.size()); ++x) {
            const char c = row[static_cast<std::size_t>(x)];
            board.at(x, top - r) = c == 'C' ? kCat : c == '.' ? kEmpty : c - '0';
        }
    }
    return board;
}

inline std::vector<std::string> picture(const Board& board) {
    std::vector<std::string> rows;
    for (int y = kSize - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < kSize; ++x) {
            const int c = board.at(x, y);
            row += c == kCat ? 'C' : c == kEmpty ? '.' : static_cast<char>('0' + c);
        }
        rows.push_back(row);
    }
    return rows;
}

// The picture padded to nine rows, to compare with picture().
inline std::vector<std::string> full(const std::vector<std::string>& rows) {
    std::vector<std::string> padded;
    for (std::size_t r = rows.size(); r < static_cast<std::size_t>(kSize); ++r) padded.emplace_back(".........");
    padded.insert(padded.end(), rows.begin(), rows.end());
    return padded;
}

}  // namespace porcamo::rules::test
