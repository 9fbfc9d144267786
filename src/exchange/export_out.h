// The text an export writes, gathered in a buffer of about 64 KiB that goes
// out whenever it fills: code page 437 texts are converted to UTF-8 by a
// table of the 256 bytes' forms, and the characters a format escapes are
// found by a 256-entry table too, so that each byte costs a lookup.
#ifndef TALNO_EXCHANGE_EXPORT_OUT_H_
#define TALNO_EXCHANGE_EXPORT_OUT_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/byte_scan.h"
#include "exchange/exchange_question.h"

namespace talno {

// The bytes (ASCII, at most 8) that a format writes with an escape
// character before them: a backslash in GIFT, a second double quote in CSV.
class EscapeTable {
 public:
  constexpr explicit EscapeTable(std::string_view escaped, char escape = '\\')
      : plain_end_(PlainEnd(escaped)),
        escaped_(escaped, plain_end_),
        escape_(escape) {}
  bool operator[](unsigned char byte) const { return escaped_[byte]; }
  char escape() const { return escape_; }
  // 0xFF in each lane of `bytes` that is not written as it is: a control
  // code, 127 or a byte from 128 up, or an escaped byte. The escaped bytes
  // just below 127 join the first in one comparison of a range.
  // kCount is the escaped set's lane count (WithLaneCount).
  template <size_t kCount>
  Lanes NotAsItIs(Lanes bytes) const {
    return (Lanes)((Lanes)(bytes - 32) >=
                   static_cast<unsigned char>(plain_end_ - 32)) |
           escaped_.In<kCount>(bytes);
  }
  template <typename Scan>
  decltype(auto) WithLaneCount(Scan scan) const {
    return escaped_.WithLaneCount(scan);
  }

 private:
  // The end of the printable ASCII bytes that are not escaped: those from
  // it up to 126 are all escaped.
  static constexpr unsigned char PlainEnd(std::string_view escaped) {
    unsigned char end = 127;
    while (end > 33 &&
           escaped.find(static_cast<char>(end - 1)) != std::string_view::npos) {
      --end;
    }
    return end;
  }

  unsigned char plain_end_;
  ByteSet escaped_;  // compared in lanes below plain_end_ only
  char escape_;
};

class ExportOut {
 public:
  // Written to the descriptor `fd` as the buffer fills, and by Flush.
  explicit ExportOut(int fd);
  // Gathered into `*text` instead (for tests and the string writers).
  explicit ExportOut(std::string* text);
  // Kept in memory, the buffer growing as needed, until Clear: a piece of
  // an export written apart from the rest. The buffer keeps its room.
  ExportOut();
  ExportOut(const ExportOut&) = delete;
  ExportOut& operator=(const ExportOut&) = delete;

  void Put(char c) {
    if (size_ == buffer_.size()) Spill();
    buffer_[size_++] = c;
  }
  void Put(std::string_view ascii) {
    if (room() < ascii.size()) return PutInParts(ascii);
    std::memcpy(buffer_.data() + size_, ascii.data(), ascii.size());
    size_ += ascii.size();
  }
  void PutNumber(long long number);
  // A code page 437 text in UTF-8, with the escape character before each
  // byte that `escaped` names.
  void PutCp437(std::string_view cp437, const EscapeTable& escaped) {
    // Most texts are short and find room: converted in one go.
    if (cp437.size() <= kPart && room() >= 4 * cp437.size()) {
      size_ = static_cast<size_t>(
          Converted(cp437, escaped, buffer_.data() + size_, control_code_put_) -
          buffer_.data());
      return;
    }
    PutCp437InParts(cp437, escaped);
  }
  void PutCp437(std::string_view cp437);
  // Bytes another ExportOut kept in memory, passed on as they are.
  void PutWritten(std::string_view bytes);

  // Writes out what the buffer holds. 0, or the errno of the first write
  // that failed (after which nothing more is written).
  int Flush();
  int error() const { return error_; }

  // What an ExportOut kept in memory holds, and its emptying.
  std::string_view held() const { return {buffer_.data(), size_}; }
  void Clear() { size_ = 0; }

  // For writing a question and taking it back: Hold makes room for `bytes`
  // (at most kMostHeld) in the buffer, writing out what it holds if it must,
  // and returns the place of the next byte. As long as no more than `bytes`
  // are put after it, none goes out, and Rewind takes them back.
  static constexpr size_t kMostHeld = size_t{32} * 1024;
  size_t Hold(size_t bytes) {
    if (room() < bytes) Spill();
    return size_;
  }
  void Rewind(size_t held) { size_ = held; }
  // Whether a control code (0 to 31 or 127) was put through PutCp437 since
  // the last ForgetControlCodes: a text with one cannot be written.
  bool control_code_put() const { return control_code_put_; }
  void ForgetControlCodes() { control_code_put_ = false; }

 private:
  static constexpr size_t kSize = size_t{64} * 1024;
  size_t room() const { return buffer_.size() - size_; }
  // Writes out or gathers what the buffer holds; kept in memory, makes the
  // buffer larger instead. Either way leaves room for at least kSize bytes.
  void Spill();
  void PutInParts(std::string_view ascii);
  // Each byte of a text becomes at most four: an escape and three. A text
  // longer than a quarter of the buffer goes in parts.
  static constexpr size_t kPart = kSize / 4;
  // `cp437` converted into `out`, which has room for four bytes for each;
  // returns the end, and sets `control` when a byte is a control code.
  static char* Converted(std::string_view cp437, const EscapeTable& escaped,
                         char* out, bool& control);
  void PutCp437InParts(std::string_view cp437, const EscapeTable& escaped);

  int fd_ = -1;                  // -1: gathered or kept in memory
  std::string* text_ = nullptr;  // null: written out or kept in memory
  std::vector<char> buffer_;
  size_t size_ = 0;  // bytes held in buffer_
  int error_ = 0;
  bool control_code_put_ = false;
};

// How a format writes: the lines before the first question (none when
// null), and one question, `first` for the first.
using HeaderWriter = void (*)(ExportOut& out);
using QuestionWriter = void (*)(const ExchangeQuestion& question, bool first,
                                ExportOut& out);

// A list of questions written as one text.
std::string WrittenText(const std::vector<ExchangeQuestion>& questions,
                        HeaderWriter header, QuestionWriter question);

}  // namespace talno

#endif  // TALNO_EXCHANGE_EXPORT_OUT_H_
