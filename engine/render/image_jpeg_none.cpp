// The page has no JPEG library: a JPEG is refused like any other body that is not a PNG.
#include "engine/render/image_readers.h"

namespace eng::image::readers {

bool readJpeg(const unsigned char*, size_t, const Limits&, Pixels& out, std::string& why) {
    out = {};
    why = "JPEG pictures are not read here";
    return false;
}

}  // namespace eng::image::readers
