// The one rule of the screen's shape that every scene lays itself out by: the visible area is 480 units wide
// and 640 … 1120 high. Over 640 units high the screen is tall: a strip fills the bottom 75 units, and the title
// keeps 110 units at the top for its banner; from 834 units the play scene also has room for one.
#pragma once
#include "engine/base/types.h"

struct ScreenLayout {
    eng::Size visible;
    bool tall = false;
    float bottomMargin = 0;    // the bottom strip's height: 75 on a tall screen
    float titleTopMargin = 0;  // the title banner's room: 110 on a tall screen
    bool titleBanner = false;  // the title asks for a banner (a tall screen)
    bool playBanner = false;   // the play scene asks for a banner (834 units and more)

    static ScreenLayout of(eng::Size visible);
    // Of the director's visible size.
    static ScreenLayout current();
};
