// The page's WebGL context keeps a framebuffer's "complete" answer while its attachments stay as they were.
#pragma once

namespace eng {

// Wraps the status query of the current WebGL context, if there is one (once; a second call does nothing).
void keepFramebufferStatus();

}  // namespace eng
