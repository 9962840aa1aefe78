// Walks the Ogg page headers (seeking over the payloads) to find the first Vorbis stream's last granule.
#include "engine/services/ogg_duration.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace eng::ogg {
namespace {

uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t le64(const unsigned char* p) { return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32; }

constexpr size_t kPageHeaderBytes = 27;
constexpr unsigned char kEndOfStream = 0x04;
constexpr uint64_t kNoGranule = ~uint64_t(0);  // a page on which no packet ends

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

std::optional<double> vorbisDuration(const std::string& fullPath) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(fullPath.c_str(), "rb"));
    if (!file) return std::nullopt;
    FILE* f = file.get();

    uint32_t serial = 0, sampleRate = 0;
    uint64_t lastGranule = kNoGranule;
    bool first = true;
    unsigned char header[kPageHeaderBytes];
    unsigned char segments[255];
    while (std::fread(header, 1, kPageHeaderBytes, f) == kPageHeaderBytes) {
        if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) break;  // lost sync: keep what we have
        const unsigned char type = header[5];
        const uint64_t granule = le64(header + 6);
        const uint32_t pageSerial = le32(header + 14);
        const size_t count = header[26];
        if (std::fread(segments, 1, count, f) != count) break;
        long payload = 0;
        for (size_t i = 0; i < count; ++i) payload += segments[i];

        if (first) {
            // The identification header: packet type 1, "vorbis", version, channels, sample rate.
            unsigned char id[30];
            if (payload < 30 || std::fread(id, 1, sizeof id, f) != sizeof id) return std::nullopt;
            if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) return std::nullopt;
            sampleRate = le32(id + 12);
            if (sampleRate == 0) return std::nullopt;
            serial = pageSerial;
            payload -= static_cast<long>(sizeof id);
            first = false;
        }
        if (pageSerial == serial) {
            if (granule != kNoGranule) lastGranule = granule;
            if (type & kEndOfStream) break;  // a chained stream after this one is not ours
        }
        if (std::fseek(f, payload, SEEK_CUR) != 0) break;
    }
    if (sampleRate == 0 || lastGranule == kNoGranule || lastGranule > (uint64_t(1) << 53)) return std::nullopt;
    return static_cast<double>(lastGranule) / sampleRate;
}

}  // namespace eng::ogg
