// The save notice: a label in the game font that the store tells when saving stops or starts again, so it
// costs no timer and no frame while nothing changes.
#include "scenes/shared/save_notice.h"

#include "engine/render/label.h"
#include "engine/services/store.h"
#include "state/common_item.h"

namespace porcamo {
namespace {

// One notice per parent, found again by this tag.
constexpr int kNoticeTag = 7717;

// Listens to the store only while on stage: a notice off stage is told nothing and holds nothing.
class SaveNotice : public eng::Node {
public:
    void onEnter() override {
        eng::Node::onEnter();
        eng::Store* store = eng::Store::getInstance();
        setVisible(!store->isSaving());
        listener_ = store->addSavingListener([this](bool saving) { setVisible(!saving); });
    }
    void onExit() override {
        eng::Store::getInstance()->removeSavingListener(listener_);
        listener_ = 0;
        eng::Node::onExit();
    }

private:
    int listener_ = 0;
};

}  // namespace

const char* saveNoticeText(Language language) {
    switch (language) {
        case Language::Japanese:
            return "進行状況を保存できません";
        case Language::Chinese:
            return "当前无法保存数据";
        case Language::Other:
            break;
    }
    return "Progress is not being saved";
}

void addSaveNotice(eng::Node& parent, eng::Vec2 at, int z) {
    if (parent.getChildByTag(kNoticeTag)) return;
    auto notice = std::make_shared<SaveNotice>();
    notice->setPosition(at);
    auto label =
        eng::Label::createWithTTF(saveNoticeText(CommonItem::sharedCommonItem()->language), "Font/nikumaru.otf", 22);
    label->setTextColor({255, 244, 214});
    label->enableOutline({90, 61, 27, 255}, 3);
    notice->addChild(std::move(label));
    parent.addChild(std::move(notice), z, kNoticeTag);
}

}  // namespace porcamo
