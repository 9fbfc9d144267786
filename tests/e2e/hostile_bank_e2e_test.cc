// Bank files that are not files, a huge sparse bank and a bank locked by
// another program, through the real program: a FIFO, /dev/zero or a folder
// in a bank file's place ends with the run-time error report at once; a
// hang-up or terminate ends the program cleanly in the middle of reading a
// huge file and while it waits for another program's lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

#include "e2e/e2e_steps.h"
#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

using std::chrono::milliseconds;

enum class NotAFile { kFifo, kDevZero, kFolder };

// A bank file and the keys from the main menu to the screen that opens it.
struct Opener {
  const char* name;
  const char* file;
  const char* keys;
};

const Opener kOpeners[] = {
    {"TrueFalseListing", "tfquest.dat", "24"},
    {"TrueFalseEntryAdding", "tfquest.dat", "21N"},
    {"MultipleChoiceEntryAdding", "mcquest.dat", "11N"},
    {"ChoiceFileOfTheFastPrinting", "mcchoice.002", "131\r"},
};

class NotAFileE2eTest
    : public ::testing::TestWithParam<std::tuple<NotAFile, Opener>> {};

TEST_P(NotAFileE2eTest, EndsWithTheAccessDeniedReport) {
  const auto [what, opener] = GetParam();
  PtySession session;
  WorkFolder& folder = session.folder();
  folder.Write("tfquest.dat", "T One\r\n");
  for (const char* name :
       {"mcquest.dat", "mcchoice.001", "mcchoice.002", "mcchoice.003"}) {
    folder.Write(name, "");
  }
  const std::string path = folder.PathOf(opener.file);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  switch (what) {
    case NotAFile::kFifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      break;
    case NotAFile::kDevZero:
      ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
      break;
    case NotAFile::kFolder:
      ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
      break;
  }
  ASSERT_TRUE(StartAtMainMenu(session));
  session.Send(opener.keys);
  const std::optional<int> status = session.WaitForExit();
  ASSERT_TRUE(status.has_value()) << session.Dump();
  EXPECT_EQ(*status, 5);
  EXPECT_EQ(session.OutputAfterRestore(),
            "\nRuntime error 5: file access denied\n");
  EXPECT_TRUE(session.CursorVisible());
}

std::string CaseName(
    const ::testing::TestParamInfo<std::tuple<NotAFile, Opener>>& param_info) {
  static const char* const kWhat[] = {"Fifo", "DevZero", "Folder"};
  return std::string(kWhat[static_cast<int>(std::get<0>(param_info.param))]) +
         "As" + std::get<1>(param_info.param).name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotAFileE2eTest,
    ::testing::Combine(::testing::Values(NotAFile::kFifo, NotAFile::kDevZero,
                                         NotAFile::kFolder),
                       ::testing::ValuesIn(kOpeners)),
    CaseName);

class EndSignalE2eTest : public ::testing::TestWithParam<int> {};

// A true/false bank of a terabyte of holes: the listing would read it for
// minutes; the signal ends it at once, with the terminal given back.
TEST_P(EndSignalE2eTest, EndsTheReadOfAHugeSparseBank) {
  PtySession session;
  const std::string path = session.folder().PathOf("tfquest.dat");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);
  ::close(fd);
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(SendAndWaitForRow(session, "2", 2, kTrueFalseMenu));
  session.Send("4");
  // The heading is printed before the first line is read. The program is
  // busy from then on, so its screen never settles: the file is watched.
  const std::string heading =
      "   TALNO -- Questions listing \r\n"
      "--------------------------------\r\n  \r\n";
  for (int tries = 0; tries < 1000; ++tries) {
    session.Drain();
    if (session.folder().Read("LPT1") == heading) break;
    ::usleep(10000);
  }
  ASSERT_EQ(session.folder().Read("LPT1"), heading);
  ASSERT_TRUE(session.Running());
  session.Signal(GetParam());
  EXPECT_EQ(session.WaitForExit(milliseconds(10000)), 128 + GetParam())
      << session.Dump();
  EXPECT_TRUE(session.CursorVisible());
}

// An empty multiple-choice bank whose question file another program holds
// locked, and "N" answered to add to it: the program waits for the lock.
// `other` is the other program's descriptor, to be closed to let go.
void AddWhileAnotherProgramHoldsTheLock(PtySession& session, int& other) {
  WorkFolder& folder = session.folder();
  for (const char* name :
       {"mcquest.dat", "mcchoice.001", "mcchoice.002", "mcchoice.003"}) {
    folder.Write(name, "");
  }
  other = ::open(folder.PathOf("mcquest.dat").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &whole), 0);
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(SendAndWaitForRow(session, "1", 2, kMultipleChoiceMenu));
  ASSERT_TRUE(SendAndWaitForText(session, "1", "CAUTION"));
  session.Send("N");
}

// Another program holds the lock on mcquest.dat: adding to the bank waits
// for it, and the signal ends the wait and the program.
TEST_P(EndSignalE2eTest, EndsTheWaitForAnotherProgramsLock) {
  PtySession session;
  int other = -1;
  ASSERT_NO_FATAL_FAILURE(AddWhileAnotherProgramHoldsTheLock(session, other));
  // Waiting for the lock, the count prompt does not come.
  EXPECT_FALSE(session.WaitForText("How many choices", milliseconds(300)));
  session.Signal(GetParam());
  EXPECT_EQ(session.WaitForExit(), 128 + GetParam()) << session.Dump();
  EXPECT_TRUE(session.CursorVisible());
  ::close(other);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalE2eTest,
                         ::testing::Values(SIGHUP, SIGTERM));

TEST(LockE2eTest, AddingGoesOnOnceTheOtherProgramLetsGo) {
  PtySession session;
  int other = -1;
  ASSERT_NO_FATAL_FAILURE(AddWhileAnotherProgramHoldsTheLock(session, other));
  EXPECT_FALSE(session.WaitForText("How many choices", milliseconds(300)));
  ::close(other);
  EXPECT_TRUE(session.WaitForText("How many choices")) << session.Dump();
}

}  // namespace
}  // namespace talno::e2e
