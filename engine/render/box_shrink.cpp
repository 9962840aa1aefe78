// Shrinking by the area each pixel covers, across each row as it comes and down over two rows at a time.
#include "engine/render/box_shrink.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Where a source cell [i, i + 1) lands at `scale`: the first target cell and the share of the source in it.
void split(int i, float scale, int& first, float& share) {
    // With a scale of at most 1 the landed cell is no wider than one target cell, so it touches
    // two at the most and one share describes it. At scale 0.4, cell 2 lands on 0.8 to 1.2: first
    // is 0 and share is (1 - 0.8) / 0.4 = 0.5.
    const float a = static_cast<float>(i) * scale, b = static_cast<float>(i + 1) * scale;
    first = static_cast<int>(std::floor(a));
    const float edge = static_cast<float>(first + 1);
    share = b <= edge ? 1.0f : (edge - a) / (b - a);
}

}  // namespace

BoxShrink::BoxShrink(int w, int h, SDL_Surface* out) : w_(w), h_(h), out_(out) {
    const float sx = static_cast<float>(out->w) / static_cast<float>(w);
    sy_ = static_cast<float>(out->h) / static_cast<float>(h);
    column_.resize(static_cast<size_t>(w));
    share_.resize(static_cast<size_t>(w));
    weight_.assign(static_cast<size_t>(out->w), 0.0f);
    for (int x = 0; x < w; ++x) {
        split(x, sx, column_[x], share_[x]);
        // Float rounding could push the last column's start onto out->w, one past the end of
        // weight_ and line_.
        column_[x] = std::min(column_[x], out->w - 1);
        weight_[column_[x]] += share_[x];
        // A spill past the last column is left out here and in row() alike, so the sums and their
        // divisor still match.
        if (share_[x] < 1.0f && column_[x] + 1 < out->w) weight_[column_[x] + 1] += 1.0f - share_[x];
    }
    line_.assign(static_cast<size_t>(out->w) * 3, 0.0f);
    sums_[0] = sums_[1] = line_;
}

// Rows must come top to bottom, since y_ alone places them; rows beyond the source's height are
// ignored.
void BoxShrink::row(const unsigned char* rgba) {
    if (y_ >= h_) return;
    std::fill(line_.begin(), line_.end(), 0.0f);
    const int outW = out_->w;
    for (int x = 0; x < w_; ++x) {
        const int j = column_[x];
        const float f = share_[x];
        for (int c = 0; c < 3; ++c) {
            const float v = rgba[4 * x + c];
            line_[3 * j + c] += v * f;
            if (f < 1.0f && j + 1 < outW) line_[3 * (j + 1) + c] += v * (1.0f - f);
        }
    }
    int i = 0;
    float f = 1.0f;
    split(y_, sy_, i, f);
    i = std::min(i, out_->h - 1);
    // Rows move down by at most one small row at a time, so sums_[1] already holds the start of
    // the new one. Shrinking 5 rows to 2, row 2 gives half to each small row, and row 3 opens
    // small row 1 and flushes row 0 with weight 2.5.
    if (i != current_) {  // the row under way is complete: out with it, the next becomes the current
        flush(current_, sums_[0], rowWeight_[0]);
        std::swap(sums_[0], sums_[1]);
        std::fill(sums_[1].begin(), sums_[1].end(), 0.0f);
        rowWeight_[0] = rowWeight_[1];
        rowWeight_[1] = 0.0f;
        current_ = i;
    }
    for (size_t k = 0; k < line_.size(); ++k) sums_[0][k] += line_[k] * f;
    rowWeight_[0] += f;
    if (f < 1.0f && i + 1 < out_->h) {
        for (size_t k = 0; k < line_.size(); ++k) sums_[1][k] += line_[k] * (1.0f - f);
        rowWeight_[1] += 1.0f - f;
    }
    // No later row will push out the last sums, so the final source row does it, along with any
    // spill still waiting in the next small row.
    if (++y_ == h_) {
        flush(current_, sums_[0], rowWeight_[0]);
        if (rowWeight_[1] > 0.0f && current_ + 1 < out_->h) flush(current_ + 1, sums_[1], rowWeight_[1]);
    }
}

void BoxShrink::flush(int outRow, const std::vector<float>& sums, float weight) {
    if (outRow < 0 || outRow >= out_->h || weight <= 0.0f) return;
    auto* p = static_cast<unsigned char*>(out_->pixels) + static_cast<ptrdiff_t>(outRow) * out_->pitch;
    for (int j = 0; j < out_->w; ++j) {
        // Each sample went in times its column share and its row share, so the product of the two
        // totals turns the sum into a mean.
        const float area = weight * weight_[j];
        for (int c = 0; c < 3; ++c) {
            const float v = area > 0.0f ? sums[3 * j + c] / area : 0.0f;
            p[4 * j + c] = static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
        }
        p[4 * j + 3] = 255;
    }
}

}  // namespace eng
