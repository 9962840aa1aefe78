// Whether the platform may clear the saves on its own. A file on the desktop stays until someone deletes it; a
// browser keeps a site's storage only while it has room unless it grants the site persistent storage, and then
// clears it under storage pressure or after weeks without a visit (Safari's engine). The page's saves ask for
// persistence once they hold progress; this is false until the browser refused.
#pragma once

namespace eng::saves_eviction {

bool mayBeCleared();

}  // namespace eng::saves_eviction
