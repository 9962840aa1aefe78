// The save notice: a label in the game font that the store tells when saving stops or starts again, so it
// costs no timer and no frame while nothing changes.
#include "scenes/shared/save_notice.h"

#include "engine/render/label.h"
#include "engine/services/saves_eviction.h"
#include "engine/services/store.h"
#include "state/common_item.h"

namespace porcamo {
namespace {

// One notice per parent, found again by this tag.
constexpr int kNoticeTag = 7717;

std::shared_ptr<eng::Label> noticeLabel(const char* text) {
    auto label = eng::Label::createWithTTF(text, "Font/nikumaru.otf", 22);
    label->setTextColor({255, 244, 214});
    label->enableOutline({90, 61, 27, 255}, 3);
    return label;
}

// Listens to the store only while on stage: a notice off stage is told nothing and holds nothing.
class SaveNotice : public eng::Node {
public:
    explicit SaveNotice(SaveNoticeKind kind) : kind_(kind) {}

    void onEnter() override {
        eng::Node::onEnter();
        eng::Store* store = eng::Store::getInstance();
        show(store->isSaving());
        listener_ = store->addSavingListener([this](bool saving) { show(saving); });
    }
    void onExit() override {
        eng::Store::getInstance()->removeSavingListener(listener_);
        listener_ = 0;
        eng::Node::onExit();
    }

private:
    // Failing saves first: the warning of a possible clear matters only while saves land.
    void show(bool saving) {
        const bool evictable =
            saving && kind_ == SaveNoticeKind::UnsavedOrEvictable && eng::saves_eviction::mayBeCleared();
        const Language language = CommonItem::sharedCommonItem()->language;
        if (!saving && !unsaved_) unsaved_ = add(saveNoticeText(language));
        if (evictable && !evictable_) evictable_ = add(evictionNoticeText(language));
        if (unsaved_) unsaved_->setVisible(!saving);
        if (evictable_) evictable_->setVisible(evictable);
        setVisible(!saving || evictable);
    }
    eng::Node* add(const char* text) {
        auto label = noticeLabel(text);
        eng::Node* added = label.get();
        addChild(std::move(label));
        return added;
    }

    SaveNoticeKind kind_;
    eng::Node* unsaved_ = nullptr;  // the labels, made when first shown
    eng::Node* evictable_ = nullptr;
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

const char* evictionNoticeText(Language language) {
    switch (language) {
        case Language::Japanese:
            return "ブラウザが進行状況を消すことがあります";
        case Language::Chinese:
            return "保存的数据可能会被清除";
        case Language::Other:
            break;
    }
    return "The browser may clear your progress";
}

void addSaveNotice(eng::Node& parent, eng::Vec2 at, int z, SaveNoticeKind kind) {
    if (parent.getChildByTag(kNoticeTag)) return;
    auto notice = std::make_shared<SaveNotice>(kind);
    notice->setPosition(at);
    parent.addChild(std::move(notice), z, kNoticeTag);
}

}  // namespace porcamo
