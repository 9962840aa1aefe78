// Touch dispatch: menus claim single touches first, then layer listeners get every touch of the event.
#include "engine/core/touch.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace eng {

void TouchDispatcher::addListener(std::shared_ptr<TouchListener> listener, Node* owner) {
    assert(listener && owner && "addListener needs a listener and its owner node");
    listeners_.push_back({std::move(listener), owner});
}

void TouchDispatcher::removeListenersFor(Node* owner) {
    std::erase_if(listeners_, [&](const Entry& e) { return e.owner == owner; });
    std::erase_if(backKeyHandlers_, [&](const BackKeyEntry& e) { return e.owner == owner; });
    std::erase_if(keyHandlers_, [&](const KeyEntry& e) { return e.owner == owner; });
}

bool isKeyName(const std::string& name) {
    static const char* const kNamed[] = {"left", "right", "up", "down", "tab", "backtab", "enter", "space", "escape"};
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return true;
    return std::find(std::begin(kNamed), std::end(kNamed), name) != std::end(kNamed);
}

void TouchDispatcher::addKeyHandler(KeyHandler handler, Node* owner) {
    assert(handler && owner && "addKeyHandler needs a handler and its owner node");
    keyHandlers_.push_back({std::make_shared<KeyHandler>(std::move(handler)), owner});
}

void TouchDispatcher::keyPressed(const std::string& key) {
    if (blocked_) return;
    keyboardInUse_ = true;
    if (key == "escape") {
        backKeyPressed();
        return;
    }
    if ((key == "enter" || key == "space") && focusRing_ && focusRing_->pressFocused()) return;
    // Over a copy: a handler may add handlers or free their owners.
    const auto entries = keyHandlers_;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const bool registered = std::any_of(keyHandlers_.begin(), keyHandlers_.end(),
                                            [&](const KeyEntry& e) { return e.handler == it->handler; });
        if (!registered || !it->owner->isRunning() || it->owner->isPaused()) continue;
        if ((*it->handler)(key)) return;
    }
    if (focusRing_) focusRing_->moveFocus(key);
}

void TouchDispatcher::pointerMoved() { endKeyboardTurn(); }

void TouchDispatcher::dropFocus() {
    if (focusRing_) focusRing_->dropFocus();
}

void TouchDispatcher::endKeyboardTurn() {
    if (!keyboardInUse_) return;
    keyboardInUse_ = false;
    dropFocus();
}

void TouchDispatcher::addBackKeyHandler(std::function<void()> handler, Node* owner) {
    assert(handler && owner && "addBackKeyHandler needs a handler and its owner node");
    backKeyHandlers_.push_back({std::make_shared<std::function<void()>>(std::move(handler)), owner});
}

bool TouchDispatcher::backKeyPressed() {
    // During a transition the press is held back, not handed on: the scene going has a back.
    if (blocked_) return true;
    for (auto it = backKeyHandlers_.rbegin(); it != backKeyHandlers_.rend(); ++it) {
        if (!it->owner->isRunning() || it->owner->isPaused()) continue;
        const auto handler = it->handler;  // kept alive: the handler may free its owner
        (*handler)();
        return true;
    }
    return false;
}

void TouchDispatcher::addClaimer(TouchClaimer* claimer) {
    assert(claimer && "addClaimer: null claimer");
    if (!isClaimer(claimer)) claimers_.push_back(claimer);
}

void TouchDispatcher::removeClaimer(TouchClaimer* claimer) {
    std::erase(claimers_, claimer);
    std::erase_if(claimed_, [&](const auto& c) { return c.second == claimer; });
}

bool TouchDispatcher::isClaimer(const TouchClaimer* claimer) const {
    return std::find(claimers_.begin(), claimers_.end(), claimer) != claimers_.end();
}

bool TouchDispatcher::isListening(const TouchListener* listener, const Node* owner) const {
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [&](const Entry& e) { return e.listener.get() == listener && e.owner == owner; });
}

void TouchDispatcher::setBlocked(bool blocked) {
    if (blocked && !blocked_) cancelClaims();
    blocked_ = blocked;
}

void TouchDispatcher::cancelClaims() {
    auto claims = std::move(claimed_);
    claimed_.clear();
    for (const auto& [id, claimer] : claims) {
        if (!isClaimer(claimer)) continue;
        Touch t;
        t.id = id;
        claimer->claimedTouchCancelled(t);
    }
}

// Claimers in the order they are hit: the reverse of the running scene's draw order.
std::vector<TouchClaimer*> TouchDispatcher::rankedClaimers() const {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || claimers_.empty()) return {};
    std::vector<std::pair<Node*, TouchClaimer*>> candidates;
    for (TouchClaimer* c : claimers_) {
        Node* n = c->claimerNode();
        if (n && n->isRunning() && !n->isPaused()) candidates.emplace_back(n, c);
    }
    std::vector<TouchClaimer*> drawn;
    // The same walk as drawing: z < 0 children, the node, the rest; hidden subtrees are skipped.
    auto walk = [&](auto& self, Node* node) -> void {
        if (!node->isVisible()) return;
        const auto& kids = node->getChildren();
        size_t i = 0;
        for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) self(self, kids[i].get());
        for (const auto& [n, c] : candidates)
            if (n == node) drawn.push_back(c);
        for (; i < kids.size(); ++i) self(self, kids[i].get());
    };
    if (!candidates.empty()) walk(walk, scene);
    std::reverse(drawn.begin(), drawn.end());
    return drawn;
}

void TouchDispatcher::deliver(std::function<void(const std::vector<Touch>&)> TouchListener::*handler,
                              const std::vector<Touch>& touches) {
    // Over a copy: a handler may register listeners or free nodes (whose listeners then go).
    const auto entries = listeners_;
    for (const Entry& e : entries) {
        if (!isListening(e.listener.get(), e.owner)) continue;
        if (!e.listener->enabled || !e.owner->isRunning() || e.owner->isPaused()) continue;
        const auto fn = (*e.listener).*handler;  // a copy: the handler may replace itself
        if (fn) fn(touches);
    }
}

void TouchDispatcher::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    endKeyboardTurn();
    if (blocked_) return;
    const auto ranked = rankedClaimers();
    for (const Touch& t : touches) {
        // A reused id whose end never came: the old claim is cancelled.
        auto old = std::find_if(claimed_.begin(), claimed_.end(), [&](const auto& c) { return c.first == t.id; });
        if (old != claimed_.end()) {
            TouchClaimer* c = old->second;
            claimed_.erase(old);
            if (isClaimer(c)) c->claimedTouchCancelled(t);
        }
        for (TouchClaimer* c : ranked) {
            if (!isClaimer(c)) continue;
            if (c->claimTouchBegan(t)) {
                claimed_.emplace_back(t.id, c);
                break;
            }
        }
    }
    deliver(&TouchListener::onTouchesBegan, touches);
}

void TouchDispatcher::touchesMoved(const std::vector<Touch>& touches) {
    if (blocked_) return;
    for (const Touch& t : touches) {
        auto it = std::find_if(claimed_.begin(), claimed_.end(), [&](const auto& c) { return c.first == t.id; });
        if (it != claimed_.end() && isClaimer(it->second)) it->second->claimedTouchMoved(t);
    }
}

void TouchDispatcher::touchesEnded(const std::vector<Touch>& touches) {
    if (blocked_ || touches.empty()) return;
    // Two fingers on two buttons in one event would start two things at once (a link and a dialog, a page
    // and a scene change): the first touch a claimer acts on is the event's one action.
    const Touch* acted = nullptr;
    // A tap counts where it began: a touch that began on a button (claimed) or ended away from where it
    // began is no tap on the layers below.
    std::vector<Touch> taps;
    for (const Touch& t : touches) {
        auto it = std::find_if(claimed_.begin(), claimed_.end(), [&](const auto& c) { return c.first == t.id; });
        if (it == claimed_.end()) {
            if (std::hypot(t.location.x - t.startLocation.x, t.location.y - t.startLocation.y) <= kTapSlop)
                taps.push_back(t);
            continue;
        }
        TouchClaimer* c = it->second;
        claimed_.erase(it);
        if (!isClaimer(c)) continue;  // an earlier action may have removed it
        if (acted) {
            c->claimedTouchCancelled(t);
        } else if (c->claimedTouchEnded(t)) {
            acted = &t;
        }
    }
    // The touch a menu acted on still reaches the layers, which may need to swallow it; the event's other
    // touches act on nothing more.
    if (acted) {
        deliver(&TouchListener::onTouchesEnded, {*acted});
    } else if (!taps.empty()) {
        deliver(&TouchListener::onTouchesEnded, taps);
    }
}

void TouchDispatcher::touchesCancelled(const std::vector<Touch>& touches) {
    for (const Touch& t : touches) {
        auto it = std::find_if(claimed_.begin(), claimed_.end(), [&](const auto& c) { return c.first == t.id; });
        if (it == claimed_.end()) continue;
        TouchClaimer* c = it->second;
        claimed_.erase(it);
        if (isClaimer(c)) c->claimedTouchCancelled(t);
    }
}

}  // namespace eng
