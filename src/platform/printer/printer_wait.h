// The one write loop of every printer device: a file, a device, a FIFO or a
// print command's pipe, always non-blocking and waited for with poll(2), so
// that a hang-up or terminate ends the program from any printer wait.
#ifndef TALNO_PLATFORM_PRINTER_PRINTER_WAIT_H_
#define TALNO_PLATFORM_PRINTER_PRINTER_WAIT_H_

#include <functional>
#include <string_view>

namespace talno {

// Called once before a printer wait that would block, so that the screen can
// be painted first (the user sees what was written before the printer
// stalled). May be empty.
using BeforeBlocking = std::function<void()>;

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT) or reports an
// error or hang-up; returns the poll(2) revents. Polls the signals' wake
// pipe beside it: an end request (hang-up, terminate) that comes before or
// during the wait ends the program (ProgramEnd), and the terminal answers a
// resize meanwhile. `before_blocking` runs first when the wait would block.
short WaitForFd(int fd, short events, const BeforeBlocking& before_blocking);
// The same for at most `milliseconds` (-1: without a limit); 0 when the time
// is up.
short WaitForFdUntil(int fd, short events, int milliseconds,
                     const BeforeBlocking& before_blocking);

// Writes all of `bytes` to the non-blocking `fd`, waiting whenever it is
// full. Looks at the end request before every wait and after every partial
// write. Returns 0, or the errno of the failed write (EPIPE when the reader
// has gone).
int WriteWaiting(int fd, std::string_view bytes,
                 const BeforeBlocking& before_blocking);

}  // namespace talno

#endif  // TALNO_PLATFORM_PRINTER_PRINTER_WAIT_H_
