// The title's requests to the promotion server (new-release count, share links, banner). None is made yet: the
// badge stays hidden and no banner is shown until they are.
#include "menus/title_scene.h"

void TitleScene::startServerRequests() {}
