// PNG through libpng: the size from the IHDR that libpng itself reads, checked before any row is decoded.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "engine/render/image_readers.h"

namespace eng::image::readers {
namespace {

// An ancillary chunk libpng keeps is held in memory, decompressed: none of ours needs more than this, nor
// more than this many of them.
constexpr png_alloc_size_t kMaxChunkBytes = 1u << 20;
constexpr png_uint_32 kMaxChunks = 64;
// Text, colour profiles and the like, which the texture never uses: skipped unread.
constexpr png_byte kSkipped[] = "iCCP\0iTXt\0sPLT\0tEXt\0zTXt\0eXIf";

struct Source {
    const unsigned char* data;
    size_t size;
    size_t at;
    std::string* why;
    std::string warning;  // the last one: libpng says why a header is invalid only in a warning
};

// A read past the end fails the decode (a memory stream that returned stale bytes would loop for ever).
void readBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    if (n > src->size - src->at) png_error(png, "the picture ends inside a chunk");
    std::memcpy(out, src->data + src->at, n);
    src->at += n;
}

void onError(png_structp png, png_const_charp message) {
    auto* src = static_cast<Source*>(png_get_error_ptr(png));
    *src->why = message;
    if (!src->warning.empty()) *src->why += " (" + src->warning + ")";
    png_longjmp(png, 1);
}

// A damaged ancillary chunk is no reason to refuse; kept only to explain an error that follows.
void onWarning(png_structp png, png_const_charp message) {
    static_cast<Source*>(png_get_error_ptr(png))->warning = message;
}

// Everything with a destructor lives in the caller: libpng leaves this frame by longjmp on any error.
bool decodeInto(png_structp png, png_infop info, const Limits& limits, Pixels& out, std::vector<png_bytep>& rows,
                std::string& why) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, static_cast<png_uint_32>(limits.maxWidth), static_cast<png_uint_32>(limits.maxHeight));
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxChunks);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 6);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (!withinLimits(w, h, limits)) {
        why = "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " px";
        return false;
    }
    // Every kind of PNG to 8-bit RGBA, as the texture takes it.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
        why = "an unexpected row layout";
        return false;
    }
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.rgba.resize(static_cast<size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.rgba.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);  // up to IEND: a picture cut short is refused
    return true;
}

// Everything with a destructor lives in the caller, as above; `row` is its buffer.
bool decodeRows(png_structp png, png_infop info, const Limits& limits, const RowSink& sink,
                std::vector<unsigned char>& row, std::string& why) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, static_cast<png_uint_32>(limits.maxWidth), static_cast<png_uint_32>(limits.maxHeight));
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxChunks);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 6);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (!withinLimits(w, h, limits)) {
        why = "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " px";
        return false;
    }
    if ((colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) ||
        interlace != PNG_INTERLACE_NONE) {
        why = "not an opaque picture of rows in order";
        return false;
    }
    png_set_strip_16(png);
    png_set_packing(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (colour == PNG_COLOR_TYPE_GRAY) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
        why = "an unexpected row layout";
        return false;
    }
    if (!sink.begin(static_cast<int>(w), static_cast<int>(h))) {
        why = "no room for it";
        return false;
    }
    row.resize(static_cast<size_t>(w) * 4);
    for (png_uint_32 y = 0; y < h; ++y) {
        png_read_row(png, row.data(), nullptr);
        sink.row(row.data());
    }
    png_read_end(png, nullptr);
    return true;
}

// A read struct with this module's error and read handlers; null when out of memory.
png_structp makeReader(Source& src, png_infop& info) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, onError, onWarning);
    info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &src, readBytes);
    return png;
}

}  // namespace

bool readOpaquePngRows(const unsigned char* data, size_t size, const Limits& limits, const RowSink& sink,
                       std::string& why) {
    Source src{data, size, 0, &why, {}};
    png_infop info = nullptr;
    png_structp png = makeReader(src, info);
    if (!png) {
        why = "out of memory";
        return false;
    }
    std::vector<unsigned char> row;
    const bool ok = decodeRows(png, info, limits, sink, row, why);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

bool readPng(const unsigned char* data, size_t size, const Limits& limits, Pixels& out, std::string& why) {
    out = {};
    Source src{data, size, 0, &why, {}};
    png_infop info = nullptr;
    png_structp png = makeReader(src, info);
    if (!png) {
        why = "out of memory";
        return false;
    }
    std::vector<png_bytep> rows;
    const bool ok = decodeInto(png, info, limits, out, rows, why);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) out = {};
    return ok;
}

}  // namespace eng::image::readers
