// The operating-system calls under the text-file service, behind a seam so
// that tests can make a chosen call fail with a chosen errno (or stop the
// program there, as a kill would).
#ifndef TALNO_PLATFORM_FILES_FILE_HOST_H_
#define TALNO_PLATFORM_FILES_FILE_HOST_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace talno {

// Each call returns its POSIX result, or -errno on failure. A call cut short
// by a signal is made again (interrupted_call.h), after a look at the end
// request; close is never made again, and its interruption is no failure.
class FileHost {
 public:
  virtual ~FileHost() = default;
  virtual int Open(const std::string& path, int flags, int mode) = 0;
  virtual ssize_t Read(int fd, void* buffer, size_t size) = 0;
  virtual ssize_t Write(int fd, const void* buffer, size_t size) = 0;
  virtual off_t Seek(int fd, off_t offset, int whence) = 0;
  virtual int Truncate(int fd, off_t length) = 0;
  virtual int Sync(int fd) = 0;        // the data and the size (fdatasync)
  virtual int SyncFolder(int fd) = 0;  // a folder's entries (fsync)
  virtual int Close(int fd) = 0;
  virtual int Stat(int fd, struct stat& info) = 0;    // fstat
  virtual int SetStatusFlags(int fd, int flags) = 0;  // F_SETFL
  // LOCK_EX, LOCK_SH or LOCK_UN on the whole file, held by this descriptor
  // (an open-file-description lock) until it is unlocked or closed.
  virtual int Lock(int fd, int operation) = 0;
  // Calls on names, for the rollback journal and the start-over backups.
  // They go to the real calls unless a host for tests takes them over.
  virtual int Unlink(const std::string& path);
  virtual int Rename(const std::string& from, const std::string& to);
  virtual int MakeFolder(const std::string& path, int mode);
  virtual int RemoveFolder(const std::string& path);
  // Gives the open file `fd`, made unnamed (O_TMPFILE), the new name `to`
  // (linkat through /proc/self/fd); -EEXIST where `to` is taken.
  virtual int Link(int fd, const std::string& to);
  // copy_file_range: up to `size` bytes from `from` at `*from_at` to `to` at
  // `*to_at`, in the kernel; both offsets move on by what was copied.
  virtual ssize_t CopyRange(int from, off_t* from_at, int to, off_t* to_at,
                            size_t size);
  // sync_file_range(SYNC_FILE_RANGE_WRITE): starts the device's writing of
  // `length` bytes from `from` without waiting for it, so that a later sync
  // finds less to wait for. It makes nothing durable.
  virtual int StartWriteback(int fd, off_t from, off_t length);
};

// The real calls.
FileHost& PosixFileHost();

}  // namespace talno

#endif  // TALNO_PLATFORM_FILES_FILE_HOST_H_
