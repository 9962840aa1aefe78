// The share texts, joined piece by piece with nothing between the pieces.
#include "online/share_text.h"

#include "state/game_settings.h"

namespace porcamo::online {

std::string titleShareText(int imageLanguage, const std::string& tweetUrl) {
    if (imageLanguage == 0) return " #ポルカモ\n" + tweetUrl + "\n" + "HP→" + settings::kHomePage;
    return "#Porcamo\n" + tweetUrl;
}

std::string clearShareText(int imageLanguage, int level, const std::string& tweetUrl) {
    const std::string n = std::to_string(level);
    if (imageLanguage == 0)
        return "レベル" + n + "クリア！" + "\n #ポルカモ" + tweetUrl + "\n" + "HP→" + settings::kHomePage;
    return "Level" + n + "Clear!" + "\n #Porcamo" + tweetUrl;
}

}  // namespace porcamo::online
