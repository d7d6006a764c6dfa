#pragma once
// Where a window may be put back: a kept position (from the last run, or
// from before a screen went away) is kept while the window's top strip,
// where it is dragged, can still be reached on one of the screens' work
// areas; otherwise the window is moved into the work area nearest to it.
#include <span>

#include "host/shell/shell.h"

namespace fenwa {

struct WorkArea {
  WindowPosition origin;
  WindowSize size;
};

// The position to put a window of `size` at, asked for `wanted`, over the
// work areas `areas` (one per screen; the first is the primary). Without
// any area, `wanted`. All in the same pixels.
WindowPosition reachable_position(WindowPosition wanted, WindowSize size, std::span<const WorkArea> areas);

}  // namespace fenwa
