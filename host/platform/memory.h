#pragma once

namespace fenwa {

// Gives memory the host process no longer uses back to the system. The web
// view's helper processes manage their own memory (WebKit offers no call to
// trim them from outside; they shrink under the system's memory pressure).
void trim_memory();

}  // namespace fenwa
