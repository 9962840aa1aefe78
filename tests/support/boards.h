// Small boards for the game tests, drawn as the player sees them (top row first): '0' … '4' sushi, 'C' a cat.
// Outside the cells each comment names, no two touching cells share a code.
#pragma once
#include <string>
#include <vector>

namespace porcamo::test {

// Cats at (4, 8) and (8, 8). Beside the first: a lone 4 at (3, 8) and the 2s of column 5 (rows 6 … 8);
// beside the second, the 4s of column 7 (rows 6 … 8). The 1s at (0, 0) and (1, 0) touch no cat.
inline const std::vector<std::string> kTwoCats = {
    "1234C234C", "341232143", "123412341", "341234123", "123412341", "341234123", "123412341", "341234123", "113412341",
};

// The first cat of kTwoCats alone: once its 2s are eaten, no group touches a cat.
inline const std::vector<std::string> kOneCat = {
    "1234C2341", "341232143", "123412341", "341234123", "123412341", "341234123", "123412341", "341234123", "123412341",
};

// Column 0 and the bottom of column 1 are one group of ten 0s beside the cat at (1, 8). Eating it lets
// column 1 fall one row and then close up into column 0, and leaves no move.
inline const std::vector<std::string> kColumnGroup = {
    "0C3412341", "041234123", "023412341", "041234123", "023412341", "041234123", "023412341", "041234123", "003412341",
};

// Cats at (2, 1) and (2, 2) stand on the 3 at (2, 0), which with (3, 0) is eaten by the lower cat. A third
// cat at (6, 8) has the 4s of column 7 beside it for a second move.
inline const std::vector<std::string> kStackedCats = {
    "123412C41", "341234143", "123412341", "341234123", "123412341", "341234123", "12C412341", "34C234123", "123312341",
};

// A cat at (0, 1) over a pair of 1s in the bottom row: one tap eats the pair, the cat lands in the bottom
// row and walks off, and the level is cleared with `extra` pieces left (kinds that never join the pair).
inline std::vector<std::string> oneTapClear(int extra) {
    std::string bottom = "11.......", second = "C........";
    const char kinds[] = {'2', '3'};
    for (int i = 0; i < extra; ++i) {
        std::string& row = i < 7 ? bottom : second;
        const int x = 2 + i % 7;
        row[x] = kinds[(x + (i < 7 ? 0 : 1)) % 2];
    }
    std::vector<std::string> rows(7, ".........");
    rows.push_back(second);
    rows.push_back(bottom);
    return rows;
}

}  // namespace porcamo::test
