// Touches and the multi-touch listener through which a layer receives every ended touch of an event, and the
// keys. Input dispatch is main-thread only: the backend calls the dispatcher between frames.
#pragma once
#include <functional>
#include <memory>
#include <string>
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

// How far (design units) a touch may end from where it began and still be a tap on a layer.
constexpr float kTapSlop = 24.0f;

// Registered with the dispatcher for a node; active while that node is running (entered) and not paused.
// Receives the touches that ended in one event at once, in scene coordinates, after menus have seen them:
// the taps among them (each finger its own: a touch no menu claimed that ended within kTapSlop of where it
// began), or, when a menu item acted on one, only that one (so a layer can still swallow it, and acts on no
// other touch of the event); likewise all began touches. Listeners are called in the order they were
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

// The names keys are given by: "left", "right", "up", "down", "tab", "backtab" (Tab with Shift), "enter",
// "space", "escape" (the back key) and the letters "a" … "z".
bool isKeyName(const std::string& name);

// Moves a visible focus over what can be pressed (the menus' buttons) and presses the focused one.
class FocusRing {
public:
    virtual ~FocusRing() = default;
    // Presses the focused button; false when nothing has the focus.
    virtual bool pressFocused() = 0;
    // Moves the focus for an arrow, "tab" or "backtab" (the first button when none has it); false for
    // another key or when nothing can take the focus.
    virtual bool moveFocus(const std::string& key) = 0;
    virtual void dropFocus() = 0;
};

class TouchDispatcher {
public:
    // The listener lives as long as the node's registration: it is dropped when the node is freed.
    void addListener(std::shared_ptr<TouchListener> listener, Node* owner);
    void removeListenersFor(Node* owner);
    // The phone's back key (Esc in the desktop window). A press goes to the most recently added handler
    // whose owner is running and not paused, so an overlay that adds its own takes over from its scene.
    void addBackKeyHandler(std::function<void()> handler, Node* owner);
    // Whether a handler took the press (false: nothing running has a back, as on the title).
    bool backKeyPressed();
    // A key press, by name. Escape is the back key. Enter or Space presses the focused button when there is
    // one; otherwise the key goes to the most recently added key handler whose owner is running and not
    // paused that takes it (returns true), and failing that an arrow or Tab moves the focus.
    using KeyHandler = std::function<bool(const std::string& key)>;
    void addKeyHandler(KeyHandler handler, Node* owner);
    void keyPressed(const std::string& key);
    // Whether a key was the last input: focus and cursors show only then. A touch or the mouse ends it.
    bool isKeyboardInUse() const { return keyboardInUse_; }
    // The mouse moved (without a button): like a touch, it ends the keyboard's turn.
    void pointerMoved();
    // Hides focus and cursors until the next key (a touch, the mouse, a reset of the director).
    void endKeyboardTurn();
    void setFocusRing(FocusRing* ring) { focusRing_ = ring; }
    void dropFocus();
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
    struct KeyEntry {
        std::shared_ptr<KeyHandler> handler;
        Node* owner;
    };
    std::vector<KeyEntry> keyHandlers_;
    FocusRing* focusRing_ = nullptr;
    bool keyboardInUse_ = false;
    std::vector<TouchClaimer*> claimers_;
    std::vector<std::pair<int, TouchClaimer*>> claimed_;
    bool blocked_ = false;
};

}  // namespace eng
