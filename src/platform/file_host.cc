/*
 * Forwards file calls to POSIX and folds errno into the return value, so callers test a single
 * negative number. Calls go through one retry loop, except seek and close, which are made once.
 */
#include "platform/file_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace talno {
namespace {

// Retries calls interrupted by a signal; returns -errno on failure.
template <typename Call>
auto Retry(Call call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (result >= 0) return result;
    if (errno != EINTR) return -errno;
  }
}

class Posix : public FileHost {
 public:
  int Open(const std::string& path, int flags, int mode) override {
    // O_CLOEXEC keeps the descriptor from passing to a program started by exec.
    return Retry([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    return Retry([&] { return ::read(fd, buffer, size); });
  }
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    // A short write counts as success: its count is returned as it is, and the rest is not written
    // here.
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
    return Retry([&] { return ::fsync(fd); });
  }
  int Close(int fd) override {
    // close is not retried: the descriptor is gone even when it fails.
    return ::close(fd) < 0 ? -errno : 0;
  }
};

}  // namespace

FileHost& PosixFileHost() {
  static Posix host;
  return host;
}

}  // namespace talno
