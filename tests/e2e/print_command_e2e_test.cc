// Printers that make the program wait: a print command whose job is open
// when a hang-up or terminate comes, a FIFO without its reader at start, a
// terminal device that stops taking bytes; and a failed job's line on
// standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "e2e/e2e_steps.h"
#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

// Records what each run of the command read in runs/N.
constexpr char kRecordingScript[] =
    "n=1\n"
    "while ! mkdir \"runs/$n\" 2>/dev/null; do n=$((n + 1)); done\n"
    "cat > \"runs/$n/stdin.part\"\n"
    "mv \"runs/$n/stdin.part\" \"runs/$n/stdin\"\n";

// A session whose printer is a print command that records what each of its
// runs read in runs/N/stdin.
class RecordingSession : public PtySession {
 public:
  RecordingSession() : PtySession(Options()) {
    folder().Write("record.sh", kRecordingScript);
    EXPECT_EQ(::mkdir(folder().PathOf("runs").c_str(), 0755), 0);
  }

 private:
  static SessionOptions Options() {
    SessionOptions options;
    options.printer = "|sh record.sh";
    return options;
  }
};

// Types a heading of two lines in the header maker (é and è from the
// keyboard) and waits for the main menu: the job is open.
::testing::AssertionResult PrintHeading(PtySession& session) {
  ::testing::AssertionResult at_menu = StartAtMainMenu(session);
  if (!at_menu) return at_menu;
  ::testing::AssertionResult step =
      SendAndWaitForText(session, "3", "How many lines do you need (0-9)?");
  if (!step) return step;
  step = SendAndWaitForText(session, "2", "Press ENTER after each line.");
  if (!step) return step;
  step = SendAndWaitForRow(session, "Name: élève\r", 11, "");
  if (!step) return step;
  return SendAndWaitForMainMenu(session, "Class 3\r");
}

class OpenJobTest : public ::testing::TestWithParam<int> {};

TEST_P(OpenJobTest, EndingBySignalDeliversTheOpenJobWhole) {
  RecordingSession session;
  ASSERT_TRUE(PrintHeading(session));

  session.Signal(GetParam());
  EXPECT_EQ(session.WaitForExit(), 128 + GetParam()) << session.Dump();
  EXPECT_FALSE(session.KilledBySignal());
  // The program waited for the command: its run is complete by now.
  EXPECT_EQ(session.folder().Read("runs/1/stdin"),
            std::optional<std::string>("Name: élève\r\nClass 3\r\n"));
  EXPECT_FALSE(session.folder().Exists("runs/2"));
  EXPECT_FALSE(session.folder().Exists("LPT1"));
}

INSTANTIATE_TEST_SUITE_P(Signals, OpenJobTest,
                         ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return std::string(sigabbrev_np(param_info.param));
                         });

TEST(PrintCommandE2eTest, TheRunTimeErrorReportEndsTheOpenJobFirst) {
  RecordingSession session;
  // A question line without its count: the listing prints its heading and
  // rule, then ends the program at that line.
  session.folder().Write("mcquest.dat", "x Not a count\r\n");
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(SendAndWaitForText(session, "1", kMultipleChoiceMenu));
  session.Send("4");
  EXPECT_EQ(session.WaitForExit(), 106) << session.Dump();
  EXPECT_NE(session.OutputAfterRestore().find("Runtime error 106"),
            std::string::npos)
      << session.OutputAfterRestore();
  EXPECT_EQ(session.folder().Read("runs/1/stdin"),
            std::optional<std::string>(
                "                    TALNO -- Questions listing \r\n"
                "                 --------------------------------\r\n  \r\n"));
}

TEST(PrintCommandE2eTest, TheInvalidCodeBoxEndsTheOpenJobWithTheProgram) {
  RecordingSession session;
  session.folder().Write("tfquest.dat", "T Water is wet.\r\n");
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(SendAndWaitForText(session, "2", kTrueFalseMenu));
  ASSERT_TRUE(SendAndWaitForText(session, "3", "How many questions"));
  ASSERT_TRUE(SendAndWaitForText(session, "2\r", "Enter the codes"));
  // The first question is printed, then the box stands for 13.25 seconds.
  ASSERT_TRUE(SendAndWaitForText(session, "1 x\r", "C A U T I O N !"));
  EXPECT_EQ(session.WaitForExit(std::chrono::seconds(30)), 0) << session.Dump();
  EXPECT_EQ(session.folder().Read("runs/1/stdin"),
            std::optional<std::string>(" \r\n1, Water is wet.\r\n"));
}

TEST(PrintCommandE2eTest, AJobTheCommandFailsIsKeptAndNamedOnStandardError) {
  SessionOptions options;
  options.printer = "|cat > /dev/null; exit 1";
  PtySession session(options);
  ASSERT_TRUE(PrintHeading(session));
  session.Send("5");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  // Kept as printed, in code page 437 (é 0x82, è 0x8A).
  EXPECT_EQ(session.folder().Read("LPT1"),
            std::optional<std::string>("Name: \x82l\x8Ave\r\nClass 3\r\n"));
  EXPECT_NE(session.OutputAfterRestore().find(
                "talno: print command \"cat > /dev/null; exit 1\" exited with "
                "status 1; 1 printout kept in " +
                session.folder().path() + "/LPT1\n"),
            std::string::npos)
      << session.OutputAfterRestore();
}

TEST(FifoPrinterE2eTest, TheProgramWaitsForTheReaderAndTerminateEndsTheWait) {
  for (const bool reader_comes : {true, false}) {
    SCOPED_TRACE(reader_comes ? "a reader comes" : "terminate");
    WorkFolder pipes;
    const std::string fifo = pipes.PathOf("printer.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    SessionOptions options;
    options.printer = fifo;
    PtySession session(options);
    session.Start();
    ASSERT_TRUE(session.WaitUntil([&] { return session.Idle(); }));
    ASSERT_TRUE(session.Running());
    EXPECT_EQ(session.FindRow("Press any key"), 0);  // not past the printer
    if (reader_comes) {
      const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(reader, 0);
      EXPECT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
      session.Signal(SIGTERM);
      EXPECT_EQ(session.WaitForExit(), 128 + SIGTERM);
      ::close(reader);
    } else {
      session.Signal(SIGTERM);
      EXPECT_EQ(session.WaitForExit(), 128 + SIGTERM) << session.Dump();
    }
    EXPECT_FALSE(session.KilledBySignal());  // a clean end, not death
  }
}

TEST(TerminalPrinterE2eTest, TerminateEndsAWriteHeldHalfWayByTheDevice) {
  // A printer on a pseudo-terminal whose other side reads nothing: once its
  // buffer is full, a line is left half written and the write waits.
  int device = -1;
  int device_side = -1;
  ASSERT_EQ(::openpty(&device, &device_side, nullptr, nullptr, nullptr), 0);
  termios modes{};
  ASSERT_EQ(::tcgetattr(device_side, &modes), 0);
  ::cfmakeraw(&modes);
  ASSERT_EQ(::tcsetattr(device_side, TCSANOW, &modes), 0);
  SessionOptions options;
  options.printer = ::ttyname(device_side);
  PtySession session(options);
  std::string bank;
  for (int k = 0; k < 400; ++k) bank += "T " + std::string(1000, 'x') + "\r\n";
  session.folder().Write("tfquest.dat", bank);
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(SendAndWaitForText(session, "2", kTrueFalseMenu));
  session.Send("4");
  ASSERT_TRUE(session.WaitUntil([&] { return session.Idle(); }));
  ASSERT_TRUE(session.Running());

  session.Signal(SIGTERM);
  EXPECT_EQ(session.WaitForExit(), 128 + SIGTERM) << session.Dump();
  EXPECT_FALSE(session.KilledBySignal());
  ::close(device_side);
  ::close(device);
}

}  // namespace
}  // namespace talno::e2e
