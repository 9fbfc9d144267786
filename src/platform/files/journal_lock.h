// The exclusive lock on a question file for as long as an edit of its kind
// lasts, taken as every lock taker takes it: once it is held, a rollback
// journal left by a crash is rolled back before anything is read.
#ifndef TALNO_PLATFORM_FILES_JOURNAL_LOCK_H_
#define TALNO_PLATFORM_FILES_JOURNAL_LOCK_H_

#include <optional>
#include <string>

#include "platform/files/file_host.h"
#include "platform/files/file_lock.h"
#include "platform/io_status.h"

namespace talno {

class JournalLock {
 public:
  enum class Missing { kNoLock, kCreate };
  // Locks `file`, waiting while another program holds it. A file that does
  // not exist is left unlocked (held() is false), or with kCreate is made
  // empty first. Checked.
  JournalLock(FileHost& host, IoStatus& io, const std::string& file,
              Missing missing = Missing::kNoLock);
  // Lets go, as FileLock does.
  JournalLock(const JournalLock&) = delete;
  JournalLock& operator=(const JournalLock&) = delete;

  bool held() const { return lock_.has_value(); }
  const std::string& journal() const { return journal_; }

 private:
  std::string journal_;
  std::optional<FileLock> lock_;  // the bank lock, which rolls back first
};

}  // namespace talno

#endif  // TALNO_PLATFORM_FILES_JOURNAL_LOCK_H_
