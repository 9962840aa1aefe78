// One TrueType font object per (file, pixel size, outline), kept for the process (engine-internal).
#pragma once
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace eng::fonts {

// The font at an asset path; null (logged once per path) when it cannot be opened. Separate objects per
// outline, because changing a font's outline flushes its glyph cache.
TTF_Font* get(const std::string& assetPath, int pixelSize, int outlinePixels);

}  // namespace eng::fonts
