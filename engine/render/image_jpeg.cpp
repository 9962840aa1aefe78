// JPEG through libjpeg: the size from jpeg_read_header, checked before any pixel is decoded; the scans
// counted by the progress monitor and the memory of a multi-scan picture capped, so that no body of 8 MiB
// can ask for gigabytes or minutes.
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstring>

#include <jpeglib.h>

#include "engine/render/image_readers.h"

namespace eng::image::readers {
namespace {

// What a progressive or multi-scan picture may hold in libjpeg's whole-picture buffers; past it libjpeg asks
// for a backing store it has not, and fails.
constexpr long kMaxDecoderMemory = 64l << 20;

struct Errors {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<Errors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void onMessage(j_common_ptr, int) {}  // warnings of damaged data: the picture is decoded as far as it goes

// Called between rows and at every scan's start, while the input is read.
void onProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number <= kMaxJpegScans) return;
    auto* errors = reinterpret_cast<Errors*>(cinfo->err);
    std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxJpegScans);
    std::longjmp(errors->jump, 1);
}

// Adobe's CMYK (stored inverted) to RGBA, in place: the four bytes of a pixel become its RGBA.
void cmykToRgba(unsigned char* row, unsigned width) {
    for (unsigned x = 0; x < width; ++x) {
        unsigned char* p = row + 4 * x;
        const unsigned k = p[3];
        p[0] = static_cast<unsigned char>(p[0] * k / 255);
        p[1] = static_cast<unsigned char>(p[1] * k / 255);
        p[2] = static_cast<unsigned char>(p[2] * k / 255);
        p[3] = 0xFF;
    }
}

// Everything with a destructor lives in the caller: libjpeg leaves this frame by longjmp on any error.
bool decodeInto(jpeg_decompress_struct& cinfo, Errors& errors, jpeg_progress_mgr& progress, const unsigned char* data,
                size_t size, const Limits& limits, Pixels& out, std::string& why) {
    if (setjmp(errors.jump)) {
        why = errors.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);  // clears all but the error manager
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!withinLimits(cinfo.image_width, cinfo.image_height, limits)) {
        std::snprintf(errors.message, sizeof errors.message, "a picture of %u x %u px", cinfo.image_width,
                      cinfo.image_height);
        std::longjmp(errors.jump, 1);
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);  // a progressive picture's scans are all read here
    if (cinfo.output_width != cinfo.image_width || cinfo.output_height != cinfo.image_height ||
        cinfo.output_components != 4) {
        std::snprintf(errors.message, sizeof errors.message, "an unexpected output layout");
        std::longjmp(errors.jump, 1);
    }
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.rgba.resize(static_cast<size_t>(cinfo.output_width) * cinfo.output_height * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.rgba.data() + static_cast<size_t>(cinfo.output_scanline) * cinfo.output_width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) cmykToRgba(row, cinfo.output_width);
    }
    return true;
}

}  // namespace

bool readJpeg(const unsigned char* data, size_t size, const Limits& limits, Pixels& out, std::string& why) {
    out = {};
    jpeg_decompress_struct cinfo{};
    Errors errors{};
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onError;
    errors.pub.emit_message = onMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = onProgress;
    const bool ok = decodeInto(cinfo, errors, progress, data, size, limits, out, why);
    jpeg_destroy_decompress(&cinfo);
    if (!ok) out = {};
    return ok;
}

}  // namespace eng::image::readers
