// The display-statistics overlay: frames per second and frame time in the bottom-left corner, drawn with
// filled rectangles only, so it needs no font and looks the same on every backend.
#pragma once

namespace eng {

class Renderer;

namespace stats {

// Draws the overlay over what is already in the frame: the frame rate (white, one decimal) above the time the
// last frame's work took in milliseconds (yellow), and a bar of that time against the frame interval (green
// within it, red beyond). Values are clamped to what the digits can show.
void drawOverlay(Renderer& renderer, double framesPerSecond, double frameMilliseconds, double intervalMilliseconds);

}  // namespace stats
}  // namespace eng
