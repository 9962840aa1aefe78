// Checks that every asset the game can load is baked, and that pictures have the size and opacity the layout needs.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Compares the manifest, the table of picture sizes and the baked asset tree, whose locations come
// in as macros. Each test reads the manifest anew, gathers the entries that break its rule and
// reports them together in one failure. The picture tests also look up a design size by pattern
// and, for pixels and alpha, read the PNG's header chunks. Those two skip pictures without a size
// row or a baked file, because other tests here report them.
const fs::path kAssetDir = PORCAMO_ASSET_DIR;

// Drops empty lines and those starting with '#'. Anything else is kept untrimmed, so a stray space
// or carriage return reaches the path check and is reported there. An unreadable file fails the
// running test but still returns an empty list.
std::vector<std::string> manifestEntries() {
    std::ifstream in(PORCAMO_MANIFEST);
    EXPECT_TRUE(in) << "cannot read the manifest " << PORCAMO_MANIFEST;
    std::vector<std::string> entries;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        entries.push_back(line);
    }
    return entries;
}

// The length test keeps out a bare ".png"; the ending is case-sensitive.
bool isPicture(const std::string& path) { return path.size() > 4 && path.ends_with(".png"); }

struct DesignSize {
    std::string pattern;
    int width = 0;
    int height = 0;
    bool opaque = false;
};

std::vector<DesignSize> designSizes() {
    std::ifstream in(PORCAMO_PICTURE_SIZES);
    EXPECT_TRUE(in) << "cannot read " << PORCAMO_PICTURE_SIZES;
    std::vector<DesignSize> rows;
    for (std::string line; std::getline(in, line);) {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        DesignSize row;
        // Blank and comment-only lines end here too, since they yield no pattern and numbers.
        if (!(fields >> row.pattern >> row.width >> row.height)) continue;
        std::string flag;
        // The fourth word is optional; only the exact word "opaque" sets the flag.
        row.opaque = (fields >> flag) && flag == "opaque";
        rows.push_back(row);
    }
    return rows;
}

// First matching row wins, as in the bake.
std::optional<DesignSize> designSizeOf(const std::vector<DesignSize>& rows, const std::string& path) {
    for (const auto& row : rows) {
        if (fnmatch(row.pattern.c_str(), path.c_str(), 0) == 0) return row;
    }
    return std::nullopt;
}

struct PngInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    int colourType = -1;
    bool hasTransparencyChunk = false;
    // Types 4 and 6 store an alpha channel; the other types can be transparent only through a tRNS
    // chunk.
    bool hasAlpha() const { return colourType == 4 || colourType == 6 || hasTransparencyChunk; }
};

uint32_t bigEndian32(const unsigned char* p) {
    // Each byte is widened before the shift, as a byte of 0x80 or more shifted by 24 would not fit
    // a signed int. The bytes 0, 0, 2, 128 give 2 × 256 + 128 = 640.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Reads the header chunks up to the first image data; enough for size and transparency.
std::optional<PngInfo> readPng(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 8> signature{};
    if (!in.read(reinterpret_cast<char*>(signature.data()), signature.size())) return std::nullopt;
    constexpr std::array<unsigned char, 8> kPng{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (signature != kPng) return std::nullopt;
    PngInfo info;
    for (bool first = true;; first = false) {
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum; the length
        // counts the data alone.
        std::array<unsigned char, 8> head{};
        if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
        const uint32_t length = bigEndian32(head.data());
        const std::string type(reinterpret_cast<const char*>(head.data() + 4), 4);
        // Rejects both a file whose first chunk is not IHDR and one where IHDR comes again later.
        if (first != (type == "IHDR")) return std::nullopt;
        if (type == "IHDR") {
            std::array<unsigned char, 13> ihdr{};
            if (length != ihdr.size() || !in.read(reinterpret_cast<char*>(ihdr.data()), ihdr.size()))
                return std::nullopt;
            info.width = bigEndian32(ihdr.data());
            info.height = bigEndian32(ihdr.data() + 4);
            // Byte 9 follows the width (4), the height (4) and the bit depth (1).
            info.colourType = ihdr[9];
            // Steps over the checksum, which is not verified.
            in.seekg(4, std::ios::cur);
            continue;
        }
        // PNG requires tRNS to come before the image data, so nothing that affects hasAlpha is
        // missed by stopping here.
        if (type == "IDAT" || type == "IEND") return info;
        if (type == "tRNS") info.hasTransparencyChunk = true;
        // Widened to streamoff first, so adding 4 cannot wrap a length near the 32-bit limit. If
        // the file ends early, the next header read fails and the result is nullopt.
        in.seekg(std::streamoff{length} + 4, std::ios::cur);
    }
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += "\n  " + item;
    return out;
}

TEST(Manifest, EntriesAreUniqueRelativePaths) {
    std::set<std::string> seen;
    std::vector<std::string> bad;
    for (const auto& entry : manifestEntries()) {
        // front() needs a non-empty entry, which manifestEntries guarantees. The search for ".."
        // is a plain substring test, so a name like "a..b" is refused as well.
        const bool malformed = entry.front() == '/' || entry.find("..") != std::string::npos ||
                               entry.find('\\') != std::string::npos ||
                               entry.find_first_of(" \t\r") != std::string::npos;
        // insert reports false for a path already seen, so a repeated entry is listed from its
        // second occurrence on.
        if (malformed || !seen.insert(entry).second) bad.push_back(entry);
    }
    EXPECT_TRUE(bad.empty()) << "malformed or repeated manifest entries:" << joined(bad);
}

TEST(Manifest, EveryEntryIsInTheBakedTree) {
    std::vector<std::string> missing;
    for (const auto& entry : manifestEntries()) {
        // A directory of that name does not count as baked.
        if (!fs::is_regular_file(kAssetDir / entry)) missing.push_back(entry);
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " manifest entries are not baked under " << kAssetDir << ":"
                                 << joined(missing);
}

TEST(Pictures, EveryPictureHasADesignSize) {
    const auto rows = designSizes();
    std::vector<std::string> unsized;
    for (const auto& entry : manifestEntries()) {
        if (isPicture(entry) && !designSizeOf(rows, entry)) unsized.push_back(entry);
    }
    EXPECT_TRUE(unsized.empty()) << "pictures without a row in sizes.txt:" << joined(unsized);
}

// At content scale 2.0 every picture has twice its design size in pixels; the layout depends on those sizes.
TEST(Pictures, AreTwiceTheirDesignSize) {
    const auto rows = designSizes();
    std::vector<std::string> wrong;
    for (const auto& entry : manifestEntries()) {
        const auto size = isPicture(entry) ? designSizeOf(rows, entry) : std::nullopt;
        // Also passes over entries that are not pictures, for which size is empty.
        if (!size || !fs::exists(kAssetDir / entry)) continue;
        const auto png = readPng(kAssetDir / entry);
        if (!png) {
            // A 20 × 10 row wants exactly 40 × 20 pixels; there is no tolerance for rounding.
            wrong.push_back(entry + ": not a readable PNG");
        } else if (png->width != 2u * static_cast<uint32_t>(size->width) ||
                   png->height != 2u * static_cast<uint32_t>(size->height)) {
            wrong.push_back(entry + ": " + std::to_string(png->width) + "x" + std::to_string(png->height) +
                            " px, want " + std::to_string(2 * size->width) + "x" + std::to_string(2 * size->height));
        }
    }
    EXPECT_TRUE(wrong.empty()) << joined(wrong);
}

// Backgrounds are drawn without blending: any alpha in them would show as garbage or black.
TEST(Pictures, OpaqueBackgroundsCarryNoAlpha) {
    const auto rows = designSizes();
    std::vector<std::string> wrong;
    for (const auto& entry : manifestEntries()) {
        const auto size = isPicture(entry) ? designSizeOf(rows, entry) : std::nullopt;
        if (!size || !size->opaque || !fs::exists(kAssetDir / entry)) continue;
        const auto png = readPng(kAssetDir / entry);
        // An unreadable file is listed too, because its lack of alpha cannot be shown.
        if (!png || png->hasAlpha()) wrong.push_back(entry);
    }
    EXPECT_TRUE(wrong.empty()) << "opaque pictures with an alpha channel or transparency:" << joined(wrong);
}

}  // namespace
