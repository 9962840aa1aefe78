// The picture formats' own readers behind image::decode (engine-internal). Each takes its size from its
// library's header read and refuses a picture over the limits before decoding a pixel; each decodes into
// plain memory and touches no SDL state, so that any thread may run it.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "engine/render/image.h"

namespace eng::image::readers {

// True, with out holding RGBA pixels, for a whole PNG within the limits; false with why otherwise.
bool readPng(const unsigned char* data, size_t size, const Limits& limits, Pixels& out, std::string& why);

// An opaque PNG's rows one by one as they decode (RGBA, alpha 255), each handed to `row` and then forgotten, so
// that a caller shrinking the picture never holds it whole. `begin` hears the size first and may refuse it.
// False, with why, for a PNG with alpha (a colour type with it or a transparency chunk), an interlaced one
// (its rows come whole only at the end) or one that does not decode.
struct RowSink {
    std::function<bool(int w, int h)> begin;
    std::function<void(const unsigned char* rgba)> row;
};
bool readOpaquePngRows(const unsigned char* data, size_t size, const Limits& limits, const RowSink& sink,
                       std::string& why);

// The same for a JPEG of at most kMaxJpegScans scans; in a page, which has no JPEG library, always false.
bool readJpeg(const unsigned char* data, size_t size, const Limits& limits, Pixels& out, std::string& why);

// Whether a picture of w × h lies within the limits (a side of 0 never does).
inline bool withinLimits(size_t w, size_t h, const Limits& limits) {
    return w > 0 && h > 0 && w <= static_cast<size_t>(limits.maxWidth) && h <= static_cast<size_t>(limits.maxHeight);
}

}  // namespace eng::image::readers
