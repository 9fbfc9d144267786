// A printer that holds the program up (a FIFO whose reader takes nothing at
// first, at the smallest size a pipe can have): the screen shows what was
// listed before the write that waits, and once the printer takes bytes
// again the listing completes exactly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "e2e/e2e_steps.h"
#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

constexpr int kQuestions = 120;

std::string QuestionText(int code) {
  return " Question " + std::to_string(code) + " is " +
         std::string(70, static_cast<char>('a' + code % 26));
}

// The bank of kQuestions true/false questions.
std::string Bank() {
  std::string bank;
  for (int code = 1; code <= kQuestions; ++code) {
    bank += "T" + QuestionText(code) + "\r\n";
  }
  return bank;
}

// A FIFO as the printer, its reader open but taking nothing until the test
// reads, at the smallest size a pipe can have (one page): the listing fills
// it within a few dozen questions.
class HeldPrinter {
 public:
  HeldPrinter() : fifo_(pipes_.PathOf("printer.fifo")) {
    if (::mkfifo(fifo_.c_str(), 0600) != 0) return;
    reader_ = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader_ >= 0) capacity_ = ::fcntl(reader_, F_SETPIPE_SZ, 1);
  }
  ~HeldPrinter() {
    if (reader_ >= 0) ::close(reader_);
  }
  HeldPrinter(const HeldPrinter&) = delete;
  HeldPrinter& operator=(const HeldPrinter&) = delete;

  bool ready() const { return capacity_ > 0; }
  const std::string& fifo() const { return fifo_; }
  int reader() const { return reader_; }
  int capacity() const { return capacity_; }
  // The bytes in the pipe, or -1.
  int Held() const {
    int held = 0;
    return ::ioctl(reader_, FIONREAD, &held) == 0 ? held : -1;
  }

 private:
  WorkFolder pipes_;
  std::string fifo_;
  int reader_ = -1;
  int capacity_ = -1;
};

// Lists Bank() on `printer` from the true/false menu until the program is
// held up in its printer write with more than `held` bytes in the pipe.
::testing::AssertionResult ListUntilHeldUp(PtySession& session,
                                           const HeldPrinter& printer,
                                           int held) {
  session.folder().Write("tfquest.dat", Bank());
  ::testing::AssertionResult step = StartAtMainMenu(session);
  if (step) step = SendAndWaitForRow(session, "2", 2, kTrueFalseMenu);
  if (!step) return step;
  session.Send("4");
  // Asleep with bytes in the pipe and the listing not at its end.
  if (session.WaitUntil([&] {
        return printer.Held() > held &&
               session.Row(2).find(kTrueFalseMenu) == std::string::npos;
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "never held up\n" << session.Dump();
}

// Whether some row begins with the listed line of `code`.
bool Listed(const PtySession& session, int code) {
  const std::string start = std::to_string(code) + ",";
  for (int row = 1; row <= 25; ++row) {
    if (session.Row(row).rfind(start, 0) == 0) return true;
  }
  return false;
}

TEST(SlowPrinterE2eTest, TheScreenShowsTheListingUpToTheLineThePrinterHolds) {
  const HeldPrinter printer;
  ASSERT_TRUE(printer.ready());
  const int reader = printer.reader();
  const int capacity = printer.capacity();

  SessionOptions options;
  options.printer = printer.fifo();
  PtySession session(options);
  std::string printed =
      "   TALNO -- Questions listing \r\n"
      "--------------------------------\r\n"
      "  \r\n";
  // Where in the printed bytes each question's lines end.
  std::vector<size_t> question_end(kQuestions + 1, 0);
  for (int code = 1; code <= kQuestions; ++code) {
    printed +=
        std::to_string(code) + "," + QuestionText(code) + "   Ans:T\r\n  \r\n";
    question_end[code] = printed.size();
  }
  ASSERT_GT(printed.size(), static_cast<size_t>(capacity) * 2);
  // Held up: the pipe is full and the program sleeps in its printer write.
  ASSERT_TRUE(ListUntilHeldUp(session, printer, capacity / 2));
  ASSERT_TRUE(session.Running());
  int held = 0;
  ASSERT_EQ(::ioctl(reader, FIONREAD, &held), 0);
  // The questions whose printed lines are all in the pipe have been listed
  // on the screen; the one being printed has not.
  int done = 0;
  while (done < kQuestions &&
         question_end[done + 1] <= static_cast<size_t>(held)) {
    ++done;
  }
  ASSERT_GT(done, 12);  // the screen has scrolled
  ASSERT_LT(done, kQuestions);
  EXPECT_TRUE(Listed(session, done)) << "question " << done << "\n"
                                     << session.Dump();
  EXPECT_TRUE(Listed(session, done - 10)) << session.Dump();
  EXPECT_FALSE(Listed(session, done + 1)) << session.Dump();

  // The printer takes bytes again: the listing runs to its end.
  std::string got;
  ASSERT_TRUE(session.WaitUntil([&] {
    char bytes[65536];
    ssize_t n;
    while ((n = ::read(reader, bytes, sizeof bytes)) > 0) {
      got.append(bytes, static_cast<size_t>(n));
    }
    return got.size() >= printed.size() &&
           session.Row(2).find(kTrueFalseMenu) != std::string::npos;
  })) << session.Dump();
  EXPECT_EQ(got, printed);
  ASSERT_TRUE(SendAndWaitForMainMenu(session, "5"));
  session.Send("5");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
}

TEST(SlowPrinterE2eTest, ATerminalGoneWhileThePrinterHeldUpEndsWithTheReport) {
  const HeldPrinter printer;
  ASSERT_TRUE(printer.ready());
  const int reader = printer.reader();
  // In a session of its own, the terminal is not its controlling terminal:
  // when the terminal goes there is no hang-up, only writes that fail.
  SessionOptions options;
  options.printer = printer.fifo();
  options.binary = "/bin/sh";
  options.arguments = {"-c", "setsid sh -c '" + std::string(TALNO_BINARY) +
                                 " 2> err; echo $? > status'"};
  PtySession session(options);
  ASSERT_TRUE(ListUntilHeldUp(session, printer, 0));

  session.CloseTerminal();
  // The printer takes bytes again; the listing goes on writing to a
  // terminal that is gone. Waits only for the program to end.
  const auto deadline = std::chrono::steady_clock::now() + kDefaultTimeout;
  auto ended = [&] {
    const std::optional<std::string> status = session.folder().Read("status");
    return status && status->find('\n') != std::string::npos;
  };
  while (!ended() && std::chrono::steady_clock::now() < deadline) {
    char bytes[65536];
    while (::read(reader, bytes, sizeof bytes) > 0) {
    }
    pollfd ready{reader, POLLIN, 0};
    (void)::poll(&ready, 1, 10);  // only a wait: the loop reads again
  }
  EXPECT_EQ(session.folder().Read("status"),
            std::optional<std::string>("101\n"));
  EXPECT_EQ(
      session.folder().Read("err"),
      std::optional<std::string>("Runtime error 101: disk write error\n"));
}

}  // namespace
}  // namespace talno::e2e
