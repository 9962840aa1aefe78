// Sound effects behind the player's sound-off setting.
#include "state/sound_effect.h"

#include "engine/services/audio.h"
#include "state/common_item.h"

namespace porcamo {

void playSoundEffect(const std::string& path) {
    if (CommonItem::sharedCommonItem()->soundOff != 0) return;
    eng::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace porcamo
