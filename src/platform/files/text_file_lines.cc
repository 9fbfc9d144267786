// Passing lines of a text file without reading them out: one line, many
// lines counted a block at a time, and the line held whole in the buffer.
#include "platform/files/line_scan.h"
#include "platform/files/text_file.h"

namespace talno {

void TextFile::SkipLine() {
  if (CanRead()) {
    for (;;) {
      if (begin_ == end_ && !Fill()) break;
      const char* from = buffer_.data() + begin_;
      const char* to = buffer_.data() + end_;
      // After ReadRestOfLine the carriage return is usually the next byte.
      const char* stop =
          *from == kCarriageReturn ? from : FindLineEndOrMark(from, to);
      begin_ += static_cast<size_t>(stop - from);
      if (stop == to) continue;
      if (*stop == kEndMark) {
        MarkEnd(begin_);
        break;
      }
      ++begin_;  // the carriage return, and one line feed after it
      if (PeekByte() == kLineFeed) ++begin_;
      break;
    }
  }
  Check(io_);
}

int64_t TextFile::SkipLines(int64_t lines) {
  int64_t left = lines;
  if (CanRead()) {
    while (left > 0) {
      if (begin_ == end_ && !Fill()) break;
      const char* from = buffer_.data() + begin_;
      const char* at = PassLineEnds(from, buffer_.data() + end_, left);
      begin_ += static_cast<size_t>(at - from);
      if (left == 0 || begin_ == end_) continue;
      if (buffer_[begin_] == kEndMark) {
        MarkEnd(begin_);
        break;
      }
      // A CR held last: SkipLine sees whether an LF follows.
      SkipLine();
      --left;
    }
  }
  Check(io_);
  return lines - left;
}

int64_t TextFile::PassLines(int64_t lines) {
  int64_t left = lines;
  if (CanRead()) {
    while (left > 0) {
      if (Eof()) break;
      if (buffer_[begin_] == kCarriageReturn) {
        // A line that begins with a CR: that CR is its first character.
        ReadChar();
        SkipLine();
        --left;
        continue;
      }
      const char* from = buffer_.data() + begin_;
      const char* at = from;
      const RoundStop stop = PassRounds(from, buffer_.data() + end_, left, at);
      begin_ += static_cast<size_t>(at - from);
      if (stop == RoundStop::kInLine) {
        // The rest of that round's line, past what is held or up to the end.
        SkipLine();
        --left;
      }
    }
  }
  Check(io_);
  return lines - left;
}

std::optional<std::string_view> TextFile::HeldLine() {
  if (io_.Pending() || fd_ < 0 || writing_) return std::nullopt;
  const char* from = buffer_.data() + begin_;
  const char* const to = buffer_.data() + end_;
  const char* stop = FindLineEndOrMark(from, to);
  // Whole with its line end: the byte after the carriage return is held.
  if (to - stop <= 1 || *stop == kEndMark) return std::nullopt;
  held_line_end_ = static_cast<size_t>(stop + 1 - buffer_.data()) +
                   (stop[1] == kLineFeed ? 1 : 0);
  return std::string_view(from, static_cast<size_t>(stop - from));
}

void TextFile::PassHeldLine() { begin_ = held_line_end_; }

}  // namespace talno
