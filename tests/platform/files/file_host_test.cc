// The real calls under the text files: their descriptors are not handed to
// the programs a print command starts, and the bank lock, which on a kernel
// without open-file-description locks falls back to flock, still keeps a
// second program out there.
#include "platform/files/file_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/files/file_lock.h"
#include "support/temp_folder.h"

namespace talno::testing {
namespace {

TEST(FileHostTest, DescriptorsAreClosedInProgramsStarted) {
  TempFolder folder;
  folder.Write("q.dat", "T One\r\n");
  for (const int flags : {O_RDONLY, O_RDWR | O_APPEND}) {
    const int fd = PosixFileHost().Open("q.dat", flags, 0);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << flags;
    EXPECT_EQ(PosixFileHost().Close(fd), 0);
  }
}

#if defined(__x86_64__)
constexpr unsigned kNativeArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kNativeArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kNativeArch = 0;  // the fallback test is skipped
#endif

// From now on this process's fcntl refuses F_OFD_SETLKW with EINVAL, as a
// kernel before Linux 3.15 does; false where no filter can be set.
bool RefuseOpenFileDescriptionLocks() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNativeArch, 0, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLKW, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{sizeof filter / sizeof filter[0], filter};
  return kNativeArch != 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A second program on such a kernel: `body` run in a child whose exit
// status is its result (9 when the kernel cannot be made so, 8 when `body`
// threw: the child never goes back into the test runner).
pid_t StartWithoutOpenFileDescriptionLocks(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  int status = 9;
  try {
    if (RefuseOpenFileDescriptionLocks()) status = body();
  } catch (...) {
    status = 8;
  }
  ::_exit(status);
}

int ExitStatusOf(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The next byte a child sends; 0 when none comes within 20 seconds (a child
// that died or hangs).
char NextByte(int fd) {
  pollfd ready{fd, POLLIN, 0};
  char byte = 0;
  if (::poll(&ready, 1, 20000) != 1 || ::read(fd, &byte, 1) != 1) return 0;
  return byte;
}

bool ByteWaiting(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, 0) == 1;
}

// Whether /proc/locks shows process `pid` waiting for a flock on the file
// `inode`.
bool WaitsForFlock(pid_t pid, ino_t inode) {
  std::ifstream locks("/proc/locks");
  const std::string who = " " + std::to_string(pid) + " ";
  const std::string file = ":" + std::to_string(inode) + " ";
  for (std::string line; std::getline(locks, line);) {
    if (line.find("-> FLOCK") != std::string::npos &&
        line.find(who) != std::string::npos &&
        line.find(file) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// How this process's open-file-description and flock probes find the file
// that another program has locked.
struct Probes {
  bool record_lock;      // F_OFD_GETLK sees a lock
  bool flock_shared;     // LOCK_SH | LOCK_NB is refused
  bool flock_exclusive;  // LOCK_EX | LOCK_NB is refused
};

Probes Probe(const char* name) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  struct flock probe {};
  probe.l_type = F_WRLCK;
  Probes seen{};
  seen.record_lock =
      ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  for (const auto& [operation, refused] :
       {std::pair{LOCK_SH, &seen.flock_shared},
        std::pair{LOCK_EX, &seen.flock_exclusive}}) {
    *refused = ::flock(fd, operation | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!*refused) (void)::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return seen;
}

class FileHostFlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("q.dat", "T One\r\n");
    if (ExitStatusOf(StartWithoutOpenFileDescriptionLocks([] { return 0; })) !=
        0) {
      GTEST_SKIP() << "no seccomp filter can refuse F_OFD_SETLKW here";
    }
    ASSERT_EQ(::pipe2(to_test_, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(to_holder_, O_CLOEXEC), 0);
  }
  void TearDown() override {
    for (const int fd :
         {to_test_[0], to_test_[1], to_holder_[0], to_holder_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }

  // A program that takes the lock on q.dat in `mode`, says so with `said`
  // (or 'x' when it cannot) and holds it until it is told to let go.
  pid_t StartHolder(FileLock::Mode mode, char said) {
    return StartWithoutOpenFileDescriptionLocks([=, this] {
      // Only the test's ends stay open: a test that stops early closes
      // them, and the holder goes.
      ::close(to_holder_[1]);
      ::close(to_test_[0]);
      IoStatus io;
      char byte = 'x';
      std::optional<FileLock> lock;
      try {
        lock.emplace(PosixFileHost(), io, "q.dat", mode);
        byte = said;
      } catch (const RuntimeError&) {
        // told to the test as 'x'
      }
      if (::write(to_test_[1], &byte, 1) != 1 || !lock) return 1;
      if (::read(to_holder_[0], &byte, 1) != 1) return 2;
      lock->Release();
      return 0;
    });
  }
  void LetGo() {
    const char byte = 'g';
    ASSERT_EQ(::write(to_holder_[1], &byte, 1), 1);
  }

  TempFolder folder_;
  int to_test_[2] = {-1, -1};
  int to_holder_[2] = {-1, -1};
};

TEST_F(FileHostFlockTest, AnExclusiveLockKeepsASecondTakerWaiting) {
  const pid_t holder = StartHolder(FileLock::Mode::kExclusive, 'h');
  ASSERT_EQ(NextByte(to_test_[0]), 'h');
  // Taken by flock, not as an open-file-description lock, and exclusive.
  const Probes seen = Probe("q.dat");
  EXPECT_FALSE(seen.record_lock);
  EXPECT_TRUE(seen.flock_shared);
  EXPECT_TRUE(seen.flock_exclusive);

  const pid_t second = StartHolder(FileLock::Mode::kExclusive, 's');
  struct stat info {};
  ASSERT_EQ(::stat("q.dat", &info), 0);
  // Until it waits for the lock, or wrongly gets it.
  bool waiting = false;
  for (int tries = 0; tries < 30000 && !waiting && !ByteWaiting(to_test_[0]);
       ++tries) {
    waiting = WaitsForFlock(second, info.st_ino);
    if (!waiting) ::usleep(1000);
  }
  EXPECT_TRUE(waiting) << "the second taker never waited for the lock";
  EXPECT_FALSE(ByteWaiting(to_test_[0])) << "the second taker got the lock";

  LetGo();
  EXPECT_EQ(NextByte(to_test_[0]), 's');
  LetGo();
  EXPECT_EQ(ExitStatusOf(holder), 0);
  EXPECT_EQ(ExitStatusOf(second), 0);
  EXPECT_FALSE(Probe("q.dat").flock_exclusive);
}

TEST_F(FileHostFlockTest, SharedLocksLetEachOtherIn) {
  const pid_t first = StartHolder(FileLock::Mode::kShared, '1');
  ASSERT_EQ(NextByte(to_test_[0]), '1');
  const pid_t second = StartHolder(FileLock::Mode::kShared, '2');
  EXPECT_EQ(NextByte(to_test_[0]), '2');
  const Probes seen = Probe("q.dat");
  EXPECT_FALSE(seen.flock_shared);
  EXPECT_TRUE(seen.flock_exclusive);
  LetGo();
  LetGo();
  EXPECT_EQ(ExitStatusOf(first), 0);
  EXPECT_EQ(ExitStatusOf(second), 0);
}

}  // namespace
}  // namespace talno::testing
