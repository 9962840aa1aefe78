// The share texts of the title and of a cleared level, in the player's language group, with the store links
// the promotion server gave (tweetUrl: empty, or lines each led by a line feed).
#pragma once
#include <string>

namespace porcamo::online {

// imageLanguage 0 is Japanese (with the maker's home page at the end), anything else English.
std::string titleShareText(int imageLanguage, const std::string& tweetUrl);
std::string clearShareText(int imageLanguage, int level, const std::string& tweetUrl);

}  // namespace porcamo::online
