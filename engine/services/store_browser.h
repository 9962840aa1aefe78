// What only the page's store has: tabs of one page share its keys, and a key that only grows keeps the
// largest value any tab wrote (progress), where any other keeps the latest (settings).
#pragma once
#include <string>
#include <vector>

namespace eng::browser_store {

// The prefixes of the keys that only grow; set before the game's first write.
void setGrowingKeys(const std::vector<std::string>& prefixes);

}  // namespace eng::browser_store
