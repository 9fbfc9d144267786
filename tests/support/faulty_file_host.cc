#include "support/faulty_file_host.h"

#include <utility>

namespace talno::testing {
namespace {

// The file name of a path: what a fault names.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void FaultyFileHost::Arm(FileFault fault) {
  fault_ = std::move(fault);
  passed_ = 0;
}

bool FaultyFileHost::Strike(FileOp op, const std::string& name) {
  if (!fault_ || fault_->op != op) return false;
  if (!fault_->file.empty() && fault_->file != name) return false;
  if (passed_ < fault_->after) {
    ++passed_;
    return false;
  }
  ++injected_;
  return true;
}

std::string FaultyFileHost::NameOf(int fd) const {
  const auto found = names_.find(fd);
  return found == names_.end() ? std::string() : found->second;
}

int FaultyFileHost::Open(const std::string& path, int flags, int mode) {
  if (Strike(FileOp::kOpen, BaseName(path))) return -fault_->error;
  const int fd = real_.Open(path, flags, mode);
  if (fd >= 0) names_[fd] = BaseName(path);
  return fd;
}

ssize_t FaultyFileHost::Read(int fd, void* buffer, size_t size) {
  if (Strike(FileOp::kRead, NameOf(fd))) return -fault_->error;
  return real_.Read(fd, buffer, size);
}

ssize_t FaultyFileHost::Write(int fd, const void* buffer, size_t size) {
  if (Strike(FileOp::kWrite, NameOf(fd))) return -fault_->error;
  return real_.Write(fd, buffer, size);
}

off_t FaultyFileHost::Seek(int fd, off_t offset, int whence) {
  return real_.Seek(fd, offset, whence);
}

int FaultyFileHost::Truncate(int fd, off_t length) {
  if (Strike(FileOp::kTruncate, NameOf(fd))) return -fault_->error;
  return real_.Truncate(fd, length);
}

int FaultyFileHost::Sync(int fd) {
  if (Strike(FileOp::kSync, NameOf(fd))) return -fault_->error;
  return real_.Sync(fd);
}

int FaultyFileHost::Close(int fd) {
  const bool fail = Strike(FileOp::kClose, NameOf(fd));
  names_.erase(fd);
  const int result = real_.Close(fd);
  return fail ? -fault_->error : result;
}

}  // namespace talno::testing
