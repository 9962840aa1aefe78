// The display-statistics overlay in seven-segment digits made of filled rectangles.
#include "engine/core/stats_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/types.h"
#include "engine/core/renderer.h"

namespace eng::stats {
namespace {

// Design units: small enough to stay clear of the game, large enough to read in a 540 px window.
constexpr float kMargin = 4.0f;
constexpr float kPad = 3.0f;
constexpr float kDigitW = 8.0f;
constexpr float kDigitH = 14.0f;
constexpr float kStroke = 2.0f;
constexpr float kGap = 3.0f;
constexpr float kBarH = 3.0f;
constexpr float kBarFull = 48.0f;  // bar width of one whole frame interval
constexpr int kChars = 5;          // "999.9"

constexpr Color4B kPanel{0, 0, 0, 170};
constexpr Color4B kRateInk{255, 255, 255, 255};
constexpr Color4B kTimeInk{255, 220, 60, 255};
constexpr Color4B kBarOk{60, 210, 90, 255};
constexpr Color4B kBarOver{230, 60, 50, 255};

// Segments a (top), b (upper right), c (lower right), d (bottom), e (lower left), f (upper left), g (middle).
constexpr unsigned char kDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void fill(Renderer& r, float x, float y, float w, float h, Color4B c) {
    r.fillRect(Affine::identity(), {x, y, w, h}, c);
}

// One character ('0' … '9' or '.') with its bottom-left corner at x, y; returns the advance.
float drawChar(Renderer& r, char ch, float x, float y, Color4B ink) {
    if (ch == '.') {
        fill(r, x, y, kStroke, kStroke, ink);
        return kStroke + kGap;
    }
    if (ch < '0' || ch > '9') return kDigitW + kGap;
    const unsigned bits = kDigitSegments[ch - '0'];
    const float half = kDigitH / 2.0f;
    const struct {
        float x, y, w, h;
    } segment[7] = {
        {0, kDigitH - kStroke, kDigitW, kStroke},      // a
        {kDigitW - kStroke, half, kStroke, half},      // b
        {kDigitW - kStroke, 0, kStroke, half},         // c
        {0, 0, kDigitW, kStroke},                      // d
        {0, 0, kStroke, half},                         // e
        {0, half, kStroke, half},                      // f
        {0, half - kStroke / 2.0f, kDigitW, kStroke},  // g
    };
    for (int s = 0; s < 7; ++s) {
        if (bits & (1u << s)) fill(r, x + segment[s].x, y + segment[s].y, segment[s].w, segment[s].h, ink);
    }
    return kDigitW + kGap;
}

void drawNumber(Renderer& r, double value, float x, float y, Color4B ink) {
    char text[16];
    std::snprintf(text, sizeof text, "%5.1f", std::clamp(value, 0.0, 999.9));
    for (const char* p = text; *p; ++p) x += *p == ' ' ? kDigitW + kGap : drawChar(r, *p, x, y, ink);
}

}  // namespace

void drawOverlay(Renderer& renderer, double framesPerSecond, double frameMilliseconds, double intervalMilliseconds) {
    const float textW = static_cast<float>(kChars - 1) * (kDigitW + kGap) + kStroke + kGap;
    const float panelW = std::max(textW, kBarFull * 2.0f) + 2.0f * kPad;
    const float panelH = 2.0f * kDigitH + kBarH + 2.0f * kGap + 2.0f * kPad;
    fill(renderer, kMargin, kMargin, panelW, panelH, kPanel);

    const float x = kMargin + kPad;
    const float barY = kMargin + kPad;
    const float timeY = barY + kBarH + kGap;
    const float rateY = timeY + kDigitH + kGap;
    drawNumber(renderer, framesPerSecond, x, rateY, kRateInk);
    drawNumber(renderer, frameMilliseconds, x, timeY, kTimeInk);

    const double share = intervalMilliseconds > 0.0 ? frameMilliseconds / intervalMilliseconds : 0.0;
    const float barW = static_cast<float>(std::clamp(share, 0.0, 2.0)) * kBarFull;
    if (barW > 0.0f) fill(renderer, x, barY, barW, kBarH, share <= 1.0 ? kBarOk : kBarOver);
}

}  // namespace eng::stats
