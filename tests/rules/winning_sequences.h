// The committed winning tap sequences (written by porcamo_solver --sequences), read for the tests that replay
// them: one line per level, "level x,y x,y ...", and '#' lines as comments.
#pragma once
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace porcamo::test {

// Level → its taps, each built as Tap{column, row}; levels without a line are absent.
template <class Tap>
std::map<int, std::vector<Tap>> readWinningSequences(const std::string& path) {
    std::map<int, std::vector<Tap>> wins;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int level = 0;
        fields >> level;
        std::vector<Tap>& taps = wins[level];
        for (std::string tap; fields >> tap;)
            taps.push_back(Tap{std::stoi(tap), std::stoi(tap.substr(tap.find(',') + 1))});
    }
    return wins;
}

}  // namespace porcamo::test
