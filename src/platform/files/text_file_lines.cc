// Passing lines of a text file without reading them out: one line, and many
// lines counted a block at a time.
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

}  // namespace talno
