// The pictures of hostile_pictures.h.
#include "hostile_pictures.h"

#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace porcamo::test::pictures {
namespace {

void put16(std::string& s, unsigned v) {
    s += static_cast<char>((v >> 8) & 0xFF);
    s += static_cast<char>(v & 0xFF);
}

// A marker segment: FF, the marker, its length (counting itself) and the payload.
std::string segment(unsigned char marker, const std::string& payload) {
    std::string s = {'\xFF', static_cast<char>(marker)};
    put16(s, static_cast<unsigned>(payload.size() + 2));
    return s + payload;
}

// One quantisation table of ones.
std::string dqt() { return segment(0xDB, std::string(1, '\0') + std::string(64, '\x01')); }

// A frame header of one grey component.
std::string frame(unsigned char marker, int w, int h) {
    std::string p(1, '\x08');
    put16(p, static_cast<unsigned>(h));
    put16(p, static_cast<unsigned>(w));
    p += std::string{'\x01', '\x01', '\x11', '\x00'};
    return segment(marker, p);
}

// A DC table with one code of length 1 for difference category 0, and the same as an AC table (end of block).
std::string dht() {
    std::string dc(1, '\x00'), ac(1, '\x10');
    std::string bits(16, '\0');
    bits[0] = 1;
    dc += bits + std::string(1, '\0');
    ac += bits + std::string(1, '\0');
    return segment(0xC4, dc) + segment(0xC4, ac);
}

// A scan header over the one component, of spectral range ss … se.
std::string scan(unsigned char ss, unsigned char se) {
    return segment(0xDA, std::string{'\x01', '\x01', '\x00', static_cast<char>(ss), static_cast<char>(se), '\x00'});
}

const std::string kSoi = "\xFF\xD8";
const std::string kEoi = "\xFF\xD9";

}  // namespace

std::string hiddenFrameJpeg() {
    // The real picture: its scan data is a few zero bytes (every block flat), then the end.
    std::string real = dqt() + frame(0xC0, 30000, 30000) + dht() + scan(0, 63) + std::string(8, '\0') + kEoi;
    // Padding keeps the length's bytes clear of FF; then the walk's "segment" covers the real picture.
    std::string out = kSoi + "\xFF";
    out += '\0';
    put16(out, static_cast<unsigned>(real.size() + 2));
    out += real;
    return out + frame(0xC0, 16, 16) + kEoi;  // the decoy
}

std::string scanBombJpeg(size_t bytes, int w, int h) {
    std::string out = kSoi + dqt() + frame(0xC2, w, h) + dht();
    const std::string empty = scan(0, 0);
    while (out.size() + empty.size() + kEoi.size() <= bytes) out += empty;
    return out + kEoi;
}

std::string flatPng(int w, int h) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(w + 7) / 8, 0xAA);
    for (int y = 0; y < h; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string gradientJpeg(int w, int h, bool progressive, int components) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w) * static_cast<size_t>(components));
    while (cinfo.next_scanline < cinfo.image_height) {
        for (size_t i = 0; i < row.size(); ++i) {
            const size_t x = i / static_cast<size_t>(components);
            row[i] = static_cast<unsigned char>(i % 2 ? 255 * x / static_cast<size_t>(w)
                                                      : 255 * cinfo.next_scanline / cinfo.image_height);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

}  // namespace porcamo::test::pictures
