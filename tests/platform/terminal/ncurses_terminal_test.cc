// The real terminal layer on a pseudo-terminal that goes away or whose
// writes fail: a write to it that fails is a run-time error with its number,
// a paint whose writes succeed is none whatever errno says, and input that
// ends without a hang-up ends the program as a hang-up does.
#include "platform/terminal/ncurses_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>

#include "platform/io_status.h"
#include "platform/terminal/screen_model.h"

namespace talno {
namespace {

// Writes to this descriptor succeed but leave errno at ENOTTY behind, as a
// library call that succeeds may leave errno changed.
std::atomic<int> errno_after_write_fd{-1};

}  // namespace
}  // namespace talno

// The write(2) that ncurses calls, in place of the C library's: the system
// call itself, then errno changed as above.
// Its parameters have the names of the C library's declaration.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" ssize_t write(int __fd, const void* __buf, size_t __n) {
  const auto written =
      static_cast<ssize_t>(::syscall(SYS_write, __fd, __buf, __n));
  if (written >= 0 && __fd == talno::errno_after_write_fd.load()) {
    errno = ENOTTY;
  }
  return written;
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace talno {
namespace {

class LostTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = ScreenModel::kRows;
    size.ws_col = ScreenModel::kColumns;
    int slave = -1;
    ASSERT_EQ(::openpty(&master_, &slave, nullptr, nullptr, &size), 0);
    out_ = ::fdopen(slave, "w");
    in_ = ::fdopen(::dup(slave), "r");
    terminal_.emplace(in_, out_, "xterm-256color");
    screen_.Write("first screen");
    terminal_->Show(screen_);
    Discard();
  }
  void TearDown() override {
    terminal_.reset();
    EXPECT_EQ(std::fclose(in_), 0);
    EXPECT_EQ(std::fclose(out_), 0);
    if (master_ >= 0) ::close(master_);
  }
  // Reads what the terminal layer wrote, so that nothing blocks on it.
  void Discard() const {
    char bytes[65536];
    int waiting = 0;
    while (::ioctl(master_, FIONREAD, &waiting) == 0 && waiting > 0) {
      if (::read(master_, bytes, sizeof bytes) <= 0) break;
    }
  }
  // The other end goes: writes to the terminal fail from now on, and its
  // input ends, without a hang-up signal (it is no controlling terminal).
  void CloseTheOtherEnd() {
    ::close(master_);
    master_ = -1;
  }

  int master_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  std::optional<NcursesTerminal> terminal_;
  ScreenModel screen_;
};

TEST_F(LostTerminalTest, AFailedWriteIsARuntimeErrorWithItsNumber) {
  CloseTheOtherEnd();
  screen_.Write(" and more");
  try {
    terminal_->Show(screen_);
    ADD_FAILURE() << "the write went through";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code(), kDiskWriteError);
  }
  EXPECT_TRUE(terminal_->lost());
}

// A terminal that is still there but whose writes fail (here a full device
// in place of its output): the paint is not lost in silence.
TEST_F(LostTerminalTest, AWriteThatFailsOnALiveTerminalIsARuntimeError) {
  const int kept = ::dup(fileno(out_));
  ASSERT_GE(kept, 0);
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  ASSERT_GE(::dup2(full, fileno(out_)), 0);
  ::close(full);
  screen_.Write(" and more");
  std::optional<int> code;
  try {
    terminal_->Show(screen_);
  } catch (const RuntimeError& error) {
    code = error.code();
  }
  ASSERT_GE(::dup2(kept, fileno(out_)), 0);
  ::close(kept);
  ASSERT_TRUE(code.has_value()) << "the failed write went unnoticed";
  EXPECT_EQ(*code, kDiskWriteError);
  EXPECT_TRUE(terminal_->lost());
}

TEST_F(LostTerminalTest, APaintWhoseWritesSucceedIsNoErrorWhateverErrnoSays) {
  errno_after_write_fd = fileno(out_);
  screen_.Write(" and more");
  EXPECT_NO_THROW(terminal_->Show(screen_));
  errno_after_write_fd = -1;
  EXPECT_FALSE(terminal_->lost());
  Discard();
}

TEST_F(LostTerminalTest, InputThatEndsEndsTheProgramAsAHangUp) {
  CloseTheOtherEnd();
  try {
    terminal_->ReadKey(screen_);  // nothing new to paint
    ADD_FAILURE() << "a key came";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 128 + SIGHUP);
  }
  EXPECT_FALSE(terminal_->lost());
}

TEST_F(LostTerminalTest, WhileTheTerminalIsThereKeysArrive) {
  ASSERT_EQ(::write(master_, "k\x1bOA", 4), 4);
  EXPECT_EQ(terminal_->ReadKey(screen_), 'k');
  EXPECT_EQ(terminal_->ReadKey(screen_), 0);
  EXPECT_EQ(terminal_->ReadKey(screen_), 72);
  EXPECT_FALSE(terminal_->lost());
}

}  // namespace
}  // namespace talno
