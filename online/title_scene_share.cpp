// The title's share button: the share dialog with the title's text, asked for a second after the tap so that
// a second tap within it opens no second dialog. The share picture "tamblin_1.png" is not written yet: the
// dialog is handed the path where it goes.
#include <string>

#include "app/common_item.h"
#include "engine/core/actions.h"
#include "engine/services/files.h"
#include "menus/title_scene.h"
#include "online/native_launcher.h"
#include "online/share_text.h"

void TitleScene::tapTwitter(eng::Node*) {
    if (busy || helpShown) return;
    busy = true;
    const std::string path = eng::files::writableDir() + "tamblin_1.png";
    soundPlay("sound/button1.ogg");
    runAction(eng::sequence({eng::DelayTime::create(1.0), eng::CallFunc::create([this, path] {
                                 const CommonItem* ci = CommonItem::sharedCommonItem();
                                 const std::string text =
                                     porcamo::online::titleShareText(ci->imageLanguage, ci->tweetUrl);
                                 HostBridge::NativeLauncher::openTweetDialog(text.c_str(), path.c_str());
                                 busy = false;
                             })}));
}
