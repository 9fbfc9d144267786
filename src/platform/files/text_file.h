// The text-file service: files of code page 437 lines ended by CR LF, with
// character 26 as the end of what can be read. Only regular files: a FIFO,
// a device or a folder in a file's place is refused (file access denied)
// without waiting for it.
#ifndef TALNO_PLATFORM_FILES_TEXT_FILE_H_
#define TALNO_PLATFORM_FILES_TEXT_FILE_H_

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/file_host.h"
#include "platform/files/line_scan.h"
#include "platform/io_status.h"

namespace talno {

class TextFile {
 public:
  static constexpr size_t kMaxField = 255;

  // On the file host and I/O status of a machine (a Machine, whose header
  // sits above the files and so is not included here).
  template <typename OnMachine>
  TextFile(OnMachine& machine, std::string name)
      : TextFile(machine.files, machine.io, std::move(name)) {}
  TextFile(FileHost& host, IoStatus& io, std::string name);
  // Closes the file if it is still open, without checking: the normal ways
  // out close explicitly; this is for a run-time error unwinding past.
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  const std::string& name() const { return name_; }
  FileHost& host() const { return host_; }
  IoStatus& io() const { return io_; }
  bool is_open() const { return fd_ >= 0; }

  // Checked operations: a failure ends the program with the run-time error.
  // Opening a file that is open closes it first.
  void Create();  // create or empty, open for writing
  // Create for a file that must survive a crash: the emptying is made
  // durable (synced) before it returns, and a file that did not exist is
  // made to stay by syncing its folder.
  void CreateDurable();
  void Append();  // open an existing file for writing after its end; cuts it
                  // at the first character 26 within its last 128 bytes
  void Reset();   // open an existing file for reading at its start
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});  // text, then CR LF
  void Flush();        // hand what was written to the operating system
  void Sync();         // Flush, then make it durable (fdatasync)
  void Close();        // Flush, then close
  uint8_t ReadChar();  // 26 at the end; the position then stays
  int16_t ReadInt();   // an optional sign and digits; 0 at the end
  // ReadInt for a caller that judges a malformed number itself: false then,
  // with no status set; `value` is 0.
  bool TryReadInt(int16_t& value);
  std::string ReadRestOfLine();  // up to CR, 26 or the end; at most 255
  void ReadRestOfLine(std::string& into);  // the same, reusing `into`
  void SkipLine();  // past the next CR and one LF after it
  bool Eof();       // at the end, or the next character is 26

  // For lookups that pass many lines from the top. SkipLines does what
  // `lines` calls of SkipLine do, in one pass over the bytes; it returns how
  // many lines ended before the end of what can be read.
  int64_t SkipLines(int64_t lines);
  // What `lines` rounds of "stop if Eof, else ReadChar, then SkipLine" do
  // (a line's first character is taken whatever it is, a CR too), in one
  // pass; returns the rounds that did not stop.
  int64_t PassLines(int64_t lines);
  // The line at the read position without its CR, when the bytes read ahead
  // hold it whole with its line end (no character 26 before its CR): the
  // caller may look at it and then PassHeldLine, which moves past it and one
  // LF after its CR. Nothing otherwise (nor with a failure pending): the
  // plain reads then fetch what they need.
  // (Inline: a whole-bank read takes every line through them.)
  std::optional<std::string_view> HeldLine() {
    if (io_.Pending() || fd_ < 0 || writing_) return std::nullopt;
    const char* const from = buffer_.data() + begin_;
    const char* const to = buffer_.data() + end_;
    const char* const stop = FindLineEndOrMark(from, to);
    // Whole with its line end: the byte after the carriage return is held.
    if (to - stop <= 1 || *stop == kEndMark) return std::nullopt;
    held_line_end_ = static_cast<size_t>(stop + 1 - buffer_.data()) +
                     (stop[1] == kLineFeed ? 1 : 0);
    return std::string_view(from, static_cast<size_t>(stop - from));
  }
  void PassHeldLine() { begin_ = held_line_end_; }

  // Tested opens, for the question files. TryAppend is false only when the
  // file does not exist; any other failure is checked. TryReset is false
  // when the file cannot be opened for reading; a file that is not a
  // regular one is a checked failure for both.
  bool TryAppend();
  // After an append: if the file's last line has no line end (as some
  // editors leave it), writes one, so that what is written next starts a
  // line of its own. The line end is flushed at once. True when it wrote
  // one. Checked.
  bool EndOpenLine();
  bool TryReset();

  // For a file open for appending: if it holds more than `lines` lines as
  // the readers count them (a line ends at a carriage return and one line
  // feed after it; character 26 ends what can be read), cuts it after the
  // first `lines`. Checked.
  void KeepLines(int64_t lines);
  // For a file open for appending: its carriage returns, the lines it ends
  // (through any character 26), and in `marked` whether a 26 stands in it.
  // Checked.
  int64_t CountLineEnds(bool& marked);

  // For undoing an append that failed half-way. WrittenLength is the length
  // the file will have once what was written is handed over, counted from
  // its real end (-1 when it is not open for writing). CutBack drops what is
  // held unwritten and cuts the file to `length`; best effort: it sets no
  // status and reports only whether it succeeded.
  off_t WrittenLength();
  bool CutBack(off_t length);

  // For a file open for appending, under the caller's lock: appends the
  // first `length` bytes of the open file `from` by a copy in the kernel,
  // so that they do not pass through this program, starting the device's
  // writing of them as they go (for a sync to follow). False, with nothing
  // written, where the kernel will not copy between the two files (another
  // file system, or one without such copies): the caller writes them the
  // plain way then. Checked otherwise.
  bool AppendCopy(int from, off_t length);

 private:
  // Opens with `flags`, closing the file first if it is open, without
  // waiting for a FIFO or a device. Returns 0, the errno of the failed open,
  // or kNotRegular; sets no status for the open itself.
  int OpenAs(int flags);
  bool ScanInt(int16_t& value);  // ReadInt's token; false when malformed
  void FinishAppendOpen(int open_error);  // Append and TryAppend after open
  void CutAtEndMark();      // Append's cut; a failure sets the status
  int WriteHeld();          // writes out the buffer; 0 or the errno
  void HandOver();          // writes out the buffer; a failure sets the status
  bool Fill();              // reads more; false at the end or on a failure
  bool CanRead();           // open for reading, else the status is set
  bool CanWrite();          // open for writing, else the status is set
  int PeekByte();           // the next byte, or -1 at the end (or 26)
  void MarkEnd(size_t at);  // a character 26 at buffer_[at]: the end
  void Fail(int error, bool writing);

  static constexpr size_t kBufferSize = size_t{64} * 1024;

  FileHost& host_;
  IoStatus& io_;
  std::string name_;
  int fd_ = -1;
  bool writing_ = false;
  std::vector<char> buffer_;
  size_t begin_ = 0;  // reading: next byte of buffer_
  size_t end_ = 0;    // reading: bytes held in buffer_
  bool at_end_ = false;
  bool ends_inside_line_ = false;  // set by an append: see EndOpenLine
  size_t held_line_end_ = 0;       // where PassHeldLine goes
};

}  // namespace talno

#endif  // TALNO_PLATFORM_FILES_TEXT_FILE_H_
