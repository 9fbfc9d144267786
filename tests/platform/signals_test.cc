// The signal module: every signal wakes a poll on the wake pipe and leaves
// its flag, an end signal ends the program at the next answer, and a crash
// puts the terminal's modes back and dies of its own signal.
#include "platform/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "platform/end_request.h"
#include "platform/io_status.h"

namespace talno {
namespace {

bool WakeReadable() {
  pollfd wake{WakeFd(), POLLIN, 0};
  return ::poll(&wake, 1, 0) == 1 && (wake.revents & POLLIN) != 0;
}

class SignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallSignalHandlers();
    ClearWake();
  }
  void TearDown() override {
    end_request_signal = 0;
    SetTerminalSignalHandler({});
  }
};

struct NoteCase {
  int signal_number;
  SignalNote note;
};

class SignalNoteTest : public SignalsTest,
                       public ::testing::WithParamInterface<NoteCase> {};

TEST_P(SignalNoteTest, WakesThePollAndLeavesItsNoteOnce) {
  const NoteCase c = GetParam();
  ASSERT_FALSE(WakeReadable());
  ::raise(c.signal_number);
  EXPECT_TRUE(WakeReadable());
  ClearWake();
  EXPECT_FALSE(WakeReadable());
  EXPECT_TRUE(TakeSignalNote(c.note));
  EXPECT_FALSE(TakeSignalNote(c.note));
  for (SignalNote other :
       {SignalNote::kResize, SignalNote::kStop, SignalNote::kContinue}) {
    if (other != c.note) {
      EXPECT_FALSE(TakeSignalNote(other));
    }
  }
  EXPECT_EQ(end_request_signal, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, SignalNoteTest,
    ::testing::Values(NoteCase{SIGWINCH, SignalNote::kResize},
                      NoteCase{SIGTSTP, SignalNote::kStop},
                      NoteCase{SIGCONT, SignalNote::kContinue}));

TEST_F(SignalsTest, AnswerSignalsHandsTheNotesToTheTerminal) {
  int calls = 0;
  bool resized = false;
  SetTerminalSignalHandler([&] {
    ++calls;
    resized = TakeSignalNote(SignalNote::kResize);
  });
  ::raise(SIGWINCH);
  AnswerSignals();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(resized);
  EXPECT_FALSE(WakeReadable());
}

class EndSignalTest : public SignalsTest,
                      public ::testing::WithParamInterface<int> {};

TEST_P(EndSignalTest, AnswerSignalsEndsTheProgramWith128PlusTheSignal) {
  bool terminal_called = false;
  SetTerminalSignalHandler([&] { terminal_called = true; });
  ::raise(GetParam());
  EXPECT_TRUE(WakeReadable());
  try {
    AnswerSignals();
    ADD_FAILURE() << "no end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 128 + GetParam());
  }
  EXPECT_FALSE(terminal_called);
  EXPECT_FALSE(WakeReadable());
}

INSTANTIATE_TEST_SUITE_P(Ends, EndSignalTest,
                         ::testing::Values(SIGHUP, SIGTERM, SIGINT));

// A store through a null pointer: a real fault, not only a sent signal. The
// undefined-behaviour sanitizer, which stops the program at such a store
// before it faults, is told to let this one through.
__attribute__((no_sanitize("null"))) void StoreThroughNull() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

// A child takes a pseudo-terminal raw, as the terminal layer does, and then
// crashes; the parent reads the modes and the bytes it left behind.
class CrashTest : public ::testing::TestWithParam<int> {};

TEST_P(CrashTest, PutsTheModesBackAndDiesOfTheSameSignal) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  const char kReset[] = "\x1b[?25h";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    InstallSignalHandlers();
    SetCrashRestore(slave, before, kReset);
    termios raw = before;
    ::cfmakeraw(&raw);
    if (::tcsetattr(slave, TCSANOW, &raw) != 0) ::_exit(2);
    if (GetParam() == SIGSEGV) StoreThroughNull();
    ::raise(GetParam());
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), GetParam());
  termios after{};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof before.c_cc), 0);
  // What the crash wrote is waiting already; a poll without a wait reads it.
  char bytes[64] = {};
  pollfd ready{master, POLLIN, 0};
  const ssize_t got =
      ::poll(&ready, 1, 0) == 1 ? ::read(master, bytes, sizeof bytes) : 0;
  EXPECT_EQ(std::string(bytes, got > 0 ? static_cast<size_t>(got) : 0), kReset);
  ::close(master);
  ::close(slave);
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashTest,
                         ::testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                           SIGABRT));

}  // namespace
}  // namespace talno
