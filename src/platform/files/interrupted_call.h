// The one rule for a system call cut short by a signal (EINTR): it is made
// again, unless the signal asked the program to end. Every file call but
// close goes through it; close is never made again (on Linux the
// descriptor is gone even when close reports EINTR).
#ifndef TALNO_PLATFORM_FILES_INTERRUPTED_CALL_H_
#define TALNO_PLATFORM_FILES_INTERRUPTED_CALL_H_

#include <cerrno>

#include "platform/end_request.h"

namespace talno {

// Makes `call` (returning a negative value with errno set on failure) until
// it is not interrupted; returns its result, or -errno on failure. An end
// request ends the program (ProgramEnd) between two tries; where that cannot
// be done (a destructor, see EndRequestDeferral) the call gives up with
// -EINTR instead, so that a call interrupted again and again cannot hold the
// program.
template <typename Call>
auto RetryInterrupted(Call call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (result >= 0) return result;
    if (errno != EINTR) return -errno;
    if (EndRequestPendingButDeferred()) return -EINTR;
    HonourEndRequest();
  }
}

}  // namespace talno

#endif  // TALNO_PLATFORM_FILES_INTERRUPTED_CALL_H_
