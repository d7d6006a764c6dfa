#include "host/platform/process_job.h"

namespace fenwa {

// WebKit's web and network processes end when their connection to the host
// closes; Linux needs no job of its own.
void bind_helpers_to_host() {}

}  // namespace fenwa
