// An opaque picture shrunk as its rows arrive: each pixel of the small picture is the mean of the source pixels
// it covers, so a decode that hands its rows on one by one never holds the big picture whole.
#pragma once
#include <vector>

#include <SDL_surface.h>

namespace eng {

class BoxShrink {
public:
    // From a source of w × h pixels into `out` (RGBA32, at most as big; not owned), row by row.
    BoxShrink(int w, int h, SDL_Surface* out);
    // The next source row, RGBA; the alpha is taken as opaque.
    void row(const unsigned char* rgba);

private:
    void flush(int outRow, const std::vector<float>& sums, float weight);

    int w_, h_;
    SDL_Surface* out_;
    float sy_;
    std::vector<int> column_;     // the small picture's column each source column starts in
    std::vector<float> share_;    // the part of the source column that falls in it (the rest in the next)
    std::vector<float> weight_;   // how much of the source each small column takes in
    std::vector<float> line_;     // the source row shrunk across, RGB
    std::vector<float> sums_[2];  // the small rows under way: this one and the next
    float rowWeight_[2] = {0, 0};
    int y_ = 0;        // source rows seen
    int current_ = 0;  // the small row sums_[0] holds
};

}  // namespace eng
