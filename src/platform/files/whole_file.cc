#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace talno {

int ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    error = kNotRegularFile;
  } else if (static_cast<size_t>(status.st_size) > kMaxWholeFile) {
    error = EFBIG;
  }
  char buffer[64 * 1024];
  while (error == 0) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
    } else if (got == 0) {
      break;
    } else if (bytes.size() + static_cast<size_t>(got) > kMaxWholeFile) {
      error = EFBIG;  // it grew while being read
    } else {
      bytes.append(buffer, static_cast<size_t>(got));
    }
  }
  ::close(fd);
  if (error != 0) bytes.clear();
  return error;
}

int WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

}  // namespace talno
