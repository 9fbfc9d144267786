#include "exchange/export_out.h"

#include <algorithm>
#include <array>
#include <charconv>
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
      // The bytes below 128 are ASCII here: exports write texts, and a
      // control code never reaches a writer (WhyNotWritable).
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

void ExportOut::Put(std::string_view ascii) {
  while (!ascii.empty()) {
    if (size_ == kSize) Spill();
    const size_t part = std::min(ascii.size(), kSize - size_);
    std::memcpy(buffer_.data() + size_, ascii.data(), part);
    size_ += part;
    ascii.remove_prefix(part);
  }
}

void ExportOut::PutNumber(long long number) {
  char digits[24];
  const std::to_chars_result end =
      std::to_chars(digits, digits + sizeof digits, number);
  Put(std::string_view(digits, static_cast<size_t>(end.ptr - digits)));
}

void ExportOut::PutCp437(std::string_view cp437, const EscapeTable& escaped) {
  const std::array<Utf8Form, 256>& forms = Utf8Forms();
  // Each byte becomes at most four: an escape and three. A text longer than
  // a quarter of the buffer goes in parts.
  constexpr size_t kPart = kSize / 4;
  while (!cp437.empty()) {
    const std::string_view part = cp437.substr(0, kPart);
    cp437.remove_prefix(part.size());
    if (size_ + 4 * part.size() > kSize) Spill();
    char* out = buffer_.data() + size_;
    for (const char c : part) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 128) {
        if (escaped[byte]) *out++ = escaped.escape();
        *out++ = c;
      } else {
        const Utf8Form& form = forms[byte];
        for (uint8_t i = 0; i < form.length; ++i) *out++ = form.bytes[i];
      }
    }
    size_ = static_cast<size_t>(out - buffer_.data());
  }
}

void ExportOut::PutCp437(std::string_view cp437) {
  PutCp437(cp437, kNothingEscaped);
}

void ExportOut::Spill() {
  const std::string_view held(buffer_.data(), size_);
  if (text_ != nullptr) {
    text_->append(held);
  } else if (error_ == 0) {
    error_ = WriteWhole(fd_, held);
  }
  size_ = 0;
}

int ExportOut::Flush() {
  Spill();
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
