// A page has no Java VM: the host the page installs takes every request.
#include "online/java_activity.h"

namespace HostBridge::java_activity {

bool present() { return false; }
bool openURL(const std::string&) { return false; }
void openTweetDialog(const std::string&, const std::string&) {}
void advertisement(const char*) {}

}  // namespace HostBridge::java_activity
