// What nodes draw through: textured quads with a full affine transform, and filled rectangles.
#pragma once
#include "engine/base/types.h"

namespace eng {

class Texture;

class Renderer {
public:
    virtual ~Renderer() = default;
    // Draws the region `uv` (in texture pixels, origin top-left) of the texture as a quad of `size` design
    // units whose bottom-left is at the origin of the transform's space. `opacity` 0 … 1.
    virtual void drawTexture(Texture& texture, const Affine& toWorld, Size size, Rect uv, Color3B tint,
                             float opacity) = 0;
    // A filled rectangle in the transform's space (transitions, masks, the stats overlay).
    virtual void fillRect(const Affine& toWorld, Rect rect, Color4B color) = 0;
    // Design units → render target pixels (the content scale of the frame being drawn).
    virtual float pixelsPerUnit() const = 0;
};

}  // namespace eng
