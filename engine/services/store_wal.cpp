// The write-ahead log's frames read as SQLite's recovery reads them (its documented file format): a header
// with salts and a checksum, then frames whose running checksums must hold up to the last commit frame.
#include "engine/services/store_wal.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <vector>

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#define STORE_WAL_LOCKS 1
#endif

namespace eng::store_wal {
namespace {

constexpr uint32_t kWalMagic = 0x377f0682;  // | 1 when the checksums are of big-endian words
constexpr size_t kWalHeader = 32;
constexpr size_t kFrameHeader = 24;
constexpr size_t kDbHeader = 100;

uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint32_t le32(const unsigned char* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
}

struct Checksum {
    bool bigEndian;
    uint32_t s0 = 0, s1 = 0;
    // Over a multiple of 8 bytes.
    void add(const unsigned char* p, size_t n) {
        for (size_t i = 0; i + 8 <= n; i += 8) {
            s0 += (bigEndian ? be32(p + i) : le32(p + i)) + s1;
            s1 += (bigEndian ? be32(p + i + 4) : le32(p + i + 4)) + s0;
        }
    }
};

// The identity in a database header: the application id and the user version.
uint64_t identityOf(const unsigned char* header) { return uint64_t(be32(header + 68)) << 32 | be32(header + 60); }

std::string hex(uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The file's first bytes as they stand, through SQLite's own file layer: where another connection of this
// process holds locks on the file, that layer keeps the descriptor open past the close, as a plain close would
// drop every POSIX lock of the process on the file.
bool readDbHeader(const std::string& path, std::array<unsigned char, kDbHeader>& header) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    sqlite3_filename name = sqlite3_create_filename(path.c_str(), "", "", 0, nullptr);
    if (!vfs || !name) return false;
    std::vector<unsigned char> space(static_cast<size_t>(vfs->szOsFile));
    auto* file = reinterpret_cast<sqlite3_file*>(space.data());
    int flags = 0;
    bool ok = vfs->xOpen(vfs, name, file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &flags) == SQLITE_OK;
    if (ok) {
        ok = file->pMethods->xRead(file, header.data(), static_cast<int>(header.size()), 0) == SQLITE_OK;
        file->pMethods->xClose(file);
    } else if (file->pMethods) {
        file->pMethods->xClose(file);
    }
    sqlite3_free_filename(name);
    return ok;
}

// Another process holds the log's index open: every SQLite connection keeps a read lock on its "DMS" byte.
bool openElsewhere(const std::string& shmPath) {
#ifdef STORE_WAL_LOCKS
    const int fd = ::open(shmPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 128;  // after the 8 locks that follow the index's 120 header bytes
    lock.l_len = 1;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
#else
    (void)shmPath;  // a page has no other process
    return false;
#endif
}

}  // namespace

Judgement judge(const std::string& path) {
    std::ifstream wal(path + "-wal", std::ios::binary);
    if (!wal) return {};
    std::array<unsigned char, kWalHeader> head{};
    if (!wal.read(reinterpret_cast<char*>(head.data()), head.size())) return {};
    const uint32_t magic = be32(head.data());
    const uint32_t walPageSize = be32(head.data() + 8);
    if ((magic & ~1u) != kWalMagic || walPageSize < 512 || walPageSize > 65536 || (walPageSize & (walPageSize - 1)))
        return {};
    Checksum sum{(magic & 1) != 0};
    sum.add(head.data(), 24);
    if (sum.s0 != be32(head.data() + 24) || sum.s1 != be32(head.data() + 28)) return {};

    // The frames SQLite would replay: each with the header's salts and a running checksum that holds, up to
    // the last commit frame among them.
    std::vector<unsigned char> frame(kFrameHeader + walPageSize);
    bool committed = false, page1Committed = false, page1Pending = false;
    uint64_t page1Identity = 0, pendingIdentity = 0;
    while (wal.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size()))) {
        if (be32(frame.data()) == 0 || be32(frame.data() + 8) != be32(head.data() + 16) ||
            be32(frame.data() + 12) != be32(head.data() + 20))
            break;
        sum.add(frame.data(), 8);
        sum.add(frame.data() + kFrameHeader, walPageSize);
        if (sum.s0 != be32(frame.data() + 16) || sum.s1 != be32(frame.data() + 20)) break;
        if (be32(frame.data()) == 1) {
            page1Pending = true;
            pendingIdentity = identityOf(frame.data() + kFrameHeader);
        }
        if (be32(frame.data() + 4) != 0) {  // a commit frame
            committed = true;
            if (page1Pending) {
                page1Committed = true;
                page1Identity = pendingIdentity;
            }
            page1Pending = false;
        }
    }
    if (!committed) return {};

    std::array<unsigned char, kDbHeader> dbHead{};
    if (!readDbHeader(path, dbHead)) return {};
    if (std::string(reinterpret_cast<const char*>(dbHead.data()), 16) != std::string("SQLite format 3", 16)) return {};
    const uint64_t identity = identityOf(dbHead.data());
    if (identity >> 32 != kStoreMark) return {};  // not marked yet: a store from before the mark
    const uint32_t storedPageSize = uint32_t(dbHead[16]) << 8 | dbHead[17];
    const uint32_t dbPageSize = storedPageSize == 1 ? 65536 : storedPageSize;

    Judgement out{Verdict::foreign, {}};
    if (walPageSize != dbPageSize) {
        out.why = "its pages are " + std::to_string(walPageSize) + " bytes, the file's " + std::to_string(dbPageSize);
    } else if (!page1Committed) {
        out.why = "it commits no header page";
    } else if (page1Identity != identity) {
        out.why = "it was written for file " + hex(page1Identity) + ", this is " + hex(identity);
    } else {
        return {};
    }
    if (openElsewhere(path + "-shm")) out.verdict = Verdict::inUse;
    return out;
}

}  // namespace eng::store_wal
