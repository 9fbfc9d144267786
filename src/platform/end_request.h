// A request to end the program, made by a signal (hang-up, terminate) and
// honoured at the next wait: for a key, a pause or a blocked printer.
#ifndef TALNO_PLATFORM_END_REQUEST_H_
#define TALNO_PLATFORM_END_REQUEST_H_

#include <csignal>

namespace talno {

// The signal that asked the program to end, or 0. Set from a signal handler.
extern volatile sig_atomic_t end_request_signal;

// Ends the program (ProgramEnd with 128 + the signal) if an end was asked for.
void HonourEndRequest();

}  // namespace talno

#endif  // TALNO_PLATFORM_END_REQUEST_H_
