#include "host/platform/memory.h"

#include <windows.h>

namespace fenwa {

// Empties the working set: pages the process touches again come back from
// memory or the page file.
void trim_memory() {
  SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

}  // namespace fenwa
