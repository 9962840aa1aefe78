// The title's share button: the promotional picture re-saved without alpha into the writable directory, then
// the host's share dialog with the title text a second later; the buttons stay busy until then, so a second
// tap within that second opens no second dialog.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/render/image.h"
#include "engine/services/files.h"
#include "online/host_requests.h"
#include "online/share_text.h"
#include "scenes/title/title_scene.h"
#include "state/common_item.h"

void TitleScene::tapTwitter(eng::Node*) {
    if (busy || helpShown) return;
    busy = true;
    const std::string path = eng::files::writableDir() + "tamblin_1.png";
    const CommonItem* ci = CommonItem::sharedCommonItem();
    std::vector<unsigned char> bytes;
    eng::image::Pixels picture;
    const bool loaded = eng::files::readFile("back/Twitter" + std::to_string(ci->imageLanguage()) + ".png", bytes) &&
                        eng::image::decodePixels(bytes, picture);
    soundPlay("sound/button1.ogg");
    if (!loaded || !eng::image::savePngWithoutAlpha(picture, path)) {
        busy = false;  // nothing to share: the button works again
        return;
    }
    runAction(eng::sequence({eng::DelayTime::create(1.0), eng::CallFunc::create([this, path] {
                                 const CommonItem* shared = CommonItem::sharedCommonItem();
                                 const std::string text =
                                     porcamo::online::titleShareText(shared->language, shared->tweetUrl);
                                 HostBridge::HostRequests::openTweetDialog(text.c_str(), path.c_str());
                                 busy = false;
                             })}));
}
