// Labels: the text rendered to a surface with SDL_ttf when it changes (so it measures without a renderer),
// uploaded on first draw; an outline is the same text in the outline font under the fill. A line break starts
// a new line, each centred under the one before: SDL_ttf draws '\n' inside a line as a missing glyph.
#include "engine/render/label.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// One line of text, the fill over its outline when there is a rim font; null when SDL_ttf fails.
SDL_Surface* renderLine(TTF_Font* fill, TTF_Font* rim, const std::string& line, Color3B text, Color4B outline,
                        int outlinePx) {
    SDL_Surface* surface = TTF_RenderUTF8_Blended(fill, line.c_str(), SDL_Color{text.r, text.g, text.b, 255});
    if (!surface || !rim) return surface;
    SDL_Surface* under =
        TTF_RenderUTF8_Blended(rim, line.c_str(), SDL_Color{outline.r, outline.g, outline.b, outline.a});
    if (!under) return surface;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(under, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(under);
    return rgba ? compose(rgba, surface, outlinePx) : surface;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    lines.push_back(text.substr(from));
    return lines;
}

// The lines stacked top to bottom, each centred; a blank line keeps a line's height. Frees the lines.
SDL_Surface* stack(std::vector<SDL_Surface*>& lines, int blankHeight) {
    int w = 0, h = 0;
    for (SDL_Surface* line : lines) {
        w = std::max(w, line ? line->w : 0);
        h += line ? line->h : blankHeight;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGBA32);
    int y = 0;
    for (SDL_Surface*& line : lines) {
        if (!line) {
            y += blankHeight;
            continue;
        }
        if (out) {
            SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);  // lines never overlap: copy, alpha and all
            SDL_Rect at{(w - line->w) / 2, y, line->w, line->h};
            SDL_BlitSurface(line, nullptr, out, &at);
        }
        y += line->h;
        SDL_FreeSurface(line);
        line = nullptr;
    }
    return out;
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
    // A line with nothing to draw still has a line's height, as one with text would have (its rim included).
    const int blankHeight = TTF_FontHeight(fill) + 2 * outlinePx;
    if (text_.empty()) {
        setContentSize({0.0f, static_cast<float>(blankHeight) / scale});
        return;
    }
    const std::vector<std::string> lines = splitLines(text_);
    SDL_Surface* surface = nullptr;
    if (lines.size() == 1) {
        fonts::reportMissingGlyphs(fill, fontPath_, text_);
        surface = renderLine(fill, rim, text_, textColor_, outlineColor_, outlinePx);
    } else {
        std::vector<SDL_Surface*> rendered;
        bool failed = false;
        for (const std::string& line : lines) {
            fonts::reportMissingGlyphs(fill, fontPath_, line);
            rendered.push_back(line.empty() ? nullptr
                                            : renderLine(fill, rim, line, textColor_, outlineColor_, outlinePx));
            failed |= !line.empty() && !rendered.back();
        }
        surface = failed ? nullptr : stack(rendered, blankHeight);
        for (SDL_Surface* line : rendered) SDL_FreeSurface(line);
    }
    if (!surface) {
        log::error("Label", "cannot render \"" + text_ + "\": " + TTF_GetError());
        setContentSize({});
        return;
    }
    rendered_ = std::make_shared<Texture>(surface, std::string(), false);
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
