#include "platform/files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/end_request.h"
#include "platform/files/rollback_journal.h"

namespace talno {
namespace {

// Open's answer for a file that is not a regular one (no errno has this
// value): refused as an access the file does not allow, as TextFile does.
constexpr int kNotRegular = -1;

// The files this program holds locked, and how many FileLocks share each.
struct Held {
  dev_t device;
  ino_t inode;
  FileLock::Mode mode;
  int holders;
};

std::vector<Held>& HeldLocks() {
  static std::vector<Held> held;
  return held;
}

std::vector<Held>::iterator FindHeld(dev_t device, ino_t inode) {
  std::vector<Held>& held = HeldLocks();
  return std::find_if(held.begin(), held.end(), [&](const Held& h) {
    return h.device == device && h.inode == inode;
  });
}

// A file system without locks leaves the file unlocked.
bool LocksUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP;
}

}  // namespace

FileLock::FileLock(FileHost& host, IoStatus& io, std::string name)
    : host_(&host), io_(&io), name_(std::move(name)) {}

FileLock::FileLock(FileHost& host, IoStatus& io, std::string name, Mode mode)
    : FileLock(host, io, std::move(name)) {
  const bool exclusive = mode == Mode::kExclusive;
  if (const int error = Open(exclusive ? O_WRONLY : O_RDONLY); error != 0) {
    Fail(error, exclusive);
  }
  Take(mode);
}

FileLock::FileLock(const TextFile& file, Mode mode)
    : FileLock(file.host(), file.io(), file.name(), mode) {}

std::optional<FileLock> FileLock::TryTake(const TextFile& file, Mode mode) {
  return TryTake(file.host(), file.io(), file.name(), mode);
}

std::optional<FileLock> FileLock::TryTake(FileHost& host, IoStatus& io,
                                          std::string name, Mode mode) {
  FileLock lock(host, io, std::move(name));
  const bool exclusive = mode == Mode::kExclusive;
  const int error = lock.Open(exclusive ? O_WRONLY : O_RDONLY);
  if (error == ENOENT) return std::nullopt;
  if (error != 0) lock.Fail(error, exclusive);
  lock.Take(mode);
  return lock;
}

FileLock::FileLock(FileLock&& other) noexcept
    : host_(other.host_),
      io_(other.io_),
      name_(std::move(other.name_)),
      fd_(std::exchange(other.fd_, -1)),
      device_(other.device_),
      inode_(other.inode_),
      joined_(other.joined_) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    LetGo();
    host_ = other.host_;
    io_ = other.io_;
    name_ = std::move(other.name_);
    fd_ = std::exchange(other.fd_, -1);
    device_ = other.device_;
    inode_ = other.inode_;
    joined_ = other.joined_;
  }
  return *this;
}

FileLock::~FileLock() { LetGo(); }

void FileLock::LetGo() noexcept {
  if (fd_ < 0) return;
  // Nothing thrown from here: a hang-up meanwhile is honoured at the next
  // wait, and what fails is only what closing the descriptor undoes anyway.
  const EndRequestDeferral deferral;
  if (auto held = FindHeld(device_, inode_); held != HeldLocks().end()) {
    if (--held->holders == 0) HeldLocks().erase(held);
  }
  if (!joined_) (void)host_->Lock(fd_, LOCK_UN);
  (void)host_->Close(fd_);
  fd_ = -1;
}

void FileLock::Release() {
  if (fd_ < 0) return;
  if (auto held = FindHeld(device_, inode_); held != HeldLocks().end()) {
    if (--held->holders == 0) HeldLocks().erase(held);
  }
  const int unlocked = joined_ ? 0 : host_->Lock(fd_, LOCK_UN);
  // Nothing was read or written through this descriptor, so a failing
  // close tells nothing about the file; the lock is gone with it either way.
  (void)host_->Close(fd_);
  fd_ = -1;
  if (unlocked < 0 && !LocksUnsupported(-unlocked)) Fail(-unlocked, false);
}

// Not waiting for a FIFO's other end (O_NONBLOCK), and refusing anything
// but a regular file, as the text files do.
int FileLock::Open(int flags) {
  const int fd = host_->Open(name_, flags | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return -fd == ENXIO ? kNotRegular : -fd;
  struct stat info {};
  int error = -host_->Stat(fd, info);
  if (error == 0 && !S_ISREG(info.st_mode)) error = kNotRegular;
  if (error != 0) {
    (void)host_->Close(fd);  // the failure that matters is the one above
    return error;
  }
  fd_ = fd;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  return 0;
}

void FileLock::Take(Mode mode) {
  if (auto held = FindHeld(device_, inode_); held != HeldLocks().end()) {
    if (held->mode == Mode::kShared && mode == Mode::kExclusive) {
      (void)host_->Close(fd_);
      fd_ = -1;
      throw std::logic_error("an exclusive lock on " + name_ +
                             " inside a shared one");
    }
    joined_ = true;
    ++held->holders;
    return;
  }
  const int operation = mode == Mode::kExclusive ? LOCK_EX : LOCK_SH;
  LockOrFail(operation);
  // A rewrite cut short by a crash is put back first. A shared lock cannot
  // write: it is let go while an exclusive one of its own rolls the journal
  // back, and taken again.
  const std::string journal = JournalPathFor(name_);
  if (mode == Mode::kExclusive) {
    RollBackJournal(*host_, *io_, journal);
  } else if (JournalExists(*host_, *io_, journal)) {
    LockOrFail(LOCK_UN);
    RollBackAsWriter(journal);
    LockOrFail(LOCK_SH);
  }
  HeldLocks().push_back({device_, inode_, mode, 1});
}

// An exclusive lock on a descriptor opened for writing, held while the
// journal is rolled back.
void FileLock::RollBackAsWriter(const std::string& journal) {
  const int writer = host_->Open(name_, O_WRONLY | O_NONBLOCK | O_NOCTTY, 0);
  if (writer < 0) Fail(-writer, true);
  const int locked = host_->Lock(writer, LOCK_EX);
  try {
    if (locked < 0 && !LocksUnsupported(-locked)) Fail(-locked, true);
    RollBackJournal(*host_, *io_, journal);
  } catch (...) {
    (void)host_->Close(writer);  // the lock goes with it
    throw;
  }
  (void)host_->Lock(writer, LOCK_UN);
  (void)host_->Close(writer);  // nothing was read or written through it
}

void FileLock::LockOrFail(int operation) {
  const int result = host_->Lock(fd_, operation);
  if (result < 0 && !LocksUnsupported(-result)) {
    (void)host_->Close(fd_);  // the lock's failure is the one reported
    fd_ = -1;
    Fail(-result, operation == LOCK_EX);
  }
}

void FileLock::Fail(int error, bool writing) {
  io_->Fail(error == kNotRegular ? kFileAccessDenied
                                 : CodeForErrno(error, writing));
  Check(*io_);
}

}  // namespace talno
