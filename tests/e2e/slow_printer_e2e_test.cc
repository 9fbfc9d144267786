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

// Whether some row begins with the listed line of `code`.
bool Listed(const PtySession& session, int code) {
  const std::string start = std::to_string(code) + ",";
  for (int row = 1; row <= 25; ++row) {
    if (session.Row(row).rfind(start, 0) == 0) return true;
  }
  return false;
}

TEST(SlowPrinterE2eTest, TheScreenShowsTheListingUpToTheLineThePrinterHolds) {
  WorkFolder pipes;
  const std::string fifo = pipes.PathOf("printer.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The smallest pipe (one page): the listing fills it within a few dozen
  // questions.
  const int capacity = ::fcntl(reader, F_SETPIPE_SZ, 1);
  ASSERT_GT(capacity, 0);

  SessionOptions options;
  options.printer = fifo;
  PtySession session(options);
  std::string bank;
  std::string printed =
      "   TALNO -- Questions listing \r\n"
      "--------------------------------\r\n"
      "  \r\n";
  // Where in the printed bytes each question's lines end.
  std::vector<size_t> question_end(kQuestions + 1, 0);
  for (int code = 1; code <= kQuestions; ++code) {
    bank += "T" + QuestionText(code) + "\r\n";
    printed +=
        std::to_string(code) + "," + QuestionText(code) + "   Ans:T\r\n  \r\n";
    question_end[code] = printed.size();
  }
  ASSERT_GT(printed.size(), static_cast<size_t>(capacity) * 2);
  session.folder().Write("tfquest.dat", bank);
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(SendAndWaitForRow(session, "2", 2, kTrueFalseMenu));

  session.Send("4");
  // Held up: the pipe is full and the program sleeps in its printer write.
  ASSERT_TRUE(session.WaitUntil([&] {
    int held = 0;
    // Asleep with bytes in the pipe and the listing not at its end.
    return ::ioctl(reader, FIONREAD, &held) == 0 && held > capacity / 2 &&
           session.Row(2).find(kTrueFalseMenu) == std::string::npos;
  })) << session.Dump();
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
  ::close(reader);
}

TEST(SlowPrinterE2eTest, ATerminalGoneWhileThePrinterHeldUpEndsWithTheReport) {
  WorkFolder pipes;
  const std::string fifo = pipes.PathOf("printer.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 1), 0);
  // In a session of its own, the terminal is not its controlling terminal:
  // when the terminal goes there is no hang-up, only writes that fail.
  SessionOptions options;
  options.printer = fifo;
  options.binary = "/bin/sh";
  options.arguments = {"-c", "setsid sh -c '" + std::string(TALNO_BINARY) +
                                 " 2> err; echo $? > status'"};
  PtySession session(options);
  std::string bank;
  for (int code = 1; code <= kQuestions; ++code) {
    bank += "T" + QuestionText(code) + "\r\n";
  }
  session.folder().Write("tfquest.dat", bank);
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(SendAndWaitForRow(session, "2", 2, kTrueFalseMenu));
  session.Send("4");
  ASSERT_TRUE(session.WaitUntil([&] {
    int held = 0;
    return ::ioctl(reader, FIONREAD, &held) == 0 && held > 0 &&
           session.Row(2).find(kTrueFalseMenu) == std::string::npos;
  })) << session.Dump();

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
  ::close(reader);
  EXPECT_EQ(session.folder().Read("status"),
            std::optional<std::string>("101\n"));
  EXPECT_EQ(
      session.folder().Read("err"),
      std::optional<std::string>("Runtime error 101: disk write error\n"));
}

}  // namespace
}  // namespace talno::e2e
