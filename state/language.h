// The player's language, fixed at launch from the device's, and the indices it gives the names of pictures
// with language variants ("back/Noren" + index + ".png").
#pragma once
#include <string>

namespace porcamo {

enum class Language { Japanese, Chinese, Other };

// The language of a device language code: only the language part counts, not the region ("zh-TW" is
// Chinese); a longer code that merely starts with "ja" or "zh" is another language.
Language languageOfCode(const std::string& code);

// The picture index: 0 Japanese, 1 any other language (Chinese included).
int pictureIndex(Language language);
// The how-to-play pages' index: 0 Japanese, 2 Chinese, 1 any other language.
int helpPageIndex(Language language);

}  // namespace porcamo
