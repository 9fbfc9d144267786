#include "platform/printer_wait.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/end_request.h"

namespace talno {
namespace {

constexpr int kEndSignals[] = {SIGHUP, SIGTERM, SIGINT};

// Blocks the end signals while alive; `waiting` is the mask to wait under,
// with them let through, so that a signal can only come inside ppoll and
// never between the last look at the request and the wait.
class EndSignalsHeld {
 public:
  EndSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : kEndSignals) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &saved_);
    waiting_ = saved_;
    for (int signal_number : kEndSignals) {
      sigdelset(&waiting_, signal_number);
    }
  }
  ~EndSignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

  const sigset_t* waiting() const { return &waiting_; }

 private:
  sigset_t saved_;
  sigset_t waiting_;
};

short PollOnce(int fd, short events, const sigset_t* mask, bool block) {
  pollfd entry{fd, events, 0};
  const timespec now{0, 0};
  const int ready = ::ppoll(&entry, 1, block ? nullptr : &now, mask);
  if (ready > 0) return entry.revents;
  return 0;  // none ready, or a signal cut the wait short
}

}  // namespace

short WaitForFd(int fd, short events, const BeforeBlocking& before_blocking) {
  bool painted = false;
  for (;;) {
    short revents;
    {
      const EndSignalsHeld held;
      HonourEndRequest();
      revents = PollOnce(fd, events, held.waiting(), painted);
    }
    HonourEndRequest();
    if (revents != 0) return revents;
    if (!painted) {
      painted = true;
      if (before_blocking) before_blocking();
    }
  }
}

int WriteAll(int fd, std::string_view bytes,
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
  HonourEndRequest();
  return 0;
}

}  // namespace talno
