// Values the store's file (or the page's saves) does not hold yet: a store that cannot write its file plays on
// with these, and an open transaction's writes wait here until it commits.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace eng {

class KeptValues {
public:
    // A value the game set: it is written back when the file takes writes again.
    void change(const std::string& key, int32_t value) {
        values_[key] = value;
        changed_.insert(key);
    }
    // Values as the file holds them, read once it stopped taking writes; a change kept already wins.
    void fill(const std::map<std::string, int32_t>& values) {
        for (const auto& [key, value] : values) values_.emplace(key, value);
    }
    std::optional<int32_t> find(const std::string& key) const {
        const auto it = values_.find(key);
        return it == values_.end() ? std::nullopt : std::optional<int32_t>(it->second);
    }
    const std::map<std::string, int32_t>& all() const { return values_; }
    // The keys the game set since, to be written back (their values are in all()).
    const std::set<std::string>& changed() const { return changed_; }
    void clear() {
        values_.clear();
        changed_.clear();
    }

private:
    std::map<std::string, int32_t> values_;
    std::set<std::string> changed_;
};

}  // namespace eng
