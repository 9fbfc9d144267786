// The journal is a small text header per file and the saved bytes as they
// were, closed by a line with a checksum of everything before it:
//
//   TALNO rollback journal 1 CR LF
//   file NAME OFFSET OLD-LENGTH COUNT CR LF  COUNT saved bytes  CR LF
//   ...
//   end CHECKSUM CR LF
//
// OLD-LENGTH -1 means that the file did not exist before the rewrite. A file
// that only grows has OFFSET equal to OLD-LENGTH and no saved bytes.
#include "platform/files/rollback_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/end_request.h"

namespace talno {
namespace {

constexpr std::string_view kMagic = "TALNO rollback journal 1\r\n";

struct JournalEntry {
  std::string name;
  int64_t offset = 0;
  int64_t old_length = -1;  // -1: the file did not exist
  std::string saved;
};

void Fail(IoStatus& io, int error, bool writing) {
  io.Fail(CodeForErrno(error, writing));
  Check(io);
}

// FNV-1a, 64 bits: enough to tell a journal cut short or holding stale
// blocks from one written whole.
uint64_t Checksum(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string EndLine(std::string_view body) {
  static constexpr char kDigits[] = "0123456789abcdef";
  uint64_t sum = Checksum(body);
  std::string hex(16, '0');
  for (size_t i = 16; i-- > 0; sum >>= 4) hex[i] = kDigits[sum & 15];
  return "end " + hex + "\r\n";
}

std::string Encode(const std::vector<JournalEntry>& entries) {
  std::string bytes(kMagic);
  for (const JournalEntry& entry : entries) {
    bytes += "file " + entry.name + " " + std::to_string(entry.offset) + " " +
             std::to_string(entry.old_length) + " " +
             std::to_string(entry.saved.size()) + "\r\n";
    bytes += entry.saved;
    bytes += "\r\n";
  }
  bytes += EndLine(bytes);
  return bytes;
}

// Reads a decimal number (with an optional minus) ended by `stop`.
bool TakeNumber(std::string_view& rest, char stop, int64_t& value) {
  const size_t end = rest.find(stop);
  if (end == std::string_view::npos || end == 0 || end > 20) return false;
  const std::string text(rest.substr(0, end));
  char* after = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &after, 10);
  if (errno != 0 || after != text.c_str() + text.size()) return false;
  rest.remove_prefix(end + 1);
  return true;
}

// The entries of a journal that reads whole, or nullopt.
std::optional<std::vector<JournalEntry>> Decode(std::string_view bytes) {
  const size_t end_at = bytes.rfind("end ");
  if (bytes.substr(0, kMagic.size()) != kMagic ||
      end_at == std::string_view::npos ||
      bytes.substr(end_at) != EndLine(bytes.substr(0, end_at))) {
    return std::nullopt;
  }
  std::string_view rest = bytes.substr(kMagic.size(), end_at - kMagic.size());
  std::vector<JournalEntry> entries;
  while (!rest.empty()) {
    if (rest.substr(0, 5) != "file ") return std::nullopt;
    rest.remove_prefix(5);
    JournalEntry entry;
    const size_t blank = rest.find(' ');
    if (blank == std::string_view::npos || blank == 0) return std::nullopt;
    entry.name = std::string(rest.substr(0, blank));
    rest.remove_prefix(blank + 1);
    int64_t count = 0;
    if (!TakeNumber(rest, ' ', entry.offset) ||
        !TakeNumber(rest, ' ', entry.old_length) ||
        !TakeNumber(rest, '\r', count) || rest.substr(0, 1) != "\n" ||
        entry.offset < 0 || count < 0 ||
        static_cast<uint64_t>(count) + 3 > rest.size()) {
      return std::nullopt;
    }
    rest.remove_prefix(1);
    entry.saved = std::string(rest.substr(0, static_cast<size_t>(count)));
    rest.remove_prefix(static_cast<size_t>(count));
    if (rest.substr(0, 2) != "\r\n") return std::nullopt;
    rest.remove_prefix(2);
    entries.push_back(std::move(entry));
  }
  return entries;
}

class Descriptor {
 public:
  Descriptor(FileHost& host, IoStatus& io, const std::string& path, int flags)
      : host_(host), io_(io), writing_((flags & O_ACCMODE) != O_RDONLY) {
    fd_ = host_.Open(path, flags, 0666);
    if (fd_ < 0) Fail(io_, -fd_, writing_);
  }
  // Takes over a descriptor opened for reading.
  Descriptor(FileHost& host, IoStatus& io, int fd)
      : host_(host), io_(io), writing_(false), fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) host_.Close(fd_);  // only on the way out of a failure
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  void SeekTo(int64_t offset) {
    const off_t at = host_.Seek(fd_, offset, SEEK_SET);
    if (at < 0) Fail(io_, static_cast<int>(-at), writing_);
  }
  void WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      HonourEndRequest();
      const ssize_t written = host_.Write(fd_, bytes.data(), bytes.size());
      if (written <= 0) {
        Fail(io_, written < 0 ? static_cast<int>(-written) : ENOSPC, true);
      }
      bytes.remove_prefix(static_cast<size_t>(written));
    }
  }
  void TruncateTo(int64_t length) {
    if (const int cut = host_.Truncate(fd_, length); cut < 0) {
      Fail(io_, -cut, true);
    }
  }
  void Sync() {
    if (const int synced = host_.Sync(fd_); synced < 0) {
      Fail(io_, -synced, true);
    }
  }
  void Close() {
    const int closed = host_.Close(fd_);
    fd_ = -1;
    if (closed < 0) Fail(io_, -closed, writing_);
  }
  int fd() const { return fd_; }

 private:
  FileHost& host_;
  IoStatus& io_;
  bool writing_;
  int fd_ = -1;
};

void RemoveJournal(FileHost& host, IoStatus& io, const std::string& journal) {
  const int removed = host.Unlink(journal);
  if (removed < 0 && -removed != ENOENT) Fail(io, -removed, true);
  SyncFolderOf(host, io, journal);
}

// Writes the journal and its name to disk; returns the syncs made (2). Made
// anew, never written through a link or into another's file: the lock's
// rollback has removed any journal before.
int WriteNewJournal(FileHost& host, IoStatus& io, const std::string& journal,
                    const std::vector<JournalEntry>& entries) {
  Descriptor file(host, io, journal,
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK);
  file.WriteAll(Encode(entries));
  file.Sync();
  file.Close();
  SyncFolderOf(host, io, journal);
  return 2;
}

// Puts one file back as the journal saved it.
void RollBack(FileHost& host, IoStatus& io, const JournalEntry& entry) {
  if (entry.old_length < 0) {
    const int removed = host.Unlink(entry.name);
    if (removed < 0 && -removed != ENOENT) Fail(io, -removed, true);
    return;
  }
  // A file that is missing can only be made whole again from its start.
  Descriptor file(host, io, entry.name,
                  O_WRONLY | O_NONBLOCK | (entry.offset == 0 ? O_CREAT : 0));
  file.SeekTo(entry.offset);
  file.WriteAll(entry.saved);
  // A file with no bytes saved only grew: a cut can take what it gained, but
  // a file no longer than before (its last writes lost with a power cut) is
  // never padded out to the old length.
  bool cut = true;
  if (entry.saved.empty()) {
    struct stat info {};
    if (const int got = host.Stat(file.fd(), info); got < 0) {
      Fail(io, -got, false);
    }
    cut = info.st_size > entry.old_length;
  }
  if (cut) file.TruncateTo(entry.old_length);
  file.Sync();
  file.Close();
}

// Where `before` and `after` first differ, and how many bytes at their end
// agree when their lengths are equal (zero otherwise).
void ChangedSpan(const std::string& before, const std::string& after,
                 size_t& prefix, size_t& suffix) {
  const size_t shorter = std::min(before.size(), after.size());
  prefix = 0;
  while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
  suffix = 0;
  if (before.size() != after.size()) return;
  while (suffix < before.size() - prefix &&
         before[before.size() - 1 - suffix] ==
             after[after.size() - 1 - suffix]) {
    ++suffix;
  }
}

// Reads the regular file open as `fd` whole, and closes it. Checked.
void ReadOpened(FileHost& host, IoStatus& io, int fd, std::string& bytes) {
  bytes.clear();
  Descriptor file(host, io, fd);
  struct stat info {};
  if (const int got = host.Stat(fd, info); got < 0) Fail(io, -got, false);
  if (!S_ISREG(info.st_mode)) Fail(io, EACCES, false);
  // Read straight into the string, which grows if the file does meanwhile.
  constexpr size_t kBlock = size_t{64} * 1024;
  size_t length = 0;
  bytes.resize(static_cast<size_t>(info.st_size) + kBlock);
  for (;;) {
    HonourEndRequest();
    if (bytes.size() - length < kBlock) bytes.resize(bytes.size() * 2);
    const ssize_t got = host.Read(fd, bytes.data() + length, kBlock);
    if (got < 0) Fail(io, static_cast<int>(-got), false);
    if (got == 0) break;
    length += static_cast<size_t>(got);
  }
  bytes.resize(length);
  file.Close();
}

}  // namespace

std::string JournalPathFor(const std::string& locked_file) {
  const size_t slash = locked_file.rfind('/');
  const size_t dot = locked_file.rfind('.');
  const bool has_extension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_extension ? locked_file.substr(0, dot) : locked_file) +
         ".journal";
}

bool JournalExists(FileHost& host, IoStatus& io, const std::string& journal) {
  const int fd = host.Open(journal, O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) {
    if (-fd == ENOENT) return false;
    Fail(io, -fd, false);
  }
  if (const int closed = host.Close(fd); closed < 0) Fail(io, -closed, false);
  return true;
}

bool RollBackJournal(FileHost& host, IoStatus& io, const std::string& journal) {
  // Never through a link: a link in the journal's place is no journal of
  // this program's, and goes.
  const int fd = host.Open(journal, O_RDONLY | O_NONBLOCK | O_NOFOLLOW, 0);
  if (fd == -ENOENT) return false;
  if (fd == -ELOOP) {
    RemoveJournal(host, io, journal);
    return true;
  }
  if (fd < 0) Fail(io, -fd == ENXIO ? EACCES : -fd, false);
  std::string bytes;
  ReadOpened(host, io, fd, bytes);
  // A journal that does not read whole was cut short while it was written,
  // before any file was touched: there is nothing to put back.
  if (const auto entries = Decode(bytes)) {
    for (const JournalEntry& entry : *entries) RollBack(host, io, entry);
  }
  RemoveJournal(host, io, journal);
  return true;
}

int RewriteThroughJournal(FileHost& host, IoStatus& io,
                          const std::string& journal,
                          const std::vector<FileRewrite>& rewrites) {
  struct Change {
    const FileRewrite* rewrite;
    size_t from;
    size_t to;  // end of the new bytes written
  };
  std::vector<JournalEntry> entries;
  std::vector<Change> changes;
  bool creates = false;
  for (const FileRewrite& rewrite : rewrites) {
    if (rewrite.before && *rewrite.before == rewrite.after) continue;
    JournalEntry entry{rewrite.name, 0, -1, {}};
    Change change{&rewrite, 0, rewrite.after.size()};
    if (rewrite.before) {
      const std::string& before = *rewrite.before;
      size_t prefix = 0;
      size_t suffix = 0;
      ChangedSpan(before, rewrite.after, prefix, suffix);
      entry.offset = static_cast<int64_t>(prefix);
      entry.old_length = static_cast<int64_t>(before.size());
      entry.saved = before.substr(prefix, before.size() - suffix - prefix);
      change.from = prefix;
      change.to = rewrite.after.size() - suffix;
    } else {
      creates = true;
    }
    entries.push_back(std::move(entry));
    changes.push_back(change);
  }
  if (changes.empty()) return 0;
  int syncs = 0;
  syncs += WriteNewJournal(host, io, journal, entries);
  for (const Change& change : changes) {
    const FileRewrite& rewrite = *change.rewrite;
    Descriptor file(host, io, rewrite.name,
                    O_WRONLY | O_NONBLOCK | (rewrite.before ? 0 : O_CREAT));
    file.SeekTo(static_cast<int64_t>(change.from));
    file.WriteAll(std::string_view(rewrite.after)
                      .substr(change.from, change.to - change.from));
    if (rewrite.before && rewrite.after.size() < rewrite.before->size()) {
      file.TruncateTo(static_cast<int64_t>(rewrite.after.size()));
    }
    file.Sync();
    file.Close();
    ++syncs;
  }
  // A file made here must be in the folder before the journal is gone.
  if (creates) {
    SyncFolderOf(host, io, journal);
    ++syncs;
  }
  RemoveJournal(host, io, journal);
  return syncs + 1;
}

int BeginGrowthJournal(FileHost& host, IoStatus& io, const std::string& journal,
                       const std::vector<GrowingFile>& files) {
  std::vector<JournalEntry> entries;
  entries.reserve(files.size());
  for (const GrowingFile& file : files) {
    entries.push_back({file.name, file.length, file.length, {}});
  }
  return WriteNewJournal(host, io, journal, entries);
}

int EndJournal(FileHost& host, IoStatus& io, const std::string& journal) {
  RemoveJournal(host, io, journal);
  return 1;
}

bool ReadFileBytes(FileHost& host, IoStatus& io, const std::string& path,
                   std::string& bytes) {
  bytes.clear();
  const int fd = host.Open(path, O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) {
    // ENXIO: a FIFO without a writer or a missing device, no file at all.
    if (-fd == ENOENT) return false;
    Fail(io, -fd == ENXIO ? EACCES : -fd, false);
  }
  ReadOpened(host, io, fd, bytes);
  return true;
}

void WriteFileDurably(FileHost& host, IoStatus& io, const std::string& path,
                      const std::string& bytes) {
  Descriptor file(host, io, path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK);
  file.WriteAll(bytes);
  file.Sync();
  file.Close();
}

void SyncFolderOf(FileHost& host, IoStatus& io, const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  const int fd = host.Open(folder, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) Fail(io, -fd, true);
  const int synced = host.SyncFolder(fd);
  const int closed = host.Close(fd);
  if (synced < 0) Fail(io, -synced, true);
  if (closed < 0) Fail(io, -closed, true);
}

}  // namespace talno
