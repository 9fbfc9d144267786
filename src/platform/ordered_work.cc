/*
 * Sizes a worker pool from the process's affinity mask.
 */
#include "platform/ordered_work.h"

#include <sched.h>

#include <algorithm>

namespace talno {

int SpareProcessors(int most) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                             ? CPU_COUNT(&allowed)
                             : 1;
  // A negative `most` becomes 0, as clamp needs ordered bounds.
  return std::clamp(processors - 1, 0, std::max(most, 0));
}

}  // namespace talno
