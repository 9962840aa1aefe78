// The killed writer's fork, report pipe and reaping.
#include "support/killed_writer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace svc_test {

KilledWriter::KilledWriter(const std::function<void(const Ack& ack)>& body) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (child == 0) {
        close(fds[0]);
        const int writeFd = fds[1];
        body([writeFd](int32_t value) {
            if (write(writeFd, &value, sizeof value) != sizeof value) _exit(3);
        });
        // _exit() skips the exit handlers and the stream buffers copied from the parent.
        _exit(0);
    }
    // While the parent held a write end, read() would never see end of file, and the draining loop
    // in kill() would block after the child's death.
    close(fds[1]);
    child_ = child;
    readFd_ = fds[0];
}

KilledWriter::~KilledWriter() {
    if (readFd_ >= 0) kill();
}

bool KilledWriter::readOne() {
    int32_t value = 0;
    if (read(readFd_, &value, sizeof value) != sizeof value) return false;
    last_ = value;
    return true;
}

bool KilledWriter::waitFor(int32_t value) {
    if (readFd_ < 0) return false;
    // Counts on reports that grow: if 5 was already read, asking for 3 returns at once without
    // reading.
    while (last_ < value)
        if (!readOne()) return false;
    return true;
}

int32_t KilledWriter::kill() {
    if (readFd_ < 0) return last_;
    ::kill(child_, SIGKILL);
    while (readOne()) {
    }
    close(readFd_);
    readFd_ = -1;
    waitpid(child_, &status_, 0);
    return last_;
}

// False before kill() has reaped the child, and for a child that exited by itself first.
bool KilledWriter::killedBySignal() const { return readFd_ < 0 && WIFSIGNALED(status_); }

}  // namespace svc_test
