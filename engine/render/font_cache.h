// One TrueType font object per (file, pixel size, outline), kept for the process (engine-internal).
#pragma once
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace eng::fonts {

// The font at an asset path; null (logged once per path) when it cannot be opened. Separate objects per
// outline, because changing a font's outline flushes its glyph cache.
TTF_Font* get(const std::string& assetPath, int pixelSize, int outlinePixels);

// Logs, once per font and character, each character of the UTF-8 text that the font has no glyph for: it would
// draw as a box. A font cut down to the characters of known texts then tells of a new text here, rather than
// only on the screen.
void reportMissingGlyphs(TTF_Font* font, const std::string& assetPath, const std::string& utf8);

}  // namespace eng::fonts
