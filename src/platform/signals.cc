#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "platform/end_request.h"

namespace talno {
namespace {

constexpr int kEndSignals[] = {SIGHUP, SIGTERM, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

int wake_pipe[2] = {-1, -1};
int child_pipe[2] = {-1, -1};
volatile sig_atomic_t notes[3] = {0, 0, 0};  // by SignalNote

// What a crash puts back. `crash_armed` is set last and cleared first, with
// a signal fence on each side so that the compiler keeps that order, and a
// handler never reads a half-written copy.
volatile sig_atomic_t crash_armed = 0;
int crash_fd = -1;
termios crash_modes{};
char crash_reset[64];
size_t crash_reset_length = 0;

std::function<void()>& TerminalHandler() {
  static std::function<void()> handler;
  return handler;
}

// Async-signal-safe: one byte into a non-blocking pipe; a full pipe already
// wakes the reader.
void Wake() {
  const int saved_errno = errno;
  const char byte = 1;
  if (wake_pipe[1] >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(wake_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

void OnChildEnd(int /*signal_number*/) {
  const int saved_errno = errno;
  const char byte = 1;
  if (child_pipe[1] >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(child_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

void OnEndSignal(int signal_number) {
  end_request_signal = signal_number;
  Wake();
}

void Note(SignalNote note) {
  notes[static_cast<int>(note)] = 1;
  Wake();
}

void OnResize(int /*signal_number*/) { Note(SignalNote::kResize); }
void OnStop(int /*signal_number*/) { Note(SignalNote::kStop); }
void OnContinue(int /*signal_number*/) { Note(SignalNote::kContinue); }

// The crash handler runs on a stack of its own: a stack overflow's SIGSEGV
// finds the program's stack used up.
constexpr size_t kCrashStackBytes = size_t{64} * 1024;
alignas(16) char crash_stack[kCrashStackBytes];

void MakeCrashStack() {
  stack_t stack{};
  stack.ss_sp = crash_stack;
  stack.ss_size = sizeof crash_stack;
  // Without it a stack overflow dies without the terminal put back; every
  // other crash is still answered.
  (void)::sigaltstack(&stack, nullptr);
}

void OnCrash(int signal_number) {
  if (crash_armed != 0) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // Dying anyway: what cannot be put back stays as it is.
    (void)::tcsetattr(crash_fd, TCSANOW, &crash_modes);
    [[maybe_unused]] const ssize_t written =
        ::write(crash_fd, crash_reset, crash_reset_length);
  }
  // The action is the default again (SA_RESETHAND) and the signal is not
  // blocked (SA_NODEFER): this ends the process with the signal's own
  // status and core dump.
  ::raise(signal_number);
}

void Install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

void MakeWakePipe() {
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;  // waits still end on EINTR
  }
}

}  // namespace

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  MakeWakePipe();
  // No SA_RESTART: a blocking call is cut short, and the wait looks at the
  // flags.
  for (int signal_number : kEndSignals) Install(signal_number, &OnEndSignal, 0);
  Install(SIGWINCH, &OnResize, 0);
  Install(SIGTSTP, &OnStop, 0);
  Install(SIGCONT, &OnContinue, 0);
  MakeCrashStack();
  for (int signal_number : kCrashSignals) {
    Install(signal_number, &OnCrash, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
  }
  IgnoreBrokenPipes();
}

void IgnoreBrokenPipes() { Install(SIGPIPE, SIG_IGN, 0); }

void EndBySignals() {
  for (int signal_number : kEndSignals) Install(signal_number, SIG_DFL, 0);
  for (int signal_number : kCrashSignals) Install(signal_number, SIG_DFL, 0);
  Install(SIGPIPE, SIG_DFL, 0);
  UseDefaultJobControl();
}

void UseDefaultJobControl() {
  for (int signal_number : {SIGWINCH, SIGTSTP, SIGCONT}) {
    Install(signal_number, SIG_DFL, 0);
  }
}

int WakeFd() { return wake_pipe[0]; }

void WatchChildEnds() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  if (::pipe2(child_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    child_pipe[0] = child_pipe[1] = -1;
  }
  Install(SIGCHLD, &OnChildEnd, SA_RESTART | SA_NOCLDSTOP);
}

int ChildEndFd() { return child_pipe[0]; }

void ClearChildEnds() {
  if (child_pipe[0] < 0) return;
  char bytes[64];
  while (::read(child_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

void ClearWake() {
  if (wake_pipe[0] < 0) return;
  char bytes[64];
  while (::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool TakeSignalNote(SignalNote note) {
  volatile sig_atomic_t& flag = notes[static_cast<int>(note)];
  if (flag == 0) return false;
  flag = 0;
  return true;
}

void AnswerSignals() {
  ClearWake();
  HonourEndRequest();
  if (TerminalHandler()) TerminalHandler()();
}

void SetTerminalSignalHandler(std::function<void()> handler) {
  TerminalHandler() = std::move(handler);
}

void StopProcess() {
  Install(SIGTSTP, SIG_DFL, 0);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  // Stops here until SIGCONT. A process group without a parent in the
  // session to continue it is not stopped at all (the kernel drops the
  // signal), and the program simply goes on.
  ::raise(SIGTSTP);
  Install(SIGTSTP, &OnStop, 0);
}

void SetCrashRestore(int fd, const termios& modes, std::string_view reset) {
  crash_armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  crash_fd = fd;
  crash_modes = modes;
  crash_reset_length = std::min(reset.size(), sizeof crash_reset - 1);
  std::memcpy(crash_reset, reset.data(), crash_reset_length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  crash_armed = 1;
}

void ClearCrashRestore() {
  crash_armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace talno
