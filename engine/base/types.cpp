// Affine inversion and rectangle transforms.
#include "engine/base/types.h"

#include <algorithm>

namespace eng {

// The translation of the inverse undoes the offset after the inverse scale. With a = d = 2 and tx
// = 10, det is 4, r.a is 0.5 and r.tx is -5, so 3 maps to 16 and back to 3.
Affine Affine::inverted() const {
    const float det = a * d - b * c;
    if (det == 0.0f) return identity();  // degenerate (scale 0): nothing maps back; identity is harmless
    const float inv = 1.0f / det;
    Affine r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

// Takes all four corners, since a turn can make any of them the extreme: a 4 by 2 rectangle at the
// origin turned by b = 1, c = -1 gives {-2, 0, 2, 4}.
Rect transformRect(const Rect& r, const Affine& t) {
    const Vec2 p[4] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}), t.apply({r.minX(), r.maxY()}),
                       t.apply({r.maxX(), r.maxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace eng
