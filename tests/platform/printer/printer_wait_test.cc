// The printer's write loop on a pipe: it waits while the pipe is full,
// telling the hook first, an end request ends the program from the wait, and
// a reader that has gone is a refused write.
#include "platform/printer/printer_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/end_request.h"
#include "platform/io_status.h"
#include "platform/signals.h"

namespace talno::testing {
namespace {

// A pipe of one page that nobody reads until the hook does: the write loop
// waits, and tells the hook first.
class WriteLoopTest : public ::testing::Test {
 protected:
  WriteLoopTest() {
    EXPECT_EQ(::pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0);
    EXPECT_GE(::fcntl(fds_[1], F_SETPIPE_SZ, 4096), 4096);
  }
  ~WriteLoopTest() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
    end_request_signal = 0;
  }
  std::string Drain() {
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds_[0], buffer, sizeof buffer)) > 0) {
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }
  int fds_[2];
};

TEST_F(WriteLoopTest, AFullPrinterIsWaitedForAfterTheHookHasRun) {
  const std::string bytes(20000, 'x');
  std::string received;
  int hooks = 0;
  EXPECT_EQ(WriteWaiting(fds_[1], bytes,
                         [&] {
                           ++hooks;
                           received += Drain();  // the printer takes a pageful
                         }),
            0);
  received += Drain();
  EXPECT_EQ(received, bytes);
  EXPECT_GE(hooks, 4);  // once before each wait: 20000 bytes, one page each
}

TEST_F(WriteLoopTest, AnEndRequestedWhileTheWriteWaitsEndsTheProgram) {
  // The request comes as the write is about to wait (as a signal would):
  // the loop looks at it before it blocks, with what it wrote kept.
  int status = 0;
  try {
    WriteWaiting(fds_[1], std::string(10000, 'y'),
                 [] { end_request_signal = SIGTERM; });
  } catch (const ProgramEnd& end) {
    status = end.exit_code;
  }
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_EQ(Drain(), std::string(4096, 'y'));
}

TEST_F(WriteLoopTest, AReaderThatHasGoneIsARefusedWrite) {
  ::close(fds_[0]);
  fds_[0] = ::open("/dev/null", O_RDONLY);
  IgnoreBrokenPipes();
  EXPECT_EQ(WriteWaiting(fds_[1], "line\r\n", {}), EPIPE);
}

}  // namespace
}  // namespace talno::testing
