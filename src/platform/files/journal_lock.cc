#include "platform/files/journal_lock.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/files/rollback_journal.h"

namespace talno {
namespace {

// The lock on `file`, made empty first when it is missing and `missing`
// says so; nullopt for a missing file left as it is.
std::optional<FileLock> TakeLock(FileHost& host, IoStatus& io,
                                 const std::string& file,
                                 JournalLock::Missing missing) {
  if (missing == JournalLock::Missing::kCreate) {
    const int fd =
        host.Open(file, O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK, 0666);
    if (fd >= 0) {
      (void)host.Close(fd);  // nothing was written through it
      SyncFolderOf(host, io, file);
    } else if (fd != -EEXIST) {
      io.Fail(CodeForErrno(-fd, true));
      Check(io);
    }
  }
  return FileLock::TryTake(host, io, file, FileLock::Mode::kExclusive);
}

}  // namespace

JournalLock::JournalLock(FileHost& host, IoStatus& io, const std::string& file,
                         Missing missing)
    : journal_(JournalPathFor(file)),
      lock_(TakeLock(host, io, file, missing)) {}

}  // namespace talno
