// Read-only and full places for the store tests, on a real tmpfs where mounting is allowed.
#include "support/disk_conditions.h"

#include <linux/capability.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace svc_test {
namespace {

namespace fs = std::filesystem;
constexpr const char* kFiller = "filler";
constexpr const char* kHeld = ".held-";   // the second links of a full disk's files
constexpr const char* kSize = "size=2m";  // room for a store and its log, small enough to fill in a moment

bool isRoot() { return geteuid() == 0; }

// Root without mount rights still meets file modes once it sets aside its power to override them (for this
// thread, which is the one that opens the store).
bool overrideModes(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    const unsigned bit = 1u << CAP_DAC_OVERRIDE;
    data[0].effective = on ? data[0].effective | bit : data[0].effective & ~bit;
    return syscall(SYS_capset, &header, data) == 0;
}

void setWritable(const std::string& path, bool writable) {
    std::error_code ec;
    const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(path, write, writable ? fs::perm_options::add : fs::perm_options::remove, ec);
}

}  // namespace

DiskConditions::DiskConditions(const std::string& dir) : path_(dir + "disk/") {
    fs::create_directories(path_);
    mounted_ = mount("porcamo-test", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, kSize) == 0;
}

DiskConditions::~DiskConditions() {
    restore();
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}

bool DiskConditions::makeFileReadOnly(const std::string& file) {
    // Root writes through any mode: a read-only mount stops it, or modes once it stops overriding them.
    if (isRoot() && mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) == 0) {
        boundFile_ = file;
        return mount(nullptr, file.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    if (isRoot() && !(overridesDropped_ = overrideModes(false))) return false;
    setWritable(file, false);
    modeFile_ = file;
    return true;
}

bool DiskConditions::makeDirectoryReadOnly() {
    if (mounted_) {
        dirReadOnly_ = mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, kSize) == 0;
        return dirReadOnly_;
    }
    if (isRoot() && !(overridesDropped_ = overrideModes(false))) return false;
    for (const auto& entry : fs::directory_iterator(path_)) setWritable(entry.path().string(), false);
    setWritable(path_, false);
    dirReadOnly_ = true;
    return true;
}

void DiskConditions::fill() {
    if (mounted_) {
        std::ofstream filler(path_ + kFiller, std::ios::binary);
        const std::vector<char> block(64 * 1024, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
        filler.clear();
        // Whatever a partial block left free goes too.
        for (int i = 0; i < 65536 && filler.write("f", 1) && filler.flush(); ++i) {
        }
        // A second link to every file holds its room: a store that deletes its log and index on closing must
        // not find that room free again.
        std::error_code ec;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_, ec)) names.push_back(entry.path().filename().string());
        for (const std::string& name : names) {
            if (name != kFiller && name.rfind(kHeld, 0) != 0)
                fs::create_hard_link(path_ + name, path_ + kHeld + name, ec);
        }
        return;
    }
    // Any file of this process may end at 4 KiB: no log or shared-memory index can be made, no file can grow.
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    savedLimit_ = lim.rlim_cur;
    lim.rlim_cur = 4096;
    limited_ = setrlimit(RLIMIT_FSIZE, &lim) == 0;
}

void DiskConditions::restore() {
    if (limited_) {
        rlimit lim{};
        getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = savedLimit_;
        setrlimit(RLIMIT_FSIZE, &lim);
        signal(SIGXFSZ, SIG_DFL);
        limited_ = false;
    }
    if (overridesDropped_) overrideModes(true);
    overridesDropped_ = false;
    if (!boundFile_.empty()) umount2(boundFile_.c_str(), MNT_DETACH);
    boundFile_.clear();
    if (!modeFile_.empty()) setWritable(modeFile_, true);
    modeFile_.clear();
    if (dirReadOnly_ && mounted_) mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT, kSize);
    dirReadOnly_ = false;
    setWritable(path_, true);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(path_, ec)) setWritable(entry.path().string(), true);
    fs::remove(path_ + kFiller, ec);
    for (const auto& entry : fs::directory_iterator(path_, ec)) {
        if (entry.path().filename().string().rfind(kHeld, 0) == 0) fs::remove(entry.path(), ec);
    }
}

}  // namespace svc_test
