// Labels: the text rendered to a surface with SDL_ttf when it changes (so it measures without a renderer),
// uploaded on first draw; an outline is the same text in the outline font under the fill.
#include "engine/render/label.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_ttf.h>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/renderer.h"
#include "engine/render/font_cache.h"
#include "engine/render/texture.h"

namespace eng {
namespace {

// Turns a string into a texture whose size is known before it is drawn. Creation and changes of
// text, colour or outline go through relayout(), which takes fonts from the cache, renders the
// fill and any outline into one surface and sets the content size. Fonts and surfaces are measured
// in pixels and content sizes in units, with the director's content scale converting between them.
// Drawing only passes on the last result.
float contentScale() {
    const float f = Director::getInstance()->getContentScaleFactor();
    return f > 0.0f ? f : 1.0f;
}

// At least one pixel, so a tiny size never becomes 0: 0.3 units at scale 1 rounds to 0 and gives
// 1, while 12.5 at scale 2 gives 25.
int toPixels(float units, float scale) { return std::max(1, static_cast<int>(std::lround(units * scale))); }

// Draws `fill` over `outline` offset by the outline width; returns the outline surface, frees `fill`.
SDL_Surface* compose(SDL_Surface* outline, SDL_Surface* fill, int offset) {
    // Blending keeps the outline visible through the fill's transparent pixels, which a plain copy
    // would overwrite.
    SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
    SDL_Rect at{offset, offset, fill->w, fill->h};
    SDL_BlitSurface(fill, nullptr, outline, &at);
    SDL_FreeSurface(fill);
    return outline;
}

}  // namespace

Label::Label() { anchor_ = {0.5f, 0.5f}; }

Label::~Label() = default;

std::shared_ptr<Label> Label::createWithTTF(const std::string& text, const std::string& fontPath, float fontSize) {
    auto label = std::make_shared<Label>();
    label->text_ = text;
    label->fontPath_ = fontPath;
    label->fontSize_ = fontSize;
    label->relayout();
    return label;
}

void Label::setString(const std::string& text) {
    // relayout() clears dirty_, so equal text is rendered again only if the flag has been set
    // since.
    if (text == text_ && !dirty_) return;
    text_ = text;
    relayout();
}

void Label::setTextColor(Color3B c) {
    textColor_ = c;
    // The colour is baked into the rendered pixels, so changing it takes a new render.
    relayout();
}

void Label::enableOutline(Color4B color, int thickness) {
    outlineColor_ = color;
    outline_ = std::max(0, thickness);
    relayout();
}

void Label::relayout() {
    dirty_ = false;
    // The old texture goes first, so an early return below leaves nothing for draw() to show.
    rendered_.reset();
    touched();
    const float scale = contentScale();
    const int px = toPixels(fontSize_, scale);
    const int outlinePx = outline_ > 0 ? toPixels(static_cast<float>(outline_), scale) : 0;
    TTF_Font* fill = fonts::get(fontPath_, px, 0);
    TTF_Font* rim = outlinePx > 0 ? fonts::get(fontPath_, px, outlinePx) : nullptr;
    if (!fill || (outlinePx > 0 && !rim)) {
        setContentSize({});
        return;
    }
    if (text_.empty()) {  // nothing to draw, but a line's height, as a label with text would have
        const int h = TTF_FontHeight(rim ? rim : fill);
        setContentSize({0.0f, static_cast<float>(h) / scale});
        return;
    }
    fonts::reportMissingGlyphs(fill, fontPath_, text_);
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(fill, text_.c_str(), SDL_Color{textColor_.r, textColor_.g, textColor_.b, 255});
    if (surface && rim) {
        const SDL_Color oc{outlineColor_.r, outlineColor_.g, outlineColor_.b, outlineColor_.a};
        SDL_Surface* under = TTF_RenderUTF8_Blended(rim, text_.c_str(), oc);
        if (under) {
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(under, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(under);
            // If the outline cannot be rendered or converted, the label falls back to the plain
            // fill.
            surface = rgba ? compose(rgba, surface, outlinePx) : surface;
        }
    }
    if (!surface) {
        log::error("Label", "cannot render \"" + text_ + "\": " + TTF_GetError());
        setContentSize({});
        return;
    }
    rendered_ = std::make_shared<Texture>(surface, std::string(), false);
    // Pixels go back to units here: a texture 120 pixels wide at scale 2 gives a width of 60.
    setContentSize(
        {static_cast<float>(rendered_->pixelWidth()) / scale, static_cast<float>(rendered_->pixelHeight()) / scale});
}

void Label::draw(Renderer& renderer, const Affine& toWorld, float opacity) {
    if (!rendered_) return;
    const Rect whole(0, 0, static_cast<float>(rendered_->pixelWidth()), static_cast<float>(rendered_->pixelHeight()));
    renderer.drawTexture(*rendered_, toWorld, contentSize_, whole, getColor(), opacity);
}

void Label::dumpFields(nlohmann::json& out) const { out["text"] = text_; }

}  // namespace eng
