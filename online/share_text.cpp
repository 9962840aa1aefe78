// The share texts, joined piece by piece with nothing between the pieces.
#include "online/share_text.h"

#include "state/game_settings.h"

namespace porcamo::online {

std::string titleShareText(Language language, const std::string& tweetUrl) {
    if (language == Language::Japanese) return " #ポルカモ\n" + tweetUrl + "\n" + "HP→" + settings::kHomePage;
    return "#Porcamo\n" + tweetUrl;
}

std::string clearShareText(Language language, int level, const std::string& tweetUrl) {
    const std::string n = std::to_string(level);
    if (language == Language::Japanese)
        return "レベル" + n + "クリア！" + "\n #ポルカモ" + tweetUrl + "\n" + "HP→" + settings::kHomePage;
    return "Level" + n + "Clear!" + "\n #Porcamo" + tweetUrl;
}

}  // namespace porcamo::online
