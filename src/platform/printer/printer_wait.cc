/*
 * Polls a printer's descriptor beside the signals' wake descriptor, and writes a buffer by waiting
 * that way whenever the descriptor is full. The end request is looked at on every turn of both
 * loops, so its exception can leave from either function.
 */
#include "platform/printer/printer_wait.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>

#include "platform/end_request.h"
#include "platform/signals.h"

namespace talno {

short WaitForFd(int fd, short events, const BeforeBlocking& before_blocking) {
  return WaitForFdUntil(fd, events, -1, before_blocking);
}

short WaitForFdUntil(int fd, short events, int milliseconds,
                     const BeforeBlocking& before_blocking) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  bool painted = false;
  for (;;) {
    // A signal that comes after this look leaves a byte in the wake pipe,
    // which ends the poll below at once.
    HonourEndRequest();
    int timeout = -1;
    if (milliseconds >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - Clock::now());
      // Worked out anew on each turn, so signals don't lengthen the wait: 300 ms into 1000, the
      // next poll gets 700.
      timeout = static_cast<int>(std::max<int64_t>(0, left.count()));
    }
    pollfd waits[2] = {{fd, events, 0}, {WakeFd(), POLLIN, 0}};
    const nfds_t count = WakeFd() >= 0 ? 2 : 1;
    // The first poll just looks (timeout 0), so before_blocking runs when nothing is ready yet and
    // not otherwise.
    const int ready = ::poll(waits, count, painted ? timeout : 0);
    if (ready > 0 && count == 2 && waits[1].revents != 0) AnswerSignals();
    if (ready > 0 && waits[0].revents != 0) return waits[0].revents;
    // Time is up once the hook has had its turn and a poll with no time left has found nothing.
    if (ready == 0 && painted && timeout == 0) return 0;
    if (ready == 0 && !painted) {
      painted = true;
      if (before_blocking) before_blocking();
    }
  }
}

int WriteWaiting(int fd, std::string_view bytes,
                 const BeforeBlocking& before_blocking) {
  while (!bytes.empty()) {
    HonourEndRequest();
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written == 0) return EIO;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    // Full: wait for room. An error or hang-up shows at the next write.
    WaitForFd(fd, POLLOUT, before_blocking);
  }
  // Looks once more, since the request may have come during the last write.
  HonourEndRequest();
  return 0;
}

}  // namespace talno
