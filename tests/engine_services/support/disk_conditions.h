// Real unwritable and full places for store tests: a small tmpfs (mounted when the test may mount, as root
// in a container), or, without mount rights, file modes and a file-size limit that fail the same writes.
#pragma once
#include <string>

namespace svc_test {

// A directory for a store that can be made read-only or full, and made normal again.
class DiskConditions {
public:
    // Under `dir` (a scratch directory, which outlives this object).
    explicit DiskConditions(const std::string& dir);
    ~DiskConditions();  // undoes everything, unmounts
    DiskConditions(const DiskConditions&) = delete;
    DiskConditions& operator=(const DiskConditions&) = delete;

    // Ends with '/'.
    const std::string& path() const { return path_; }

    // This file (anywhere) cannot be written: bind-mounted read-only as root, its mode otherwise (root then
    // stops overriding modes until restore). False when neither works.
    bool makeFileReadOnly(const std::string& file);
    // path() and all in it read-only (a read-only remount, or modes); false when neither works.
    bool makeDirectoryReadOnly();
    // No byte more can be written in path(): the tmpfs filled up, or a file-size limit for this process.
    void fill();
    // Undoes makeFileReadOnly, makeDirectoryReadOnly and fill.
    void restore();

private:
    std::string path_, boundFile_, modeFile_;
    bool mounted_ = false, dirReadOnly_ = false, limited_ = false, overridesDropped_ = false;
    unsigned long long savedLimit_ = 0;
};

}  // namespace svc_test
