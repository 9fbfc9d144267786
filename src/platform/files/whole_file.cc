/*
 * Both functions loop over system calls whose negative results they negate into the positive errno
 * they return, so 0 means success and kNotRegularFile, being negative, cannot be mistaken for an
 * errno.
 */
#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files/interrupted_call.h"

namespace talno {

int ReadFileInPieces(const std::string& path,
                     const std::function<void(std::string_view)>& piece) {
  const int fd = RetryInterrupted(
      [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return -fd;
  int error = 0;
  struct stat status {};
  // Asks about the open descriptor, not the path, so the file checked is the one read even if the
  // name is replaced meanwhile.
  if (const int stat = RetryInterrupted([&] { return ::fstat(fd, &status); });
      stat < 0) {
    error = -stat;
  } else if (!S_ISREG(status.st_mode)) {
    error = kNotRegularFile;
  }
  std::vector<char> buffer(size_t{64} * 1024);
  try {
    while (error == 0) {
      const ssize_t got = RetryInterrupted(
          [&] { return ::read(fd, buffer.data(), buffer.size()); });
      if (got < 0) {
        // Pieces handed over before this failure are not taken back; the caller learns only from
        // the result that they are incomplete.
        error = static_cast<int>(-got);
      } else if (got == 0) {
        break;
      } else {
        piece(std::string_view(buffer.data(), static_cast<size_t>(got)));
      }
    }
  } catch (...) {
    (void)::close(fd);  // read only: its close tells nothing
    throw;
  }
  (void)::close(fd);
  return error;
}

int WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = RetryInterrupted(
        [&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (written < 0) return static_cast<int>(-written);
    // If 4 of 10 bytes were taken, the next round offers the remaining 6.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

}  // namespace talno
