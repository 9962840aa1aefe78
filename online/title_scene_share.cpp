// The title's share button: the share dialog with the title's text, asked for a second after the tap so that
// a second tap within it opens no second dialog.
#include <string>

#include "app/common_item.h"
#include "engine/core/actions.h"
#include "engine/services/files.h"
#include "menus/title_scene.h"
#include "online/native_launcher.h"

void TitleScene::tapTwitter(eng::Node*) {
    if (busy || helpShown) return;
    busy = true;
    const std::string path = eng::files::writableDir() + "tamblin_1.png";
    soundPlay("sound/button1.ogg");
    runAction(eng::sequence({eng::DelayTime::create(1.0), eng::CallFunc::create([this, path] {
                                 const CommonItem* ci = CommonItem::sharedCommonItem();
                                 const std::string text = ci->imageLanguage == 0 ? " #ポルカモ\n" + ci->tweetUrl
                                                                                 : "#Porcamo\n" + ci->tweetUrl;
                                 HostBridge::NativeLauncher::openTweetDialog(text.c_str(), path.c_str());
                                 busy = false;
                             })}));
}
