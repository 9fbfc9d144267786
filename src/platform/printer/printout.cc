/*
 * Keeps a printout's bytes in a spool file and gives its lines to the page layout as they end.
 * line_ carries an unended line from one Append to the next, size_ counts the spooled bytes and
 * line_start_ is the offset of the line in progress. Finish comes after the last Append, so that
 * an unended line reaches the layout too. ForEachLine and CopyTo read by offset with pread,
 * leaving the write position alone.
 */
#include "platform/printer/printout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/printer/plain_write.h"

namespace talno {
namespace {

constexpr size_t kReadChunk = size_t{64} * 1024;

int MakeSpool() {
  const char* folder = std::getenv("TMPDIR");
  std::string dir = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Only these two errors, from a file system or a kernel without O_TMPFILE, lead to the named
  // file; others go back as -errno.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) {
    return fd >= 0 ? fd : -errno;
  }
  // A file system without nameless files: a named one, unlinked at once.
  std::string name = dir + "/talno-printout-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) return -errno;
  (void)::unlink(name.c_str());  // left behind at worst, in the temp folder
  return named;
}

bool IsBlankLine(std::string_view line) {
  for (char c : line) {
    if (c != ' ') return false;
  }
  return true;
}

}  // namespace

Printout::Printout(int rows_per_page, int& error)
    : started_(std::time(nullptr)), layout_(rows_per_page) {
  const int fd = MakeSpool();
  error = fd < 0 ? -fd : 0;
  // A failed spool leaves the negative number here, which Append answers with EBADF and the
  // destructor doesn't close.
  fd_ = fd;
}

Printout::~Printout() {
  if (fd_ >= 0) ::close(fd_);
}

void Printout::EndLine() {
  std::string_view line = line_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  layout_.AddLine(line_start_, static_cast<int>(WrapLine(line).size()),
                  IsBlankLine(line));
  line_.clear();
}

int Printout::Append(std::string_view bytes) {
  if (fd_ < 0) return EBADF;
  if (const int error = WritePlain(fd_, bytes); error != 0) return error;
  while (!bytes.empty()) {
    // "ab\r\ncd" ends the line "ab" at size_ 4, which becomes line_start_; "cd" then waits in
    // line_ with size_ 6.
    const size_t end = bytes.find('\n');
    const size_t take = end == std::string_view::npos ? bytes.size() : end;
    line_.append(bytes.substr(0, take));
    size_ += take;
    bytes.remove_prefix(take);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(1);
    ++size_;
    EndLine();
    line_start_ = size_;
  }
  return 0;
}

void Printout::EndBlock() {
  // A line not yet ended belongs to the block that comes next.
  layout_.EndBlock();
}

void Printout::Finish() {
  // Moving line_start_ up to size_ keeps a second Finish from adding the line again.
  if (line_start_ < size_) {
    EndLine();
    line_start_ = size_;
  }
  layout_.EndBlock();
}

int Printout::ForEachLine(const LineVisitor& visit) const {
  std::string line;
  uint64_t offset = 0;
  uint64_t line_offset = 0;
  std::string chunk(kReadChunk, '\0');
  while (offset < size_) {
    const ssize_t got =
        ::pread(fd_, chunk.data(), chunk.size(), static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // Reading 0 bytes before size_ is reached means the spool is shorter than counted, hence EIO.
    if (got <= 0) return got < 0 ? errno : EIO;
    std::string_view bytes(chunk.data(), static_cast<size_t>(got));
    offset += static_cast<uint64_t>(got);
    while (!bytes.empty()) {
      const size_t end = bytes.find('\n');
      if (end == std::string_view::npos) {
        line.append(bytes);
        break;
      }
      line.append(bytes.substr(0, end));
      bytes.remove_prefix(end + 1);
      std::string_view text = line;
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      visit(line_offset, text);
      // Counts the carriage return as well: "ab\r\n" moves the offset by 4, in step with the
      // offsets given to the layout.
      line_offset += line.size() + 1;
      line.clear();
    }
  }
  // After a final line feed nothing is left, so no empty extra line is visited.
  if (!line.empty()) {
    std::string_view text = line;
    if (text.back() == '\r') text.remove_suffix(1);
    visit(line_offset, text);
  }
  return 0;
}

int Printout::CopyTo(int fd) const {
  std::string chunk(kReadChunk, '\0');
  uint64_t offset = 0;
  while (offset < size_) {
    const ssize_t got =
        ::pread(fd_, chunk.data(), chunk.size(), static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? errno : EIO;
    if (const int error = WritePlain(
            fd, std::string_view(chunk.data(), static_cast<size_t>(got)));
        error != 0) {
      return error;
    }
    offset += static_cast<uint64_t>(got);
  }
  return 0;
}

}  // namespace talno
