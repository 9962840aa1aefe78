// The share texts of the title and of a cleared level, in the player's language group, with the store links
// the promotion server gave (tweetUrl: empty, or lines each led by a line feed).
#pragma once
#include <string>

#include "state/language.h"

namespace porcamo::online {

// Japanese (with the maker's home page at the end), or English for any other language.
std::string titleShareText(Language language, const std::string& tweetUrl);
std::string clearShareText(Language language, int level, const std::string& tweetUrl);

}  // namespace porcamo::online
