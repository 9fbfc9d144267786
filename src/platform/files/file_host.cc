#include "platform/files/file_host.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/end_request.h"

namespace talno {
namespace {

// Retries calls interrupted by a signal, unless the signal asked the program
// to end; returns -errno on failure.
template <typename Call>
auto Retry(Call call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (result >= 0) return result;
    if (errno != EINTR) return -errno;
    HonourEndRequest();
  }
}

class Posix : public FileHost {
 public:
  int Open(const std::string& path, int flags, int mode) override {
    return Retry([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    return Retry([&] { return ::read(fd, buffer, size); });
  }
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    return Retry([&] { return ::write(fd, buffer, size); });
  }
  off_t Seek(int fd, off_t offset, int whence) override {
    const off_t result = ::lseek(fd, offset, whence);
    return result < 0 ? -errno : result;
  }
  int Truncate(int fd, off_t length) override {
    return Retry([&] { return ::ftruncate(fd, length); });
  }
  int Sync(int fd) override {
    return Retry([&] { return ::fdatasync(fd); });
  }
  int SyncFolder(int fd) override {
    return Retry([&] { return ::fsync(fd); });
  }
  int Close(int fd) override {
    // close is not retried: the descriptor is gone even when it fails.
    return ::close(fd) < 0 ? -errno : 0;
  }
  int Stat(int fd, struct stat& info) override {
    return ::fstat(fd, &info) < 0 ? -errno : 0;
  }
  int SetStatusFlags(int fd, int flags) override {
    return ::fcntl(fd, F_SETFL, flags) < 0 ? -errno : 0;
  }
  // A lock that another program holds is waited for; a hang-up or terminate
  // during the wait ends the program (the handlers do not restart calls).
  int Lock(int fd, int operation) override {
    return Retry([&] { return ::flock(fd, operation); });
  }
};

}  // namespace

int FileHost::Unlink(const std::string& path) {
  return ::unlink(path.c_str()) < 0 ? -errno : 0;
}

int FileHost::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) < 0 ? -errno : 0;
}

int FileHost::MakeFolder(const std::string& path, int mode) {
  return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) < 0 ? -errno : 0;
}

int FileHost::RemoveFolder(const std::string& path) {
  return ::rmdir(path.c_str()) < 0 ? -errno : 0;
}

FileHost& PosixFileHost() {
  static Posix host;
  return host;
}

}  // namespace talno
