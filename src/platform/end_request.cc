/*
 * Turns a recorded signal into an exception when polled, unless a deferral is alive.
 */
#include "platform/end_request.h"

#include "platform/io_status.h"

namespace talno {
namespace {

// Counted rather than flagged, so nested deferrals hold until the last one goes.
int deferrals = 0;  // the program is single-threaded

}  // namespace

volatile sig_atomic_t end_request_signal = 0;

void HonourEndRequest() {
  if (end_request_signal != 0 && deferrals == 0) {
    throw ProgramEnd{128 + end_request_signal};
  }
}

EndRequestDeferral::EndRequestDeferral() { ++deferrals; }

EndRequestDeferral::~EndRequestDeferral() { --deferrals; }

bool EndRequestPendingButDeferred() {
  return end_request_signal != 0 && deferrals > 0;
}

}  // namespace talno
