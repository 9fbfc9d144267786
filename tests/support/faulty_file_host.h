// A file host over the real calls that makes one chosen kind of call fail
// with a chosen errno, for the fault tests of the file rules and screens.
#ifndef TALNO_TESTS_SUPPORT_FAULTY_FILE_HOST_H_
#define TALNO_TESTS_SUPPORT_FAULTY_FILE_HOST_H_

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

#include "platform/file_host.h"

namespace talno::testing {

enum class FileOp { kOpen, kRead, kWrite, kSync, kClose, kTruncate };

// What to make fail. Every call of `op` (on `file`, when it is not empty)
// after the first `after` successful ones fails with `error`, until the
// fault is disarmed.
struct FileFault {
  FileOp op = FileOp::kWrite;
  int error = 0;       // ENOSPC, EROFS, EACCES, EMFILE, ...
  std::string file{};  // a file name as opened ("tfquest.dat"); empty: any file
  int after = 0;       // calls that succeed before the first failure
};

// Usage:
//   FaultyFileHost host({.op = FileOp::kWrite, .error = ENOSPC,
//                        .file = "tfquest.dat", .after = 1});
//   UseFileHost(host);  // in a ScreenTest
// A failing call does nothing (a failing close still releases the
// descriptor). Seeks always pass through.
class FaultyFileHost : public FileHost {
 public:
  FaultyFileHost() = default;
  explicit FaultyFileHost(FileFault fault) { Arm(std::move(fault)); }

  // Replaces any earlier fault; its `after` counts from now.
  void Arm(FileFault fault);
  void Disarm() { fault_.reset(); }
  // How many calls were made to fail so far.
  int injected() const { return injected_; }

  int Open(const std::string& path, int flags, int mode) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Write(int fd, const void* buffer, size_t size) override;
  off_t Seek(int fd, off_t offset, int whence) override;
  int Truncate(int fd, off_t length) override;
  int Sync(int fd) override;
  int Close(int fd) override;

 private:
  // True when this call is to fail; counts the call either way.
  bool Strike(FileOp op, const std::string& name);
  std::string NameOf(int fd) const;

  FileHost& real_ = PosixFileHost();
  std::optional<FileFault> fault_;
  int passed_ = 0;
  int injected_ = 0;
  std::map<int, std::string> names_;  // open descriptors and their names
};

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_FAULTY_FILE_HOST_H_
