/*
 * Stands between the program and a real file host. Each call first goes to Strike, which counts it
 * and gives either 0, and the call is passed on, or an errno, which is returned negated. Open
 * records the base name of each descriptor and Close forgets it, so that calls that carry just a
 * descriptor can still be matched against a fault's file name. Once a kill has struck, the host
 * stays dead for the rest of its life.
 */
#include "support/faulty_file_host.h"

#include <cerrno>
#include <utility>

namespace talno::testing {
namespace {

// The file name of a path: what a fault names.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Call counts, injected_ and dead_ are kept: arming a new fault does not revive a killed host.
void FaultyFileHost::Arm(FileFault fault) {
  fault_ = std::move(fault);
  passed_ = 0;
}

int FaultyFileHost::calls(FileOp op) const {
  if (op == FileOp::kAny) {
    int all = 0;
    for (const auto& [kind, count] : calls_) all += count;
    return all;
  }
  const auto found = calls_.find(op);
  return found == calls_.end() ? 0 : found->second;
}

// Calls of another kind or on another file do not use up `after`. With op kWrite and after 1, the
// first matching write raises passed_ to 1 and succeeds, and the second fails.
int FaultyFileHost::Strike(FileOp op, const std::string& name) {
  ++calls_[op];
  // Tested before the fault, so Disarm does not bring the host back; these later failures are not
  // added to injected_.
  if (dead_) return EIO;
  if (!fault_ || (fault_->op != op && fault_->op != FileOp::kAny)) return 0;
  if (!fault_->file.empty() && fault_->file != name) return 0;
  if (passed_ < fault_->after) {
    ++passed_;
    return 0;
  }
  ++injected_;
  if (fault_->kill) {
    dead_ = true;
    return EIO;
  }
  // Copied first, because reset destroys the fault that holds it.
  const int error = fault_->error;
  if (fault_->once) fault_.reset();
  return error;
}

// A descriptor that was not opened through this host has an empty name, which a fault matches only
// if it names no file.
int FaultyFileHost::Strike(FileOp op, int fd) {
  const auto found = names_.find(fd);
  return Strike(op, found == names_.end() ? std::string() : found->second);
}

int FaultyFileHost::Open(const std::string& path, int flags, int mode) {
  if (const int error = Strike(FileOp::kOpen, BaseName(path))) return -error;
  const int fd = real_->Open(path, flags, mode);
  // Names are kept for successful opens only. opened_ is keyed by the full path, while faults
  // compare the base name.
  if (fd >= 0) {
    names_[fd] = BaseName(path);
    ++opened_[path];
  }
  return fd;
}

ssize_t FaultyFileHost::Read(int fd, void* buffer, size_t size) {
  if (const int error = Strike(FileOp::kRead, fd)) return -error;
  return real_->Read(fd, buffer, size);
}

ssize_t FaultyFileHost::Write(int fd, const void* buffer, size_t size) {
  if (const int error = Strike(FileOp::kWrite, fd)) return -error;
  return real_->Write(fd, buffer, size);
}

ssize_t FaultyFileHost::CopyRange(int from, off_t* from_at, int to,
                                  off_t* to_at, size_t size) {
  if (const int error = Strike(FileOp::kWrite, to)) return -error;
  return real_->CopyRange(from, from_at, to, to_at, size);
}

int FaultyFileHost::StartWriteback(int fd, off_t from, off_t length) {
  if (const int error = Strike(FileOp::kWriteback, fd)) return -error;
  return real_->StartWriteback(fd, from, length);
}

off_t FaultyFileHost::Seek(int fd, off_t offset, int whence) {
  if (const int error = Strike(FileOp::kSeek, fd)) return -error;
  return real_->Seek(fd, offset, whence);
}

int FaultyFileHost::Truncate(int fd, off_t length) {
  if (const int error = Strike(FileOp::kTruncate, fd)) return -error;
  return real_->Truncate(fd, length);
}

int FaultyFileHost::Sync(int fd) {
  if (const int error = Strike(FileOp::kSync, fd)) return -error;
  return real_->Sync(fd);
}

// Shares kSync with Sync, so `after` counts file and folder syncs together.
int FaultyFileHost::SyncFolder(int fd) {
  if (const int error = Strike(FileOp::kSync, fd)) return -error;
  return real_->SyncFolder(fd);
}

// The descriptor is released even when the close fails or the program is
// dead: a dead program's descriptors go with it.
int FaultyFileHost::Close(int fd) {
  // Strike must come before the erase, since it looks up the name by descriptor. Without the
  // erase, a reused number could carry the old name.
  const int error = Strike(FileOp::kClose, fd);
  names_.erase(fd);
  const int result = real_->Close(fd);
  return error != 0 ? -error : result;
}

int FaultyFileHost::Stat(int fd, struct stat& info) {
  if (const int error = Strike(FileOp::kStat, fd)) return -error;
  return real_->Stat(fd, info);
}

int FaultyFileHost::SetStatusFlags(int fd, int flags) {
  if (const int error = Strike(FileOp::kFlags, fd)) return -error;
  return real_->SetStatusFlags(fd, flags);
}

int FaultyFileHost::Lock(int fd, int operation) {
  if (const int error = Strike(FileOp::kLock, fd)) return -error;
  return real_->Lock(fd, operation);
}

int FaultyFileHost::Unlink(const std::string& path) {
  if (const int error = Strike(FileOp::kName, BaseName(path))) return -error;
  return real_->Unlink(path);
}

// Matched by the old name; a fault that names the target does not strike here.
int FaultyFileHost::Rename(const std::string& from, const std::string& to) {
  if (const int error = Strike(FileOp::kName, BaseName(from))) return -error;
  return real_->Rename(from, to);
}

int FaultyFileHost::MakeFolder(const std::string& path, int mode) {
  if (const int error = Strike(FileOp::kName, BaseName(path))) return -error;
  // Counted before the real call, so a folder that the real host then refuses is counted too,
  // unlike in Open.
  ++opened_[path];
  return real_->MakeFolder(path, mode);
}

int FaultyFileHost::RemoveFolder(const std::string& path) {
  if (const int error = Strike(FileOp::kName, BaseName(path))) return -error;
  return real_->RemoveFolder(path);
}

// The source is just a descriptor, so the new name is the one matched.
int FaultyFileHost::Link(int fd, const std::string& to) {
  if (const int error = Strike(FileOp::kName, BaseName(to))) return -error;
  return real_->Link(fd, to);
}

}  // namespace talno::testing
