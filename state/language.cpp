// Language codes to the game's languages, and their picture indices.
#include "state/language.h"

namespace porcamo {

// Reduces a device language code to one of three languages, then maps that language to the indices
// used in asset names.
Language languageOfCode(const std::string& code) {
    // Without a separator the search gives npos and substr keeps the whole code.
    const std::string lang = code.substr(0, code.find_first_of("-_"));
    if (lang == "ja") return Language::Japanese;
    if (lang == "zh") return Language::Chinese;
    return Language::Other;
}

int pictureIndex(Language language) { return language == Language::Japanese ? 0 : 1; }

int helpPageIndex(Language language) {
    switch (language) {
        case Language::Japanese:
            return 0;
        case Language::Chinese:
            return 2;
        case Language::Other:
            break;
    }
    return 1;
}

}  // namespace porcamo
