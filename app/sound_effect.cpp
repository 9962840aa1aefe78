// Sound effects behind the player's sound-off setting.
#include "app/sound_effect.h"

#include "app/common_item.h"
#include "engine/services/audio.h"

namespace porcamo {

void playSoundEffect(const std::string& path) {
    if (CommonItem::sharedCommonItem()->soundOff != 0) return;
    eng::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace porcamo
