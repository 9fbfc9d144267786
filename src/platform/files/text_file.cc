// Text files through one large buffer: reads scan it for the next carriage
// return or character 26 instead of asking the host for each character, and
// writes collect in it until a flush, a close or a full buffer.
#include "platform/files/text_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/end_request.h"
#include "platform/files/line_scan.h"
#include "platform/files/rollback_journal.h"

namespace talno {
namespace {

// The failure numbers for a file used in a way its opening does not allow
// (DOS numbering). The screens never do this; they mark a fault in the code.
constexpr int kFileNotOpen = 103;
constexpr int kFileNotOpenForInput = 104;
constexpr int kFileNotOpenForOutput = 105;

// OpenAs's answer for a file that is not a regular one (no errno has this
// value). It is refused as an access the file does not allow.
constexpr int kNotRegular = -1;

// Opening for appending cuts the file at the first character 26 within this
// many bytes of its end, so that new lines follow the readable content.
constexpr off_t kEndMarkScan = 128;

// Finds where the first `lines` lines of a file end, a byte at a time. Line
// ends count as SkipLine passes them: a carriage return, and one line feed
// right after it. `cut` is where the first `lines` lines end; `more` says
// that a readable byte follows, so that there is something to cut.
struct LineCut {
  explicit LineCut(int64_t wanted) : lines(wanted), cut(wanted <= 0 ? 0 : -1) {}

  // Takes the byte at offset `at`; false once the scan can stop.
  bool Take(char c, off_t at) {
    if (line_end >= 0) {
      if (c == kLineFeed) {
        EndLine(at + 1);
        return true;
      }
      EndLine(at);
    }
    if (c == kEndMark) return false;
    if (cut >= 0) {
      more = true;
      return false;
    }
    if (c == kCarriageReturn) line_end = at + 1;
    return true;
  }
  // At the end of the file: a carriage return seen last ends its line.
  void Finish() {
    if (line_end >= 0) EndLine(line_end);
  }

  int64_t lines;
  int64_t counted = 0;
  off_t cut;
  off_t line_end = -1;  // a carriage return seen: the line ends here or after
                        // the line feed that may follow
  bool more = false;

 private:
  void EndLine(off_t at) {
    line_end = -1;
    if (++counted == lines) cut = at;
  }
};

}  // namespace

TextFile::TextFile(FileHost& host, IoStatus& io, std::string name)
    : host_(host), io_(io), name_(std::move(name)) {}

TextFile::~TextFile() {
  if (fd_ < 0) return;
  // Best effort: what was written is handed over, failures are ignored. No
  // hang-up or terminate is honoured here (nothing may be thrown from a
  // destructor); it stays for the next wait.
  const EndRequestDeferral deferral;
  if (writing_) WriteHeld();
  host_.Close(fd_);
}

void TextFile::Fail(int error, bool writing) {
  io_.Fail(error == kNotRegular ? kFileAccessDenied
                                : CodeForErrno(error, writing));
}

// A FIFO would block the open until a writer or reader comes, and a device
// or a folder is no file of lines: the open does not wait (O_NONBLOCK), and
// anything but a regular file is closed again at once. Every write goes to
// the real end of the file (O_APPEND), also when another program has added
// to it or emptied it meanwhile.
int TextFile::OpenAs(int flags) {
  if (fd_ >= 0) Close();
  if (buffer_.empty()) buffer_.resize(kBufferSize);
  begin_ = 0;
  end_ = 0;
  at_end_ = false;
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  if (writing) flags |= O_APPEND;
  const int fd = host_.Open(name_, flags | O_NONBLOCK, 0666);
  // ENXIO: a FIFO without a reader, or a device that is not there.
  if (fd < 0) return -fd == ENXIO ? kNotRegular : -fd;
  struct stat info {};
  int error = -host_.Stat(fd, info);
  if (error == 0 && !S_ISREG(info.st_mode)) error = kNotRegular;
  if (error == 0) error = -host_.SetStatusFlags(fd, flags & O_APPEND);
  if (error != 0) {
    host_.Close(fd);
    return error;
  }
  fd_ = fd;
  writing_ = writing;
  return 0;
}

void TextFile::Create() {
  const int error = OpenAs(O_WRONLY | O_CREAT | O_TRUNC);
  if (error != 0) Fail(error, true);
  Check(io_);
}

void TextFile::CreateDurable() {
  // Opened without O_TRUNC, so that the emptying can wait for the lock.
  bool created = true;
  int error = OpenAs(O_WRONLY | O_CREAT | O_EXCL);
  if (error == EEXIST) {
    created = false;
    error = OpenAs(O_WRONLY);
  }
  if (error != 0) Fail(error, true);
  Check(io_);
  if (const int cut = host_.Truncate(fd_, 0); cut < 0) Fail(-cut, true);
  Check(io_);
  Sync();
  if (created) SyncFolderOf(host_, io_, name_);
}

void TextFile::Append() { FinishAppendOpen(OpenAs(O_RDWR)); }

bool TextFile::TryAppend() {
  const int error = OpenAs(O_RDWR);
  // Only a missing file means "no bank yet"; any other failure must not
  // lead the caller to create the file anew over existing questions.
  if (error == ENOENT) return false;
  FinishAppendOpen(error);
  return true;
}

void TextFile::KeepLines(int64_t lines) {
  if (CanWrite()) HandOver();
  Check(io_);
  const off_t start = host_.Seek(fd_, 0, SEEK_SET);
  if (start < 0) Fail(static_cast<int>(-start), false);
  Check(io_);
  LineCut scan(lines);
  off_t block_at = 0;
  bool stop = false;
  while (!stop) {
    HonourEndRequest();
    const ssize_t got = host_.Read(fd_, buffer_.data(), kBufferSize);
    if (got < 0) Fail(static_cast<int>(-got), false);
    Check(io_);
    if (got == 0) break;
    for (ssize_t i = 0; i < got && !stop; ++i) {
      stop = !scan.Take(buffer_[i], block_at + i);
    }
    block_at += got;
  }
  scan.Finish();
  if (scan.cut >= 0 && scan.more) {
    if (const int result = host_.Truncate(fd_, scan.cut); result < 0) {
      Fail(-result, true);
    }
    ends_inside_line_ = false;
  }
  Check(io_);
}

int64_t TextFile::CountLineEnds(bool& marked) {
  if (CanWrite()) HandOver();
  Check(io_);
  int64_t line_ends = 0;
  marked = false;
  const off_t at = host_.Seek(fd_, 0, SEEK_SET);
  for (ssize_t got = at < 0 ? at : 1; got > 0;) {
    HonourEndRequest();
    got = host_.Read(fd_, buffer_.data(), kBufferSize);
    if (got < 0) Fail(static_cast<int>(-got), false);
    const size_t size = got > 0 ? static_cast<size_t>(got) : 0;
    line_ends +=
        std::count(buffer_.data(), buffer_.data() + size, kCarriageReturn);
    marked = marked || std::memchr(buffer_.data(), kEndMark, size) != nullptr;
  }
  if (at < 0) Fail(static_cast<int>(-at), false);
  Check(io_);
  return line_ends;
}

// Read-write, since the cut has to read the end of the file.
void TextFile::FinishAppendOpen(int open_error) {
  if (open_error != 0) {
    Fail(open_error, true);
  } else {
    CutAtEndMark();
  }
  Check(io_);
}

void TextFile::CutAtEndMark() {
  ends_inside_line_ = false;
  const off_t size = host_.Seek(fd_, 0, SEEK_END);
  if (size < 0) return Fail(static_cast<int>(-size), true);
  // The last 128 bytes are searched for the mark; two more before them are
  // read so that the line end of what is kept can be seen.
  const off_t scan_from = std::max<off_t>(0, size - kEndMarkScan);
  const off_t from = std::max<off_t>(0, scan_from - 2);
  char tail[kEndMarkScan + 2];
  size_t got = 0;
  const off_t start = host_.Seek(fd_, from, SEEK_SET);
  if (start < 0) return Fail(static_cast<int>(-start), false);
  while (got < static_cast<size_t>(size - from)) {
    const ssize_t read = host_.Read(fd_, tail + got, size - from - got);
    if (read < 0) return Fail(static_cast<int>(-read), false);
    if (read == 0) break;
    got += static_cast<size_t>(read);
  }
  const auto skipped = static_cast<size_t>(scan_from - from);
  off_t length = from + static_cast<off_t>(got);
  if (got > skipped) {
    if (const void* mark =
            std::memchr(tail + skipped, kEndMark, got - skipped)) {
      length = from + (static_cast<const char*>(mark) - tail);
      const int cut = host_.Truncate(fd_, length);
      if (cut < 0) return Fail(-cut, true);
    }
  }
  // What is kept ends inside a line unless its last character is a carriage
  // return, or a line feed right after one.
  if (length > from) {
    const size_t last = static_cast<size_t>(length - from) - 1;
    ends_inside_line_ =
        !(tail[last] == '\r' ||
          (tail[last] == '\n' && last > 0 && tail[last - 1] == '\r'));
  }
  const off_t at = host_.Seek(fd_, length, SEEK_SET);
  if (at < 0) Fail(static_cast<int>(-at), true);
}

bool TextFile::EndOpenLine() {
  const bool ended = ends_inside_line_;
  if (ended) {
    // Handed over at once, so that the file on disk is whole before the
    // first question is added (a failed save cuts back to that length).
    WriteLn();
    Flush();
  }
  ends_inside_line_ = false;
  return ended;
}

void TextFile::Reset() {
  const int error = OpenAs(O_RDONLY);
  if (error != 0) Fail(error, false);
  Check(io_);
}

// Not a regular file is no "nothing entered yet": it ends the program.
bool TextFile::TryReset() {
  const int error = OpenAs(O_RDONLY);
  if (error == kNotRegular) Fail(error, false);
  Check(io_);
  return error == 0;
}

// Closing a file that is not open does nothing.
void TextFile::Close() {
  if (fd_ >= 0) {
    // With a failure pending nothing more is written.
    if (writing_ && !io_.Pending()) HandOver();
    end_ = 0;
    begin_ = 0;
    const int result = host_.Close(fd_);
    fd_ = -1;
    if (result < 0) Fail(-result, writing_);
  }
  Check(io_);
}

bool TextFile::CanWrite() {
  if (io_.Pending()) return false;
  if (fd_ < 0) {
    io_.Fail(kFileNotOpen);
  } else if (!writing_) {
    io_.Fail(kFileNotOpenForOutput);
  }
  return !io_.Pending();
}

bool TextFile::CanRead() {
  if (io_.Pending()) return false;
  if (fd_ < 0) {
    io_.Fail(kFileNotOpen);
  } else if (writing_) {
    io_.Fail(kFileNotOpenForInput);
  }
  return !io_.Pending();
}

// Writes out the bytes held; returns 0 or the errno of a failed write. The
// bytes are dropped either way, so that nothing is written twice.
int TextFile::WriteHeld() {
  size_t done = 0;
  int error = 0;
  while (done < end_) {
    const ssize_t written =
        host_.Write(fd_, buffer_.data() + done, end_ - done);
    if (written <= 0) {
      error = written < 0 ? static_cast<int>(-written) : ENOSPC;
      break;
    }
    done += static_cast<size_t>(written);
  }
  end_ = 0;
  return error;
}

void TextFile::HandOver() {
  if (const int error = WriteHeld(); error != 0) Fail(error, true);
}

void TextFile::Write(std::string_view text) {
  while (CanWrite() && !text.empty()) {
    const size_t room = kBufferSize - end_;
    const size_t part = std::min(room, text.size());
    std::memcpy(buffer_.data() + end_, text.data(), part);
    end_ += part;
    text.remove_prefix(part);
    if (end_ == kBufferSize) HandOver();
  }
  Check(io_);
}

void TextFile::WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextFile::Flush() {
  if (CanWrite()) HandOver();
  Check(io_);
}

void TextFile::Sync() {
  if (CanWrite()) {
    HandOver();
    if (!io_.Pending()) {
      const int result = host_.Sync(fd_);
      if (result < 0) Fail(-result, true);
    }
  }
  Check(io_);
}

// Character 26 ends what can be read. Fill does not look for it: each read
// finds it in the same pass that looks for what it wants (MarkEnd), and
// nothing after it is ever read.
bool TextFile::Fill() {
  if (at_end_) return false;
  // A long read (a huge or sparse file) must not keep a hang-up or
  // terminate from ending the program.
  HonourEndRequest();
  begin_ = 0;
  end_ = 0;
  const ssize_t got = host_.Read(fd_, buffer_.data(), kBufferSize);
  if (got <= 0) {
    if (got < 0) Fail(static_cast<int>(-got), false);
    at_end_ = true;
    return false;
  }
  end_ = static_cast<size_t>(got);
  return true;
}

void TextFile::MarkEnd(size_t at) {
  end_ = at;
  at_end_ = true;
}

int TextFile::PeekByte() {
  if (begin_ == end_ && !Fill()) return -1;
  if (buffer_[begin_] == kEndMark) {
    MarkEnd(begin_);
    return -1;
  }
  return static_cast<uint8_t>(buffer_[begin_]);
}

uint8_t TextFile::ReadChar() {
  uint8_t result = kEndMark;
  if (CanRead()) {
    const int next = PeekByte();
    if (next >= 0) {
      result = static_cast<uint8_t>(next);
      ++begin_;
    }
  }
  Check(io_);
  return result;
}

bool TextFile::ScanInt(int16_t& value) {
  value = 0;
  int next;
  while ((next = PeekByte()) >= 0 && next <= ' ') ++begin_;
  // The token runs to the next character of code 0 to 32 or the end. It is
  // consumed whole, and only a sign and digits in range are a number.
  size_t length = 0;
  bool digits = false;
  bool well_formed = true;
  bool negative = false;
  int32_t magnitude = 0;
  while ((next = PeekByte()) > ' ') {
    ++begin_;
    if (length == 0 && (next == '+' || next == '-')) {
      negative = next == '-';
    } else if (next >= '0' && next <= '9') {
      digits = true;
      if (magnitude <= 32768) magnitude = magnitude * 10 + (next - '0');
    } else {
      well_formed = false;
    }
    ++length;
  }
  if (length == 0) return true;  // the end: 0
  if (!well_formed || !digits || magnitude > (negative ? 32768 : 32767)) {
    return false;
  }
  value = static_cast<int16_t>(negative ? -magnitude : magnitude);
  return true;
}

int16_t TextFile::ReadInt() {
  int16_t result = 0;
  if (CanRead() && !ScanInt(result) && !io_.Pending()) {
    io_.Fail(kInvalidNumericFormat);
  }
  Check(io_);
  return result;
}

bool TextFile::TryReadInt(int16_t& value) {
  value = 0;
  bool well_formed = true;
  if (CanRead()) well_formed = ScanInt(value) || io_.Pending();
  Check(io_);
  if (!well_formed) value = 0;
  return well_formed;
}

void TextFile::ReadRestOfLine(std::string& into) {
  into.clear();
  if (CanRead()) {
    while (into.size() < kMaxField) {
      if (begin_ == end_ && !Fill()) break;
      const char* from = buffer_.data() + begin_;
      const char* to = from + std::min(end_ - begin_, kMaxField - into.size());
      const char* stop = FindLineEndOrMark(from, to);
      into.append(from, stop);
      begin_ += static_cast<size_t>(stop - from);
      if (stop == to) continue;
      if (*stop == kEndMark) MarkEnd(begin_);
      break;  // the carriage return, or the end
    }
  }
  Check(io_);
}

std::string TextFile::ReadRestOfLine() {
  std::string text;
  ReadRestOfLine(text);
  return text;
}

bool TextFile::Eof() {
  bool result = true;
  if (CanRead()) result = PeekByte() < 0;
  Check(io_);
  return result;
}

off_t TextFile::WrittenLength() {
  if (fd_ < 0 || !writing_) return -1;
  const off_t at = host_.Seek(fd_, 0, SEEK_END);
  return at < 0 ? -1 : at + static_cast<off_t>(end_);
}

bool TextFile::CutBack(off_t length) {
  if (fd_ < 0 || !writing_ || length < 0) return false;
  end_ = 0;
  const bool cut = host_.Truncate(fd_, length) >= 0;
  const bool placed = host_.Seek(fd_, length, SEEK_SET) >= 0;
  return cut && placed;
}

namespace {

// The errors with which copy_file_range refuses a pair of files as such
// (EBADF: a descriptor it cannot copy to), before it has copied anything.
bool CopyRefused(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS ||
         error == EOPNOTSUPP || error == EBADF;
}

// The errors with which sync_file_range says it cannot be had here (no such
// call, a file it does not take): the sync that follows does the work then.
bool WritebackUnavailable(int error) {
  return error == ENOSYS || error == EINVAL || error == ESPIPE;
}

// A copy goes in pieces of this size, the writing of each to the device
// started as soon as it is copied, so that the device writes while the next
// piece is copied and the sync after the copy waits for the last piece only.
constexpr off_t kCopyPiece = off_t{8} << 20;

}  // namespace

// copy_file_range will not write to a descriptor open for appending, so
// O_APPEND is off during the copy, which writes at the end found here: the
// caller's lock keeps every other writer out meanwhile.
bool TextFile::AppendCopy(int from, off_t length) {
  if (CanWrite()) HandOver();
  Check(io_);
  const off_t end = host_.Seek(fd_, 0, SEEK_END);
  if (end < 0) Fail(static_cast<int>(-end), true);
  Check(io_);
  const int unflagged = host_.SetStatusFlags(fd_, 0);
  if (unflagged == -EPERM) return false;  // an append-only file
  if (unflagged < 0) Fail(-unflagged, true);
  Check(io_);
  off_t from_at = 0;
  off_t to_at = end;
  off_t written_back = end;  // where the writeback not yet started begins
  bool write_back = true;
  int error = 0;
  while (from_at < length) {
    const ssize_t copied = host_.CopyRange(
        from, &from_at, fd_, &to_at,
        static_cast<size_t>(std::min(length - from_at, kCopyPiece)));
    if (copied <= 0) {
      error = copied < 0 ? static_cast<int>(-copied) : EIO;  // 0: cut short
      break;
    }
    if (write_back &&
        (to_at - written_back >= kCopyPiece || from_at == length)) {
      const int started =
          host_.StartWriteback(fd_, written_back, to_at - written_back);
      written_back = to_at;
      if (started < 0 && WritebackUnavailable(-started)) {
        write_back = false;
      } else if (started < 0) {
        error = -started;
        break;
      }
    }
  }
  const int flagged = host_.SetStatusFlags(fd_, O_APPEND);
  const bool refused = error != 0 && from_at == 0 && CopyRefused(error);
  if (error == 0 || refused) error = flagged < 0 ? -flagged : 0;
  if (error != 0) Fail(error, true);
  Check(io_);
  return !refused;
}

}  // namespace talno
