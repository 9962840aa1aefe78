// Touches and the multi-touch listener through which a layer receives every ended touch of an event.
// Touch dispatch is main-thread only: the backend calls the dispatcher between frames.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/types.h"

namespace eng {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;       // scene (design) coordinates, where the touch is now / ended
    Vec2 startLocation;  // where it began
    Vec2 getLocation() const { return location; }
};

// Registered with the dispatcher for a node; active while that node is running (entered) and not paused.
// Receives the touches that ended in one event at once, in scene coordinates, after menus have seen them:
// all of them, or, when a menu item acted on one, only that one (so a layer can still swallow it, and acts
// on no other touch of the event); likewise all began touches. Listeners are called in the order they were
// registered.
class TouchListener {
public:
    static std::shared_ptr<TouchListener> create() { return std::make_shared<TouchListener>(); }
    std::function<void(const std::vector<Touch>&)> onTouchesBegan;
    std::function<void(const std::vector<Touch>&)> onTouchesEnded;
    bool enabled = true;
};

// Something that claims single touches before the listeners: menus. The dispatcher offers a began touch
// to claimers from the topmost (last drawn) down; the first to return true gets its moves and end.
// Only claimers whose node is drawn in the running scene (running, visible up to the root) and is not
// paused are asked. One event acts on at most one button, as one event makes at most one move on a board:
// once a claimer has acted on an ended touch, the event's other claimed touches are cancelled.
class TouchClaimer {
public:
    virtual ~TouchClaimer() = default;
    virtual bool claimTouchBegan(const Touch& touch) = 0;
    virtual void claimedTouchMoved(const Touch& touch) = 0;
    // Whether the claimer acted on the touch (fired a button).
    virtual bool claimedTouchEnded(const Touch& touch) = 0;
    virtual void claimedTouchCancelled(const Touch& touch) = 0;
    // The node whose place in the running scene's draw order ranks the claimer.
    virtual Node* claimerNode() = 0;
};

class TouchDispatcher {
public:
    // The listener lives as long as the node's registration: it is dropped when the node is freed.
    void addListener(std::shared_ptr<TouchListener> listener, Node* owner);
    void removeListenersFor(Node* owner);
    // The phone's back key (Esc in the desktop window). A press goes to the most recently added handler
    // whose owner is running and not paused, so an overlay that adds its own takes over from its scene.
    void addBackKeyHandler(std::function<void()> handler, Node* owner);
    void backKeyPressed();
    void addClaimer(TouchClaimer* claimer);
    void removeClaimer(TouchClaimer* claimer);

    // Backend input, in design coordinates. Ignored entirely while input is blocked (transitions).
    void touchesBegan(const std::vector<Touch>& touches);
    void touchesMoved(const std::vector<Touch>& touches);
    void touchesEnded(const std::vector<Touch>& touches);
    void touchesCancelled(const std::vector<Touch>& touches);
    // Blocking also cancels the touches menus hold, so no item stays pressed through a transition.
    void setBlocked(bool blocked);
    bool isBlocked() const { return blocked_; }
    // Tells every claimer holding a touch that it is cancelled and forgets the claims.
    void cancelClaims();

private:
    std::vector<TouchClaimer*> rankedClaimers() const;
    bool isClaimer(const TouchClaimer* claimer) const;
    bool isListening(const TouchListener* listener, const Node* owner) const;
    void deliver(std::function<void(const std::vector<Touch>&)> TouchListener::*handler,
                 const std::vector<Touch>& touches);

    struct Entry {
        std::shared_ptr<TouchListener> listener;
        Node* owner;
    };
    std::vector<Entry> listeners_;
    struct BackKeyEntry {
        std::shared_ptr<std::function<void()>> handler;
        Node* owner;
    };
    std::vector<BackKeyEntry> backKeyHandlers_;
    std::vector<TouchClaimer*> claimers_;
    std::vector<std::pair<int, TouchClaimer*>> claimed_;
    bool blocked_ = false;
};

}  // namespace eng
