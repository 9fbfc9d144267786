/*
 * Offers the rest of the buffer to write(2) again after each partial write, until it is empty or a
 * write fails.
 */
#include "platform/printer/plain_write.h"

#include <unistd.h>

#include <cerrno>

namespace talno {

int WritePlain(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

}  // namespace talno
