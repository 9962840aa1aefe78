// Random store files, with or without a log beside them, opened by the store, which then plays a clear and a
// setting on them. The first byte says whether a log follows (bit 0); if so, four bytes (little-endian) give
// the file's length and the rest is the log. Whatever the file, the store must neither hang nor crash, and
// what it was given to keep must read back, in this run and, when it says it is saving, the next.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/base/log.h"
#include "engine/services/store.h"

namespace {

namespace fs = std::filesystem;

void check(bool holds) {
    if (!holds) std::abort();
}

// A folder of its own for the run, in memory where the system has such a place (every write is synced),
// removed at the exit.
struct Folder {
    fs::path path;
    Folder() {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        path = base / ("porcamo-store-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(path, ec);
        eng::log::setEchoToStderr(false);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& folder() {
    static const Folder made;
    return made.path;
}

void writeFile(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    check(out.good());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const fs::path& dir = folder();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);

    const fs::path file = dir / "store.sqlite";
    const bool withLog = (data[0] & 1) != 0;
    size_t mainSize = size - 1;
    const uint8_t* mainBytes = data + 1;
    if (withLog) {
        if (size < 5) return 0;
        const uint32_t told =
            uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24;
        mainSize = std::min<size_t>(told, size - 5);
        mainBytes = data + 5;
        writeFile(file.string() + "-wal", mainBytes + mainSize, size - 5 - mainSize);
    }
    writeFile(file, mainBytes, mainSize);

    // A clear in a transaction (kept unless the file turns out damaged during it: then nothing is), and a
    // setting on its own (kept in any case: the store starts a fresh file and writes it there).
    bool saving = false, cleared = false;
    {
        eng::Store store;
        store.open(file.string());
        store.getIntegerForKey("UDSTAR001");
        {
            eng::Store::Transaction clear(store);
            if (store.getIntegerForKey("UDSTAR001") < 3) store.setIntegerForKey("UDSTAR001", 3);
            store.setIntegerForKey("SOPEN002", 1);
            cleared = clear.commit();
        }
        store.setIntegerForKey("SOUNDFLG", 1);
        store.flush();
        check(store.getIntegerForKey("SOUNDFLG") == 1);
        check(!cleared || (store.getIntegerForKey("UDSTAR001") >= 3 && store.getIntegerForKey("SOPEN002") == 1));
        const auto all = store.allEntries();
        check(all.count("SOUNDFLG") == 1 && all.at("SOUNDFLG") == 1);
        saving = store.isSaving();
    }
    if (saving) {
        eng::Store again;
        check(again.open(file.string()));
        check(again.getIntegerForKey("SOUNDFLG") == 1);
        check(!cleared || again.getIntegerForKey("SOPEN002") == 1);
    }
    return 0;
}
