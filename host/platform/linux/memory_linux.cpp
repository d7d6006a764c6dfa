/*
 * Asks glibc to give free heap memory back to the system.
 */
#include "host/platform/memory.h"

#include <malloc.h>

namespace fenwa {

void trim_memory() { malloc_trim(0); }

}  // namespace fenwa
