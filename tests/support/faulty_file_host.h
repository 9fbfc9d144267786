// A file host over the real calls that makes a chosen kind of call fail with
// a chosen errno, or stops the program there as a kill would, for the fault
// tests and the fault loop.
#ifndef TALNO_TESTS_SUPPORT_FAULTY_FILE_HOST_H_
#define TALNO_TESTS_SUPPORT_FAULTY_FILE_HOST_H_

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

#include "platform/files/file_host.h"

namespace talno::testing {

// kAny matches every call of every kind (a kill at the Nth call).
enum class FileOp {
  kOpen,
  kRead,
  kWrite,
  kSeek,
  kSync,  // fdatasync, and fsync of a folder
  kClose,
  kTruncate,
  kStat,
  kFlags,      // fcntl F_SETFL
  kLock,       // a whole-file lock (fcntl F_OFD_SETLKW)
  kName,       // unlink, rename, mkdir, rmdir, link
  kWriteback,  // sync_file_range: a writeback started
  kAny,
};

// What to make fail. The calls of `op` (on `file`, when it is not empty)
// after the first `after` successful ones fail with `error`: every one of
// them until the fault is disarmed, or with `once` the first only. With
// `kill` the program dies at the first of them: from that call on nothing
// reaches the files (each call fails with EIO and does nothing), so what is
// on disk is what a kill there leaves, while the run goes on to its end.
struct FileFault {
  FileOp op = FileOp::kWrite;
  int error = 0;       // ENOSPC, EROFS, EACCES, EMFILE, ...
  std::string file{};  // a file name as opened ("tfquest.dat"); empty: any file
  int after = 0;       // calls that succeed before the first failure
  bool once = false;
  bool kill = false;
};

// Usage:
//   FaultyFileHost host({.op = FileOp::kWrite, .error = ENOSPC,
//                        .file = "tfquest.dat", .after = 1});
//   UseFileHost(host);  // in a ScreenTest
// A failing call does nothing (a failing close still releases the
// descriptor).
class FaultyFileHost : public FileHost {
 public:
  FaultyFileHost() = default;
  explicit FaultyFileHost(FileFault fault) { Arm(std::move(fault)); }
  // Over another host instead of the real calls: two faults at once.
  FaultyFileHost(FileFault fault, FileHost& inner) : real_(&inner) {
    Arm(std::move(fault));
  }

  // Replaces any earlier fault; its `after` counts from now.
  void Arm(FileFault fault);
  void Disarm() { fault_.reset(); }
  // How many calls were made to fail so far.
  int injected() const { return injected_; }
  // Calls of `op` made so far (kAny: all calls), failed ones included.
  int calls(FileOp op) const;
  bool dead() const { return dead_; }
  // Every path opened so far, as given.
  const std::map<std::string, int>& opened() const { return opened_; }

  int Open(const std::string& path, int flags, int mode) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Write(int fd, const void* buffer, size_t size) override;
  off_t Seek(int fd, off_t offset, int whence) override;
  int Truncate(int fd, off_t length) override;
  int Sync(int fd) override;
  int SyncFolder(int fd) override;
  int Close(int fd) override;
  int Stat(int fd, struct stat& info) override;
  int SetStatusFlags(int fd, int flags) override;
  int Lock(int fd, int operation) override;
  int Unlink(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  int MakeFolder(const std::string& path, int mode) override;
  int RemoveFolder(const std::string& path) override;
  int Link(int fd, const std::string& to) override;
  // A copy is a write to `to`.
  ssize_t CopyRange(int from, off_t* from_at, int to, off_t* to_at,
                    size_t size) override;
  int StartWriteback(int fd, off_t from, off_t length) override;

 private:
  // The errno this call is to fail with, or 0; counts the call either way.
  int Strike(FileOp op, int fd);
  int Strike(FileOp op, const std::string& name);

  FileHost* real_ = &PosixFileHost();
  std::optional<FileFault> fault_;
  int passed_ = 0;
  int injected_ = 0;
  bool dead_ = false;
  std::map<FileOp, int> calls_;
  std::map<int, std::string> names_;  // open descriptors and their names
  std::map<std::string, int> opened_;
};

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_FAULTY_FILE_HOST_H_
