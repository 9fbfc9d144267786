#include "platform/files/file_host.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/files/interrupted_call.h"

namespace talno {
namespace {

class Posix : public FileHost {
 public:
  int Open(const std::string& path, int flags, int mode) override {
    return RetryInterrupted(
        [&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    return RetryInterrupted([&] { return ::read(fd, buffer, size); });
  }
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    return RetryInterrupted([&] { return ::write(fd, buffer, size); });
  }
  off_t Seek(int fd, off_t offset, int whence) override {
    return RetryInterrupted([&] { return ::lseek(fd, offset, whence); });
  }
  int Truncate(int fd, off_t length) override {
    return RetryInterrupted([&] { return ::ftruncate(fd, length); });
  }
  int Sync(int fd) override {
    return RetryInterrupted([&] { return ::fdatasync(fd); });
  }
  int SyncFolder(int fd) override {
    return RetryInterrupted([&] { return ::fsync(fd); });
  }
  int Close(int fd) override {
    // Never made again: the descriptor is gone even when close fails, and
    // an interruption is no failure (what was written is already handed
    // over; a delayed write error shows at the sync).
    if (::close(fd) == 0 || errno == EINTR) return 0;
    return -errno;
  }
  int Stat(int fd, struct stat& info) override {
    return RetryInterrupted([&] { return ::fstat(fd, &info); });
  }
  int SetStatusFlags(int fd, int flags) override {
    return RetryInterrupted([&] { return ::fcntl(fd, F_SETFL, flags); });
  }
  // An open-file-description lock over the whole file, as far as it will
  // ever grow. It belongs to this descriptor alone: closing another
  // descriptor of the file leaves it (a process-owned record lock would go,
  // and so would flock on NFS, which emulates it with one). A lock that
  // another program holds is waited for; a hang-up or terminate during the
  // wait ends the program (the handlers do not restart calls). A kernel
  // without such locks (before Linux 3.15) gets flock instead.
  int Lock(int fd, int operation) override {
    struct flock range {};
    range.l_type = static_cast<short>(operation == LOCK_UN   ? F_UNLCK
                                      : operation == LOCK_SH ? F_RDLCK
                                                             : F_WRLCK);
    range.l_whence = SEEK_SET;
    const int result =
        RetryInterrupted([&] { return ::fcntl(fd, F_OFD_SETLKW, &range); });
    if (result != -EINVAL) return result;
    return RetryInterrupted([&] { return ::flock(fd, operation); });
  }
};

}  // namespace

int FileHost::Unlink(const std::string& path) {
  const int result = RetryInterrupted([&] { return ::unlink(path.c_str()); });
  return result < 0 ? result : 0;
}

int FileHost::Rename(const std::string& from, const std::string& to) {
  const int result =
      RetryInterrupted([&] { return ::rename(from.c_str(), to.c_str()); });
  return result < 0 ? result : 0;
}

int FileHost::MakeFolder(const std::string& path, int mode) {
  const int result = RetryInterrupted(
      [&] { return ::mkdir(path.c_str(), static_cast<mode_t>(mode)); });
  return result < 0 ? result : 0;
}

int FileHost::RemoveFolder(const std::string& path) {
  const int result = RetryInterrupted([&] { return ::rmdir(path.c_str()); });
  return result < 0 ? result : 0;
}

int FileHost::Link(int fd, const std::string& to) {
  const std::string from = "/proc/self/fd/" + std::to_string(fd);
  const int result = RetryInterrupted([&] {
    return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                    AT_SYMLINK_FOLLOW);
  });
  return result < 0 ? result : 0;
}

ssize_t FileHost::CopyRange(int from, off_t* from_at, int to, off_t* to_at,
                            size_t size) {
  return RetryInterrupted(
      [&] { return ::copy_file_range(from, from_at, to, to_at, size, 0); });
}

int FileHost::StartWriteback(int fd, off_t from, off_t length) {
  const int result = RetryInterrupted([&] {
    return ::sync_file_range(fd, from, length, SYNC_FILE_RANGE_WRITE);
  });
  return result < 0 ? result : 0;
}

FileHost& PosixFileHost() {
  static Posix host;
  return host;
}

}  // namespace talno
