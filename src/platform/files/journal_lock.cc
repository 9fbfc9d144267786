#include "platform/files/journal_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/files/rollback_journal.h"

namespace talno {

JournalLock::JournalLock(FileHost& host, IoStatus& io, const std::string& file,
                         Missing missing)
    : host_(host), io_(io), journal_(JournalPathFor(file)) {
  int fd = host_.Open(file, O_RDONLY | O_NONBLOCK, 0);
  bool created = false;
  if (fd == -ENOENT) {
    if (missing == Missing::kNoLock) return;
    fd = host_.Open(file, O_RDONLY | O_NONBLOCK | O_CREAT, 0666);
    created = fd >= 0;
  }
  int error = fd < 0 ? -fd : 0;
  struct stat info {};
  if (error == 0) error = -host_.Stat(fd, info);
  if (error == 0 && !S_ISREG(info.st_mode)) error = EACCES;
  if (error == 0) {
    // As the saves do: a file system without locks leaves the file unlocked.
    const int locked = host_.Lock(fd, LOCK_EX);
    if (locked < 0 && -locked != ENOLCK && -locked != EOPNOTSUPP) {
      error = -locked;
    }
  }
  if (error != 0) {
    if (fd >= 0) host_.Close(fd);
    io_.Fail(CodeForErrno(error, false));
    Check(io_);
  }
  fd_ = fd;
  try {
    if (created) SyncFolderOf(host_, io_, file);
    RollBackJournal(host_, io_, journal_);
  } catch (...) {
    host_.Close(fd_);
    fd_ = -1;
    throw;
  }
}

JournalLock::~JournalLock() {
  if (fd_ < 0) return;
  host_.Lock(fd_, LOCK_UN);
  host_.Close(fd_);
}

}  // namespace talno
