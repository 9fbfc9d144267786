// A call cut short by a signal: made again while no end is asked for, ended
// by the end request (a hang-up, a terminate) in ordinary code, and given up
// without a throw in a destructor, where the request stays for the next
// wait. The text file's destructor and the bank lock's are such places.
#include "platform/files/interrupted_call.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>

#include "platform/end_request.h"
#include "platform/files/file_lock.h"
#include "platform/files/text_file.h"
#include "support/faulty_file_host.h"
#include "support/temp_folder.h"

namespace talno::testing {
namespace {

// Writes and unlocks that a signal cuts short, as on a FUSE or NFS mount
// where a signal interrupts them: `interruptions` times, or every time when
// negative; then the real call.
class InterruptedHost : public FaultyFileHost {
 public:
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    return RetryInterrupted([&]() -> ssize_t {
      if (Interrupt()) return -1;
      return FaultyFileHost::Write(fd, buffer, size);
    });
  }
  int Lock(int fd, int operation) override {
    return RetryInterrupted([&] {
      if (operation == LOCK_UN && Interrupt()) return -1;
      return FaultyFileHost::Lock(fd, operation);
    });
  }

  int interruptions = 0;
  int tries = 0;

 private:
  bool Interrupt() {
    ++tries;
    if (interruptions == 0) return false;
    if (interruptions > 0) --interruptions;
    errno = EINTR;
    return true;
  }
};

class InterruptedCallTest : public ::testing::Test {
 protected:
  void TearDown() override { end_request_signal = 0; }

  TempFolder folder_;
  IoStatus io_;
  InterruptedHost host_;
};

TEST_F(InterruptedCallTest, IsMadeAgainUntilItGoesThrough) {
  host_.interruptions = 3;
  TextFile file(host_, io_, "a.dat");
  file.Create();
  file.WriteLn("T One");
  file.Close();
  EXPECT_EQ(host_.tries, 4);
  EXPECT_EQ(folder_.Read("a.dat"), "T One\r\n");
}

TEST_F(InterruptedCallTest, AnEndRequestEndsItOutsideADestructor) {
  host_.interruptions = -1;
  TextFile file(host_, io_, "a.dat");
  file.Create();
  file.Write("T One");
  end_request_signal = SIGTERM;
  try {
    file.Flush();
    ADD_FAILURE() << "the flush went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 128 + SIGTERM);
  }
  host_.interruptions = 0;  // the destructor is the next test's
}

// With an end pending and every write interrupted, the destructor of a file
// holding unwritten bytes (a run-time error unwinding past it) must neither
// throw (std::terminate) nor retry for ever; the request is honoured at the
// next wait. The same for the bank lock's unlock.
TEST_F(InterruptedCallTest, ADestructorGivesUpAndLeavesTheRequestPending) {
  folder_.Write("q.dat", "");
  EXPECT_EXIT(
      {
        host_.interruptions = -1;
        std::optional<TextFile> file(std::in_place, host_, io_, "a.dat");
        file->Create();
        file->Write("T One");
        std::optional<FileLock> lock(std::in_place, host_, io_, "q.dat",
                                     FileLock::Mode::kExclusive);
        end_request_signal = SIGTERM;
        file.reset();
        lock.reset();
        try {
          HonourEndRequest();
        } catch (const ProgramEnd& end) {
          ::_exit(end.exit_code == 128 + SIGTERM ? 0 : 2);
        }
        ::_exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace talno::testing
