#include "exchange/export_out.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/cp437.h"
#include "platform/files/whole_file.h"

namespace talno {
namespace {

// The UTF-8 form of each code page 437 byte: at most 3 bytes.
struct Utf8Form {
  uint8_t length;
  char bytes[3];
};

const std::array<Utf8Form, 256>& Utf8Forms() {
  static const std::array<Utf8Form, 256> forms = [] {
    std::array<Utf8Form, 256> made{};
    for (int byte = 0; byte < 256; ++byte) {
      std::string utf8;
      // The bytes below 128 are written as they are: a text that holds a
      // control code is noted (control_code_put) and taken back.
      AppendUtf8(byte < 128 ? static_cast<char32_t>(byte)
                            : Cp437ToUnicode(static_cast<uint8_t>(byte)),
                 utf8);
      made[byte].length = static_cast<uint8_t>(utf8.size());
      for (size_t i = 0; i < utf8.size() && i < 3; ++i) {
        made[byte].bytes[i] = utf8[i];
      }
    }
    return made;
  }();
  return forms;
}

constexpr EscapeTable kNothingEscaped("");

}  // namespace

ExportOut::ExportOut(int fd) : fd_(fd), buffer_(kSize) {}

ExportOut::ExportOut(std::string* text) : text_(text), buffer_(kSize) {}

ExportOut::ExportOut() : buffer_(kSize) {}

void ExportOut::PutInParts(std::string_view ascii) {
  while (!ascii.empty()) {
    if (size_ == buffer_.size()) Spill();
    const size_t part = std::min(ascii.size(), room());
    std::memcpy(buffer_.data() + size_, ascii.data(), part);
    size_ += part;
    ascii.remove_prefix(part);
  }
}

void ExportOut::PutNumber(long long number) {
  constexpr size_t kMost = 21;  // a sign and 20 digits
  if (room() < kMost) Spill();
  char* at = buffer_.data() + size_;
  auto left = static_cast<unsigned long long>(number);
  if (number < 0) {
    *at++ = '-';
    left = 0 - left;
  }
  // The digits from the last to the first, two at a time, then all 20
  // places copied in one move (the array has room past them) and the count
  // of them taken.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233"
      "34353637383940414243444546474849505152535455565758596061626364656667"
      "6869707172737475767778798081828384858687888990919293949596979899";
  char digits[40];
  char* first = digits + 20;
  while (left >= 100) {
    first -= 2;
    std::memcpy(first, kPairs + 2 * (left % 100), 2);
    left /= 100;
  }
  if (left >= 10) {
    first -= 2;
    std::memcpy(first, kPairs + 2 * left, 2);
  } else {
    *--first = static_cast<char>('0' + left);
  }
  std::memcpy(at, first, 20);
  size_ = static_cast<size_t>(at - buffer_.data()) +
          static_cast<size_t>(digits + 20 - first);
}

namespace {

// The bytes of [from, to) one at a time, into `out`; returns the end.
// `control` is set when one is a control code.
char* PutEach(const char* from, const char* to, const EscapeTable& escaped,
              char* out, bool& control) {
  const std::array<Utf8Form, 256>& forms = Utf8Forms();
  for (; from < to; ++from) {
    const auto byte = static_cast<unsigned char>(*from);
    if (byte < 128) {
      control = control || byte < 32 || byte == 127;
      if (escaped[byte]) *out++ = escaped.escape();
      *out++ = *from;
    } else {
      const Utf8Form& form = forms[byte];
      for (uint8_t i = 0; i < form.length; ++i) *out++ = form.bytes[i];
    }
  }
  return out;
}

// The bytes of `text` into `out` (room for four times as many); returns the
// end. Runs of ASCII that is not escaped are copied as they are, sixteen
// bytes at a time: a text's last bytes, and those of a text of 8 to 15
// bytes, by a copy of a lane that overlaps bytes already written, when all
// of it is copied as it is (the overlapped bytes are then written again
// unchanged).
template <size_t kCount>
char* PutText(std::string_view text, const EscapeTable& escaped, char* out,
              bool& control) {
  constexpr auto kWidth = static_cast<size_t>(line_scan::kLanes);
  // Bytes from 128 up, escaped ones and control codes go one at a time.
  const auto special = [&escaped](Lanes bytes) {
    return byte_scan::AnyLane(escaped.NotAsItIs<kCount>(bytes));
  };
  const char* from = text.data();
  const char* const end = from + text.size();
  if (text.size() >= kWidth) {
    for (; static_cast<size_t>(end - from) >= kWidth; from += kWidth) {
      if (special(line_scan::Load(from))) {
        out = PutEach(from, from + kWidth, escaped, out, control);
      } else {
        std::memcpy(out, from, kWidth);
        out += kWidth;
      }
    }
    const auto rest = static_cast<size_t>(end - from);
    if (rest > 0 && !special(line_scan::Load(end - kWidth))) {
      std::memcpy(out - (kWidth - rest), end - kWidth, kWidth);
      return out + rest;
    }
  } else if (text.size() >= 8 &&
             !special(byte_scan::LoadEnds(from, text.size()))) {
    std::memcpy(out, from, 8);
    std::memcpy(out + text.size() - 8, end - 8, 8);
    return out + text.size();
  }
  return PutEach(from, end, escaped, out, control);
}

}  // namespace

char* ExportOut::Converted(std::string_view cp437, const EscapeTable& escaped,
                           char* out, bool& control) {
  return escaped.WithLaneCount([&](auto count) {
    return PutText<decltype(count)::value>(cp437, escaped, out, control);
  });
}

void ExportOut::PutCp437InParts(std::string_view cp437,
                                const EscapeTable& escaped) {
  while (!cp437.empty()) {
    const std::string_view part = cp437.substr(0, kPart);
    cp437.remove_prefix(part.size());
    if (room() < 4 * part.size()) Spill();
    size_ = static_cast<size_t>(
        Converted(part, escaped, buffer_.data() + size_, control_code_put_) -
        buffer_.data());
  }
}

void ExportOut::PutCp437(std::string_view cp437) {
  PutCp437(cp437, kNothingEscaped);
}

void ExportOut::PutWritten(std::string_view bytes) {
  // A piece that finds room joins the buffer; a larger one goes out as it
  // is, after what the buffer holds.
  if (fd_ < 0 || bytes.size() <= room()) return Put(bytes);
  Spill();
  if (error_ == 0) error_ = WriteWhole(fd_, bytes);
}

void ExportOut::Spill() {
  if (fd_ < 0 && text_ == nullptr) {
    buffer_.resize(2 * buffer_.size());
    return;
  }
  const std::string_view held(buffer_.data(), size_);
  if (text_ != nullptr) {
    text_->append(held);
  } else if (error_ == 0) {
    error_ = WriteWhole(fd_, held);
  }
  size_ = 0;
}

int ExportOut::Flush() {
  // Kept in memory, the bytes stay until Clear.
  if (fd_ >= 0 || text_ != nullptr) Spill();
  return error_;
}

std::string WrittenText(const std::vector<ExchangeQuestion>& questions,
                        HeaderWriter header, QuestionWriter question) {
  std::string text;
  ExportOut out(&text);
  if (header != nullptr) header(out);
  for (size_t i = 0; i < questions.size(); ++i) {
    question(questions[i], i == 0, out);
  }
  out.Flush();
  return text;
}

}  // namespace talno
