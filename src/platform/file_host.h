// The operating-system calls under the text-file service, behind a seam so
// that tests can make a chosen call fail with a chosen errno.
#ifndef TALNO_PLATFORM_FILE_HOST_H_
#define TALNO_PLATFORM_FILE_HOST_H_

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace talno {

// Each call returns its POSIX result, or -errno on failure.
class FileHost {
 public:
  virtual ~FileHost() = default;
  virtual int Open(const std::string& path, int flags, int mode) = 0;
  virtual ssize_t Read(int fd, void* buffer, size_t size) = 0;
  virtual ssize_t Write(int fd, const void* buffer, size_t size) = 0;
  virtual off_t Seek(int fd, off_t offset, int whence) = 0;
  virtual int Truncate(int fd, off_t length) = 0;
  virtual int Sync(int fd) = 0;
  virtual int Close(int fd) = 0;
};

// The real calls.
FileHost& PosixFileHost();

}  // namespace talno

#endif  // TALNO_PLATFORM_FILE_HOST_H_
