// The clear panel's share button: a capture of the screen as it is drawn (the panel with its stars), then
// the host's share dialog with the clear text. The button stays locked until the capture has completed.
#include <memory>
#include <string>

#include "engine/services/image.h"
#include "online/native_launcher.h"
#include "online/share_text.h"
#include "scenes/play/game_scene.h"
#include "state/common_item.h"

void GameScene::tapTwetter(eng::Node*) {
    if (!phase_.is(porcamo::play::Phase::Cleared) || reviewShown()) return;
    phase_.go(porcamo::play::Phase::Sharing);
    // The capture completes after this frame is drawn; a scene replaced by then gets no call.
    std::weak_ptr<eng::Node> self = weak_from_this();
    eng::image::captureScreen(
        [this, self](bool succeeded, const std::string& fullPath) {
            if (self.lock()) afterCaptured(succeeded, fullPath);
        },
        "tamblin_2.png");
    soundPlay("sound/button1.ogg");
}

void GameScene::afterCaptured(bool succeeded, std::string outputFile) {
    // A completion for a share that is already over (its failure was told first) opens nothing.
    if (!phase_.is(porcamo::play::Phase::Sharing)) return;
    if (succeeded) {
        const CommonItem* ci = CommonItem::sharedCommonItem();
        const std::string text = porcamo::online::clearShareText(ci->language, level, ci->tweetUrl);
        HostBridge::NativeLauncher::openTweetDialog(text.c_str(), outputFile.c_str());
    }
    phase_.go(porcamo::play::Phase::Cleared);
}
