// The bank lock as another program sees it: taken on a descriptor of its
// own, it stands while the holder opens and closes the file for reading,
// it keeps a second program out (shared locks let each other in), it goes
// with the object, and a lock the program already holds is joined rather
// than waited for.
#include "platform/files/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/files/text_file.h"
#include "support/faulty_file_host.h"
#include "support/text_file_test.h"

namespace talno::testing {
namespace {

enum class Seen { kUnlocked, kShared, kExclusive };

// What a second program finds when it asks for the lock on `name` (the
// answer of F_OFD_GETLK, which shows process-owned record locks too).
Seen SeenByAnotherProgram(const std::string& name) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    if (fd < 0 || ::fcntl(fd, F_OFD_GETLK, &probe) != 0) ::_exit(9);
    ::_exit(probe.l_type == F_UNLCK ? 0 : probe.l_type == F_RDLCK ? 1 : 2);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 2) << status;
  return static_cast<Seen>(WEXITSTATUS(status));
}

// Whether a second program gets a shared lock on `name` at once.
bool AnotherProgramCanShare(const std::string& name) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock shared {};
    shared.l_type = F_RDLCK;
    ::_exit(fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &shared) == 0 ? 0 : 1);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class FileLockTest : public TextFileTest {
 protected:
  void SetUp() override { folder_.Write("q.dat", "T One\r\n"); }

  TextFile file_{PosixFileHost(), io_, "q.dat"};
};

// The fault a record lock owned by the process has (and flock has on NFS):
// the first close of any descriptor of the file ends it.
TEST_F(FileLockTest, StandsWhileTheHolderReadsTheFileThroughOtherDescriptors) {
  FileLock lock(file_, FileLock::Mode::kExclusive);
  EXPECT_EQ(SeenByAnotherProgram("q.dat"), Seen::kExclusive);
  for (int i = 0; i < 2; ++i) {
    TextFile reader(PosixFileHost(), io_, "q.dat");
    reader.Reset();
    EXPECT_EQ(reader.ReadRestOfLine(), "T One");
    reader.Close();
  }
  file_.Reset();  // and the file itself opened again
  EXPECT_EQ(SeenByAnotherProgram("q.dat"), Seen::kExclusive);
  lock.Release();
  EXPECT_EQ(SeenByAnotherProgram("q.dat"), Seen::kUnlocked);
}

TEST_F(FileLockTest, SharedLetsOtherReadersInAndExclusiveKeepsThemOut) {
  {
    const FileLock lock(file_, FileLock::Mode::kShared);
    EXPECT_EQ(SeenByAnotherProgram("q.dat"), Seen::kShared);
    EXPECT_TRUE(AnotherProgramCanShare("q.dat"));
  }
  EXPECT_EQ(SeenByAnotherProgram("q.dat"), Seen::kUnlocked);  // gone with it
  {
    const FileLock lock(file_, FileLock::Mode::kExclusive);
    EXPECT_FALSE(AnotherProgramCanShare("q.dat"));
  }
  EXPECT_TRUE(AnotherProgramCanShare("q.dat"));
}

// A save under an import's lock takes the lock again: it must join it, not
// wait for itself, and the lock stays until the outer holder lets go.
TEST_F(FileLockTest, ALockTheProgramHoldsIsJoinedNotWaitedFor) {
  FileLock outer(file_, FileLock::Mode::kExclusive);
  {
    FileLock inner(file_, FileLock::Mode::kExclusive);
    const FileLock shared(file_, FileLock::Mode::kShared);
    inner.Release();
  }
  EXPECT_EQ(SeenByAnotherProgram("q.dat"), Seen::kExclusive);
  outer.Release();
  EXPECT_EQ(SeenByAnotherProgram("q.dat"), Seen::kUnlocked);

  const FileLock shared(file_, FileLock::Mode::kShared);
  EXPECT_THROW(FileLock(file_, FileLock::Mode::kExclusive), std::logic_error);
  EXPECT_EQ(SeenByAnotherProgram("q.dat"), Seen::kShared);
}

TEST_F(FileLockTest, AMissingFileIsNoLockOrACheckedFailure) {
  const TextFile missing(PosixFileHost(), io_, "none.dat");
  EXPECT_FALSE(FileLock::TryTake(missing, FileLock::Mode::kExclusive));
  EXPECT_EQ(FailureOf([&] { FileLock(missing, FileLock::Mode::kShared); }), 2);
  ASSERT_EQ(::mkfifo("fifo.dat", 0600), 0);
  const TextFile fifo(PosixFileHost(), io_, "fifo.dat");
  for (const auto mode :
       {FileLock::Mode::kShared, FileLock::Mode::kExclusive}) {
    EXPECT_EQ(FailureOf([&] { FileLock::TryTake(fifo, mode); }), 5);
  }
}

// A file system without locks still lets one program save; any other lock
// failure is checked.
TEST_F(FileLockTest, FailsCheckedUnlessTheFileSystemHasNoLocks) {
  const struct {
    int error;
    int code;
  } cases[] = {{ENOLCK, 0}, {EOPNOTSUPP, 0}, {EBADF, 101}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    FaultyFileHost host({.op = FileOp::kLock, .error = c.error, .once = true});
    EXPECT_EQ(FailureOf([&] {
                FileLock(host, io_, "q.dat", FileLock::Mode::kExclusive);
              }),
              c.code);
    EXPECT_EQ(host.injected(), 1);
    EXPECT_EQ(SeenByAnotherProgram("q.dat"), Seen::kUnlocked);
  }
}

}  // namespace
}  // namespace talno::testing
