// The host a page installs (setHost): the page itself.
#pragma once
#include "online/host.h"

namespace HostBridge {

// Lives for the whole page.
Host& browserHost();

}  // namespace HostBridge
