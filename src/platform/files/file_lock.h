// The lock that keeps two programs in one folder apart: a save, a start-over,
// an import or an edit holds its kind's question file locked exclusively, a
// lookup or an export shared, for as long as a FileLock lives. Whoever takes
// it first rolls back a rewrite that a crash cut short (rollback_journal.h),
// so that nothing is read or changed under a lock before that is done.
//
// The lock is taken on a descriptor of its own (an open-file-description
// lock, file_host.h), so it stands whatever the holder does meanwhile with
// the file: reading it again from its start, opening and closing it for a
// count. (A process-owned record lock, which is what flock is on NFS, would
// go with the first of those closes.)
#ifndef TALNO_PLATFORM_FILES_FILE_LOCK_H_
#define TALNO_PLATFORM_FILES_FILE_LOCK_H_

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/files/file_host.h"
#include "platform/files/text_file.h"
#include "platform/io_status.h"

namespace talno {

class FileLock {
 public:
  enum class Mode { kShared, kExclusive };

  // Opens `name` (an existing regular file) and waits for the lock; a
  // hang-up or terminate ends the wait and the program. Checked: a failure
  // ends the program with the run-time error. A file system without locks
  // leaves the file unlocked, so that one program alone can still work.
  //
  // A lock on a file that this program holds locked already joins that
  // lock instead of waiting for it (a second lock of one program would wait
  // for itself): an import holding its bank can save through the rules that
  // lock for a single save. Joining a shared lock exclusively is a fault in
  // the code (std::logic_error).
  FileLock(FileHost& host, IoStatus& io, std::string name, Mode mode);
  // The lock of the file `file` names (it need not be open).
  FileLock(const TextFile& file, Mode mode);
  // The same for a file that may not exist: nullopt when it does not.
  static std::optional<FileLock> TryTake(FileHost& host, IoStatus& io,
                                         std::string name, Mode mode);
  static std::optional<FileLock> TryTake(const TextFile& file, Mode mode);

  // Lets go, unchecked and without ever throwing: the unwinding way out.
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Lets go of the lock held (as the destructor does) and takes `other`'s.
  FileLock& operator=(FileLock&& other) noexcept;

  // Lets go now; a failed unlock is checked. Later calls and the destructor
  // do nothing.
  void Release();
  bool held() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

 private:
  // The open of the lock: 0, or the errno of the failed open (kNotRegular
  // for a file that is not a regular one).
  FileLock(FileHost& host, IoStatus& io, std::string name);
  int Open(int flags);
  void Take(Mode mode);
  void LockOrFail(int operation);  // LOCK_EX, LOCK_SH or LOCK_UN
  void RollBackAsWriter(const std::string& journal);
  void Fail(int error, bool writing);
  void LetGo() noexcept;  // the destructor's release

  FileHost* host_;
  IoStatus* io_;
  std::string name_;
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool joined_ = false;  // another FileLock of this program holds the lock
};

}  // namespace talno

#endif  // TALNO_PLATFORM_FILES_FILE_LOCK_H_
