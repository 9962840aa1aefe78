// A writer process killed with SIGKILL in the middle of its run: the child reports each write that returned,
// the parent kills it at a moment of its choosing and then reads every report sent before the death.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>

namespace svc_test {

class KilledWriter {
public:
    // Reports one finished step to the parent; a child that cannot report exits with status 3.
    using Ack = std::function<void(int32_t)>;

    // Forks a child that runs `body` and then exits with status 0; the child never returns into the test.
    explicit KilledWriter(const std::function<void(const Ack& ack)>& body);
    // A child still running is killed and reaped.
    ~KilledWriter();
    KilledWriter(const KilledWriter&) = delete;
    KilledWriter& operator=(const KilledWriter&) = delete;

    // The pipe and the fork worked.
    bool started() const { return child_ > 0; }
    // Reads reports until one at least `value` arrives; false when the child ended first.
    bool waitFor(int32_t value);
    // SIGKILL, then the reports sent before it, then the child reaped; returns the last report (-1 for none).
    int32_t kill();
    bool killedBySignal() const;

private:
    bool readOne();
    pid_t child_ = -1;
    int readFd_ = -1;
    int32_t last_ = -1;
    int status_ = 0;
};

}  // namespace svc_test
