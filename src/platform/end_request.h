// A request to end the program, made by a signal (hang-up, terminate) and
// honoured at the next wait: for a key, a pause or a blocked printer.
#ifndef TALNO_PLATFORM_END_REQUEST_H_
#define TALNO_PLATFORM_END_REQUEST_H_

#include <csignal>

namespace talno {

// The signal that asked the program to end, or 0. Set from a signal handler.
extern volatile sig_atomic_t end_request_signal;

// Ends the program (ProgramEnd with 128 + the signal) if an end was asked
// for, unless an EndRequestDeferral is alive: then the request stays for the
// next wait outside it.
void HonourEndRequest();

// Held by a destructor that may reach a call which honours the end request:
// nothing may be thrown there. While one lives, HonourEndRequest does
// nothing and EndRequestPendingButDeferred tells an interrupted call to give
// up rather than be retried.
class EndRequestDeferral {
 public:
  EndRequestDeferral();
  ~EndRequestDeferral();
  EndRequestDeferral(const EndRequestDeferral&) = delete;
  EndRequestDeferral& operator=(const EndRequestDeferral&) = delete;
};

// An end was asked for while a deferral lives.
bool EndRequestPendingButDeferred();

}  // namespace talno

#endif  // TALNO_PLATFORM_END_REQUEST_H_
