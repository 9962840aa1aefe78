// Every call the game makes to its host (the Java activity, the browser page, a desktop host), reported
// before the host sees it: the headless driver's dump lists them.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng::host_calls {

using HostCallObserver = std::function<void(const std::string& method, const std::vector<std::string>& args)>;
void setHostCallObserver(HostCallObserver observer);
void reportHostCall(const std::string& method, const std::vector<std::string>& args);

}  // namespace eng::host_calls
