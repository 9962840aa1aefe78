// Whether the write-ahead log beside a store file was written for that file, judged before SQLite opens it:
// SQLite replays any log whose own checksums hold, whatever database wrote it.
#pragma once
#include <cstdint>
#include <string>

namespace eng::store_wal {

// The store marks its file with this application id and a random user version (the file's identity), and
// writes that identity again in every write transaction, so each of its commits logs page 1 with it.
inline constexpr uint32_t kStoreMark = 0x50434d53;  // "PCMS"

enum class Verdict {
    // Nothing to replay, a log of this file, or a file without the store's mark (SQLite decides as before).
    belongs,
    // Committed frames that are not this file's: set aside, never replayed.
    foreign,
    // Looks foreign, but another process has the log open: it is that writer's log of this very file.
    inUse,
};

struct Judgement {
    Verdict verdict = Verdict::belongs;
    std::string why;
};

// Reads the file's header and "<path>-wal" as they stand. The log belongs when the last page 1 it commits
// carries the file's identity and page size; a log that commits frames but no page 1 was not written by
// the store. Only for a log that looks foreign is the "-shm" opened, to ask for another process's lock on it;
// closing that descriptor drops any POSIX lock this process holds on the index, so no other connection of
// this process may have the file open then (the store is its file's one connection in the game).
Judgement judge(const std::string& path);

}  // namespace eng::store_wal
